/*
 * Builds a three-page FaceStack: page 0 is a prompt, page 1 a loading panel, page 2 a scrolling
 * column of customer details. showCustomer picks the page from its arguments. For a customer it
 * fills the avatar, name, detail rows, operator, tag chips and notes from the view that
 * inbox::customerViewOf builds. It remembers the last view and width it drew, so a refresh with
 * the same customer at the same width skips the redraw. The Assign button only re-emits
 * assignRequested; the pane sends no request itself.
 */
#include "features/inbox/CustomerPane.h"

#include "shared/controls/FlowLayout.h"

#include "features/inbox/InboxRules.h"
#include "shared/controls/Avatar.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/Tooltips.h"
#include "shared/page/FaceStack.h"
#include "shared/controls/Painting.h"
#include "ui/theme/AppTheme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

namespace {
constexpr int kPaneAvatarRadius = 36;
}  // namespace

CustomerPane::CustomerPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("customerPane"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _faces = new FaceStack;
    outer->addWidget(_faces);

    auto* prompt = Labels::wrapped(QStringLiteral("Select a chat to view customer details."), QStringLiteral("muted"));
    prompt->setObjectName(QStringLiteral("customerPrompt"));
    ChoicePrompt::mark(prompt);
    prompt->setAlignment(Qt::AlignCenter);
    // Pages are added in the order showCustomer expects: 0 for the prompt and 1 for the spinner,
    // with the details added last as 2.
    _faces->addWidget(prompt);
    _faces->addWidget(new StatePanel(StatePanel::Kind::loading));

    auto* column = new QWidget;
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(10);
    auto* heading = Labels::plain(QStringLiteral("Customer Context"), QStringLiteral("subtitle"));
    col->addWidget(heading);
    _avatar = new AvatarView(kPaneAvatarRadius);
    _avatar->setObjectName(QStringLiteral("customerAvatar"));
    col->addWidget(_avatar, 0, Qt::AlignHCenter);
    _name = Labels::wrapped({}, QStringLiteral("subtitle"));
    _name->setObjectName(QStringLiteral("customerName"));
    _name->setAlignment(Qt::AlignCenter);
    col->addWidget(_name);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setProperty("divider", true);
    col->addWidget(line);
    _phone = detailRow(col, QStringLiteral("phone"), QStringLiteral("Phone"), QStringLiteral("customerPhone"));
    _email = detailRow(col, QStringLiteral("mail"), QStringLiteral("Email"), QStringLiteral("customerEmail"));
    _stage = detailRow(col, QStringLiteral("briefcase"), QStringLiteral("Lead Stage"), QStringLiteral("customerStage"));

    auto* operatorCard = new QFrame;
    operatorCard->setProperty("card", true);
    auto* op = new QHBoxLayout(operatorCard);
    op->setContentsMargins(12, 10, 12, 10);
    auto* opText = new QVBoxLayout;
    opText->setSpacing(2);
    opText->addWidget(Labels::plain(QStringLiteral("Assigned Operator"), QStringLiteral("muted")));
    _operator = Labels::plain({}, QStringLiteral("value"));
    _operator->setObjectName(QStringLiteral("customerOperator"));
    opText->addWidget(_operator);
    op->addLayout(opText, 1);
    _assign = new QPushButton(Icons::icon(QStringLiteral("user"), Palette::accent, 16), QStringLiteral("Assign"));
    _assign->setObjectName(QStringLiteral("assignButton"));
    _assign->setCursor(Qt::PointingHandCursor);
    connect(_assign, &QPushButton::clicked, this, &CustomerPane::assignRequested);
    op->addWidget(_assign);
    col->addWidget(operatorCard);

    col->addWidget(Labels::plain(QStringLiteral("Customer Tags"), QStringLiteral("subtitle")));
    _tags = new QWidget;
    _tags->setObjectName(QStringLiteral("customerTags"));
    // The FlowLayout installs itself on _tags, and showCustomer later reaches it through
    // _tags->layout() to swap the chips.
    new FlowLayout(_tags, 6);
    col->addWidget(_tags);
    // This label takes the place of the chip area whenever the customer has no tags.
    _noTags = Labels::plain(QStringLiteral("No tags assigned"), QStringLiteral("muted"));
    _noTags->setObjectName(QStringLiteral("noTags"));
    col->addWidget(_noTags);

    col->addWidget(Labels::plain(QStringLiteral("Internal Notes"), QStringLiteral("subtitle")));
    _notes = Labels::longForm({});
    _notes->setObjectName(QStringLiteral("customerNotes"));
    _notes->setProperty("boxed", true);
    col->addWidget(_notes);
    col->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(column);
    _faces->addWidget(scroll);
}

// Builds an icon, a "Label: " caption and an empty value label in one row, and returns the value
// label for showCustomer to fill. The ignored horizontal policy and a minimum width of 1 let a
// long value shrink instead of widening the pane; showCustomer elides the text to fit.
QLabel* CustomerPane::detailRow(QVBoxLayout* column, const QString& icon, const QString& label, const QString& name)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* glyph = new QLabel;
    glyph->setPixmap(Icons::pixmap(icon, Palette::muted, 16, devicePixelRatioF()));
    row->addWidget(glyph);
    row->addWidget(Labels::plain(label + QStringLiteral(": "), QStringLiteral("muted")));
    auto* value = Labels::plain({}, QStringLiteral("value"));
    value->setObjectName(name);
    value->setMinimumWidth(1);
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(value, 1);
    column->addLayout(row);
    return value;
}

void CustomerPane::showCustomer(const inbox::Conversation* row, const std::optional<inbox::Customer>& customer,
                                bool loading)
{
    // A null row shows the prompt even when loading is true, because this check comes first.
    if (!row) {
        _faces->setCurrentIndex(0);
        return;
    }
    if (loading) {
        _faces->setCurrentIndex(1);
        return;
    }
    const inbox::CustomerView v = inbox::customerViewOf(*row, customer);
    // A refresh that brings the same customer leaves the pane (and its layout) alone.
    if (_faces->currentIndex() == 2 && _shown && *_shown == v && _shownWidth == width())
        return;
    // The width is stored with the view because the elided detail text below depends on width().
    _shown = v;
    _shownWidth = width();
    _avatar->setStyle(inbox::avatarStyle(v.whatsApp));
    _avatar->setInitial(Avatar::initialOf(v.avatarName, v.whatsApp ? QStringLiteral("W") : QStringLiteral("I")));
    _avatar->setUrl(v.avatarUrl);
    Labels::setText(_name, v.name);
    // One line each, cut with an ellipsis; the whole value stays in the tooltip.
    for (const auto& [label, text] : std::initializer_list<std::pair<QLabel*, QString>>{
             {_phone, v.phone}, {_email, v.email}, {_stage, v.stage}}) {
        Tooltips::setPlain(label, text);
        // About 150 px of the pane go to the icon and caption, with a floor of 60: a 400 px pane
        // elides to 250 px, while a 180 px pane gives 30 and so uses 60.
        label->setText(Paint::elided(label->fontMetrics(), text, Qt::ElideRight, qMax(60, width() - 150)));
        // The full text is kept in a "fullText" property alongside the elided display text.
        label->setProperty("fullText", text);
    }
    Labels::setText(_operator, v.operatorName);

    QLayout* flow = _tags->layout();
    // takeAt does not delete anything, so each chip widget and its layout item are deleted here
    // until the layout is empty.
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& tag : v.tags) {
        auto* chip = Labels::plain(tag);
        chip->setObjectName(QStringLiteral("tagChip"));
        flow->addWidget(chip);
    }
    // Exactly one of the chip area and the "No tags assigned" label is visible.
    _tags->setVisible(!v.tags.isEmpty());
    _noTags->setVisible(v.tags.isEmpty());
    Labels::setText(_notes, v.notes);
    _faces->setCurrentIndex(2);
}
