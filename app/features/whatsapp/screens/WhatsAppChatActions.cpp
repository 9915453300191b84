// The chat's message actions (the message sheet, reactions, stars, deletions, multi-select)
// and its contact sheet with the bot takeover.
#include "features/whatsapp/screens/WhatsAppChatScreen.h"

#include "core/messaging/WhatsAppService.h"
#include "shared/controls/Avatar.h"
#include "shared/controls/FlowLayout.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/Switch.h"
#include "shared/controls/Tooltips.h"
#include "shared/dialogs/Sheets.h"
#include "shared/page/Action.h"
#include "shared/platform/Clipboard.h"
#include "ui/theme/AppTheme.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The standard transient bar: dark, four seconds.
constexpr int kStandardBarMs = 4000;

// A row of the message sheet; `danger` words it in the danger red.
QPushButton* sheetEntry(const QString& objectName, const QString& icon, const QColor& iconColour, const QString& text,
                        bool danger = false)
{
    // The icon is drawn in the given colour and the theme styles the button through the
    // "sheetAction" property, with "tone" set only for danger rows.
    auto* entry = new QPushButton(Icons::icon(icon, iconColour, 20), Mnemonics::escaped(text));
    entry->setObjectName(objectName);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setIconSize(QSize(20, 20));
    entry->setProperty("sheetAction", true);
    if (danger)
        entry->setProperty("tone", QStringLiteral("danger"));
    return entry;
}

void standardBar(QWidget* anchor, const QString& text)
{
    // Every short notice in the chat goes through here, so all of them share the dark tone and the
    // four-second time.
    MessageBar::show(anchor, text, MessageBar::Tone::night, kStandardBarMs);
}

// One line of the contact card: a green icon, a small grey label and the value.
QWidget* contactRow(const QString& icon, const QString& label, const QString& value, const QString& objectName)
{
    // The icon aligns to the top so it stays beside the label when the value runs to more lines;
    // objectName goes on the value label alone.
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 6, 0, 6);
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(Icons::pixmap(icon, Palette::accent, 18));
    h->addWidget(iconLabel, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel* small = Labels::plain(label, QStringLiteral("muted"));
    small->setProperty("fieldLabel", true);
    texts->addWidget(small);
    QLabel* shown = Labels::plain(value, QStringLiteral("value"));
    shown->setObjectName(objectName);
    texts->addWidget(shown);
    h->addLayout(texts, 1);
    return row;
}

QFrame* thinLine()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    // The theme draws the line through the "divider" property.
    line->setProperty("divider", true);
    return line;
}

// The sheet's switch: the request, then the switch shows the flag as it now is when the
// sheet is still open. Everything it needs is held here, not in the connection that started it.
QCoro::Task<> takeoverFromSheet(QPointer<WhatsAppChatScreen> page, QPointer<QCheckBox> toggle,
                                std::function<void()> showFlag)
{
    // The coroutine frame keeps the guarded pointers and showFlag, so they outlive the signal
    // connection that started it.
    co_await page->toggleBotTakeover();
    // The page or the switch may be gone by the time the request ends, and the switch is only
    // refreshed when both still exist.
    if (page && toggle)
        showFlag();
}

}  // namespace

const QStringList& WhatsAppChatScreen::reactionChoices()
{
    // Built once and shared; the order gives the sheet's buttons their names, reaction_0 for the
    // first through reaction_5 for the sixth.
    static const QStringList choices{QStringLiteral("👍"), QStringLiteral("❤️"), QStringLiteral("😂"),
                                     QStringLiteral("😮"), QStringLiteral("😢"), QStringLiteral("🙏")};
    return choices;
}

// Finds the current row of a message by its uid, trying the remembered row first.
int WhatsAppChatScreen::rowOf(const WhatsAppMessage& message, int hint) const
{
    // A reload may have replaced the list since the sheet opened: the same uid counts.
    if (hint >= 0 && hint < _model->size() && _model->at(hint).uid == message.uid)
        return hint;
    // The hint failed, so the whole model is searched for the uid; callers treat a negative result
    // as no row.
    return _model->find([&](const WhatsAppMessage& m) { return m.uid == message.uid; });
}

void WhatsAppChatScreen::showMessageContextMenu(int row)
{
    // In multi-select mode a long press selects instead, so no sheet opens then.
    if (_isMultiSelectMode || row < 0 || row >= _model->size())
        return;
    // The message is copied, so the sheet's actions keep its uid and text even if the model
    // changes while the sheet is open.
    const WhatsAppMessage message = _model->at(row);
    auto* sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("messageSheet"));
    sheet->setMaximumPanelWidth(520);

    auto* reactions = new QHBoxLayout;
    for (int i = 0; i < reactionChoices().size(); ++i) {
        const QString reaction = reactionChoices()[i];
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("reaction_%1").arg(i));
        Mnemonics::setText(button, reaction);
        Tooltips::setPlain(button, QStringLiteral("React ") + reaction);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setProperty("reaction", true);
        // Each button closes the sheet and toggles its reaction on the message's current row,
        // found again by uid.
        connect(button, &QToolButton::clicked, this, [this, sheet, message, row, reaction] {
            sheet->dismiss();
            addReaction(rowOf(message, row), reaction);
        });
        reactions->addWidget(button, 1, Qt::AlignHCenter);
    }
    sheet->body()->addLayout(reactions);
    sheet->body()->addWidget(thinLine());

    QPushButton* reply = sheetEntry(QStringLiteral("action_reply"), QStringLiteral("reply"), Palette::accent,
                                    QStringLiteral("Reply to message"));
    connect(reply, &QPushButton::clicked, this, [this, sheet, message] {
        sheet->dismiss();
        setReplyTo(message);
    });
    QPushButton* copy = sheetEntry(QStringLiteral("action_copy"), QStringLiteral("copy"), Palette::muted,
                                   QStringLiteral("Copy message text"));
    connect(copy, &QPushButton::clicked, this, [this, sheet, message] {
        sheet->dismiss();
        // Copies the text as it was when the sheet opened.
        Clipboard::setText(message.message);
        standardBar(this, QStringLiteral("Message copied to clipboard"));
    });
    // The label is fixed when the sheet opens: a starred message offers to unstar it.
    QPushButton* star = sheetEntry(QStringLiteral("action_star"), QStringLiteral("star"), Palette::warning,
                                   message.isStarred ? QStringLiteral("Unstar message") : QStringLiteral("Star message"),
                                   false);
    connect(star, &QPushButton::clicked, this, [this, sheet, message, row] {
        sheet->dismiss();
        toggleStar(rowOf(message, row));
    });
    QPushButton* select = sheetEntry(QStringLiteral("action_select"), QStringLiteral("checklist"), Palette::muted,
                                     QStringLiteral("Select multiple messages"));
    connect(select, &QPushButton::clicked, this, [this, sheet, message, row] {
        sheet->dismiss();
        startSelection(rowOf(message, row));
    });
    QPushButton* remove = sheetEntry(QStringLiteral("action_delete"), QStringLiteral("trash"), Palette::danger,
                                     QStringLiteral("Delete message"), true);
    connect(remove, &QPushButton::clicked, this, [this, sheet, message, row] {
        sheet->dismiss();
        // Deletion goes through the uid, so every row carrying that uid is removed.
        const int at = rowOf(message, row);
        if (at >= 0)
            deleteMessagesLike(at);
        standardBar(this, QStringLiteral("Message deleted"));
    });
    for (QPushButton* entry : {reply, copy, star, select, remove})
        sheet->body()->addWidget(entry);
    sheet->open();
}

// Toggles one reaction on a message: ["👍"] with 👍 gives [], and with ❤️ gives ["👍", "❤️"].
void WhatsAppChatScreen::addReaction(int row, const QString& reaction)
{
    if (row < 0 || row >= _model->size())
        return;
    WhatsAppMessage& m = _model->at(row);
    const qsizetype at = m.reactions.indexOf(reaction);
    if (at >= 0)
        m.reactions.removeAt(at);
    else
        m.reactions.append(reaction);
    // The delegate forgets what it holds for this uid, the row is marked changed and the list laid
    // out again, so the new reactions are drawn in place.
    _delegate->forget(m.uid);
    _model->touch(row);
    _list->relayout();
}

// Flips the star flag and refreshes the row the same way addReaction does.
void WhatsAppChatScreen::toggleStar(int row)
{
    if (row < 0 || row >= _model->size())
        return;
    WhatsAppMessage& m = _model->at(row);
    m.isStarred = !m.isStarred;
    _delegate->forget(m.uid);
    _model->touch(row);
    _list->relayout();
}

// Removes every row that shares the uid of the given row, then refreshes the screen's other parts.
void WhatsAppChatScreen::deleteMessagesLike(int row)
{
    if (row < 0 || row >= _model->size())
        return;
    const QString uid = _model->at(row).uid;
    // Walking from the end keeps the remaining indices valid: with the uid at rows 2 and 5, row 5
    // goes first and row 2 is still row 2.
    for (int i = _model->size() - 1; i >= 0; --i)
        if (_model->at(i).uid == uid)
            _model->remove(i);
    updateFaces();
}

// Enters multi-select mode with the given message selected; a uid already in the selection is not
// added twice.
void WhatsAppChatScreen::startSelection(int row)
{
    if (row < 0 || row >= _model->size())
        return;
    _isMultiSelectMode = true;
    const QString uid = _model->at(row).uid;
    if (!_selectedUids.contains(uid))
        _selectedUids << uid;
    updateSelection();
}

void WhatsAppChatScreen::toggleSelected(const QString& uid)
{
    // removeAll returning 0 means the uid was not selected, so it is added; removing the last
    // selected uid ends the mode, so [a] tapped on a leaves selection.
    if (_selectedUids.removeAll(uid) == 0)
        _selectedUids << uid;
    else if (_selectedUids.isEmpty())
        _isMultiSelectMode = false;
    updateSelection();
}

void WhatsAppChatScreen::tapRow(int row)
{
    // Outside multi-select mode a tap does nothing here and the list handles the click itself.
    if (!_isMultiSelectMode || row < 0 || row >= _model->size())
        return;
    toggleSelected(_model->at(row).uid);
}

void WhatsAppChatScreen::longPressRow(int row)
{
    // A long press selects or deselects while selecting and opens the message sheet otherwise.
    if (row < 0 || row >= _model->size())
        return;
    if (_isMultiSelectMode)
        toggleSelected(_model->at(row).uid);
    else
        showMessageContextMenu(row);
}

void WhatsAppChatScreen::endSelection()
{
    // The selection is emptied along with the mode, so the next selection starts fresh.
    _isMultiSelectMode = false;
    _selectedUids.clear();
    updateSelection();
}

void WhatsAppChatScreen::copySelected()
{
    // Texts follow the model's order, not the order in which messages were selected, one message
    // per line.
    QStringList texts;
    for (const WhatsAppMessage& m : _model->records())
        if (_selectedUids.contains(m.uid))
            texts << m.message;
    Clipboard::setText(texts.join(QLatin1Char('\n')));
    endSelection();
    standardBar(this, QStringLiteral("Selected messages copied to clipboard"));
}

void WhatsAppChatScreen::deleteSelected()
{
    // Removes selected rows from the end so the indices still to visit do not shift, then leaves
    // selection mode.
    for (int i = _model->size() - 1; i >= 0; --i)
        if (_selectedUids.contains(_model->at(i).uid))
            _model->remove(i);
    endSelection();
    updateFaces();
}

// Watches the list and its viewport to turn right clicks, the context key, a held press, taps and
// Space into long presses and selection toggles; other objects go to the base filter.
bool WhatsAppChatScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _list->viewport() && watched != _list)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        // A mouse right click on the viewport targets the row under the pointer; a keyboard
        // request, or one on the list, targets the current row.
        const int row = menu->reason() == QContextMenuEvent::Mouse && watched == _list->viewport()
                            ? _list->indexAt(menu->pos()).row()
                            : _list->currentIndex().row();
        // The timer is stopped and the pressed row cleared, so the coming release is not also
        // taken as a tap.
        _longPress->stop();
        _pressedRow = -1;
        longPressRow(row);
        // The event is consumed, so no other context menu opens.
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == _list->viewport() && mouse->button() == Qt::LeftButton) {
            // The row under a left press is kept and the long-press timer started; a press outside
            // any row keeps -1.
            _pressedRow = _list->indexAt(mouse->position().toPoint()).row();
            _longPress->start();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (watched == _list->viewport() && _pressedRow >= 0) {
            _longPress->stop();
            // The pressed row is read and reset in one step, so each press yields at most one tap.
            const int row = std::exchange(_pressedRow, -1);
            if (_isMultiSelectMode) {
                tapRow(row);
                return true;  // in multi-select mode a tap only selects
            }
        }
        break;
    // Space on the list toggles the current message only while selecting; otherwise the key passes
    // on.
    case QEvent::KeyPress: {
        // Space toggles the focused message while selecting.
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == _list && _isMultiSelectMode && key->key() == Qt::Key_Space) {
            tapRow(_list->currentIndex().row());
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Opens a scrollable sheet with the contact's details, the 24-hour window state, the bot takeover
// switch and the contact's tags.
void WhatsAppChatScreen::showContactProfileSheet()
{
    // A snapshot: what the sheet shows stays as it was when it opened.
    const bool open = windowOpenNow();
    const qint64 hours = hoursRemaining();
    // An absent or empty value shows the fallback text.
    const auto given = [](const std::optional<QString>& text, const QString& fallback) {
        return text && !text->isEmpty() ? *text : fallback;
    };
    const QString email = given(_chatData ? _chatData->email : std::nullopt, QStringLiteral("No email linked"));
    const QString agent = given(_chatData ? _chatData->assignedAgent : std::nullopt, QStringLiteral("Default Bot Agent"));
    // The "Customer" tag appears only when no chat data is loaded; loaded data with no tags shows
    // no chips.
    const QStringList tags = _chatData ? _chatData->tags : QStringList{QStringLiteral("Customer")};
    const QString region = _chatData && !_chatData->country.isEmpty() ? _chatData->country : QStringLiteral("India (+91)");

    auto* sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("contactSheet"));
    sheet->setMaximumPanelWidth(560);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 6, 0);
    column->setSpacing(10);

    auto* avatar = new AvatarView(32);
    avatar->setObjectName(QStringLiteral("contactAvatar"));
    avatar->setStyle({Palette::chatBar, Palette::onAccent});
    avatar->setInitial(Avatar::initialOf(_contactName, QStringLiteral("C")));
    column->addWidget(avatar, 0, Qt::AlignHCenter);
    QLabel* name = Labels::plain(_contactName, QStringLiteral("title"));
    name->setObjectName(QStringLiteral("contactName"));
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    QLabel* phone = Labels::plain(_phoneNumber, QStringLiteral("muted"));
    phone->setObjectName(QStringLiteral("contactPhone"));
    phone->setAlignment(Qt::AlignCenter);
    column->addWidget(phone);

    auto* windowCard = new QFrame;
    windowCard->setObjectName(QStringLiteral("windowCard"));
    // The theme colours the window card through the "open" property.
    windowCard->setProperty("open", open);
    auto* w = new QHBoxLayout(windowCard);
    w->setContentsMargins(12, 10, 12, 10);
    auto* timer = new QLabel;
    timer->setPixmap(Icons::pixmap(open ? QStringLiteral("clock") : QStringLiteral("alert"),
                                   open ? Palette::confirmInk : Palette::noticeClosedInk, 22));
    w->addWidget(timer, 0, Qt::AlignTop);
    auto* windowTexts = new QVBoxLayout;
    QLabel* windowTitle = Labels::plain(open ? QStringLiteral("24-Hour Policy Window Active")
                                             : QStringLiteral("24-Hour Policy Window Closed"),
                                        QStringLiteral("value"));
    windowTitle->setObjectName(QStringLiteral("windowTitle"));
    QLabel* windowText = Labels::wrapped(
        open ? QString::number(hours) + QStringLiteral(" hours remaining for free-form responses")
             : QStringLiteral("Session closed by Meta policy. Send approved template to reopen window."));
    windowText->setObjectName(QStringLiteral("windowText"));
    windowTexts->addWidget(windowTitle);
    windowTexts->addWidget(windowText);
    w->addLayout(windowTexts, 1);
    column->addWidget(windowCard);

    auto* details = new QFrame;
    details->setProperty("card", true);
    auto* d = new QVBoxLayout(details);
    d->setContentsMargins(14, 6, 14, 6);
    d->setSpacing(0);
    auto* phoneRow = new QHBoxLayout;
    phoneRow->addWidget(contactRow(QStringLiteral("phone"), QStringLiteral("Phone Number"), _phoneNumber,
                                   QStringLiteral("sheetPhone")),
                        1);
    auto* copy = new QToolButton;
    copy->setObjectName(QStringLiteral("copyNumberButton"));
    copy->setIcon(Icons::icon(QStringLiteral("copy"), Palette::muted, 18));
    copy->setToolTip(QStringLiteral("Copy Number"));
    copy->setAutoRaise(true);
    copy->setCursor(Qt::PointingHandCursor);
    connect(copy, &QToolButton::clicked, this, [this] {
        Clipboard::setText(_phoneNumber);
        standardBar(this, QStringLiteral("Phone number copied to clipboard."));
    });
    phoneRow->addWidget(copy);
    d->addLayout(phoneRow);
    d->addWidget(thinLine());
    d->addWidget(contactRow(QStringLiteral("mail"), QStringLiteral("Email Address"), email, QStringLiteral("sheetEmail")));
    d->addWidget(thinLine());
    d->addWidget(contactRow(QStringLiteral("globe"), QStringLiteral("Region / Country"), region, QStringLiteral("sheetRegion")));
    d->addWidget(thinLine());
    d->addWidget(contactRow(QStringLiteral("user"), QStringLiteral("Assigned Operator"), agent, QStringLiteral("sheetAgent")));
    column->addWidget(details);

    auto* takeoverCard = new QFrame;
    takeoverCard->setProperty("card", true);
    auto* t = new QHBoxLayout(takeoverCard);
    t->setContentsMargins(14, 10, 14, 10);
    auto* takeoverIcon = new QLabel;
    t->addWidget(takeoverIcon, 0, Qt::AlignTop);
    auto* takeoverTexts = new QVBoxLayout;
    auto* toggle = new Switch(QStringLiteral("Human Agent Takeover"));
    toggle->setObjectName(QStringLiteral("takeoverSwitch"));
    QLabel* takeoverText = Labels::wrapped(QString(), QStringLiteral("muted"));
    takeoverText->setObjectName(QStringLiteral("takeoverSwitchText"));
    takeoverTexts->addWidget(toggle);
    takeoverTexts->addWidget(takeoverText);
    t->addLayout(takeoverTexts, 1);
    column->addWidget(takeoverCard);
    // The switch shows the live flag; its texts follow it.
    const auto showFlag = [this, toggle, takeoverIcon, takeoverText] {
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(_isHumanTakeover);
        takeoverIcon->setPixmap(Icons::pixmap(_isHumanTakeover ? QStringLiteral("user") : QStringLiteral("bot"),
                                              _isHumanTakeover ? Palette::amber : Palette::accent, 22));
        takeoverText->setText(_isHumanTakeover ? QStringLiteral("Bot is paused. Only human agents can reply.")
                                               : QStringLiteral("Bot is active and handling automated responses."));
    };
    showFlag();
    // The user's click has already flipped the switch; after the request showFlag sets it to the
    // real flag, so a failed request flips it back.
    connect(toggle, &QCheckBox::toggled, this, [this, toggle, showFlag] {
        takeoverFromSheet(this, toggle, showFlag);
    });

    QLabel* tagsHeading = Labels::plain(QStringLiteral("CONTACT LABELS & TAGS"), QStringLiteral("caption"));
    column->addWidget(tagsHeading);
    auto* tagHost = new QWidget;
    tagHost->setObjectName(QStringLiteral("contactTags"));
    auto* flow = new FlowLayout(tagHost, 6);
    for (const QString& tag : tags) {
        QLabel* chip = Labels::plain(tag);
        chip->setObjectName(QStringLiteral("tagChip"));
        flow->addWidget(chip);
    }
    column->addWidget(tagHost);
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    // The scroll area asks for the content's height up to three quarters of the page: an 800-high
    // page caps at 600, so content wanting 450 gets 450 and content wanting 900 gets 600 and
    // scrolls.
    scroll->setMinimumHeight(qMin(int(height() * 0.75), content->sizeHint().height()));
    sheet->body()->addWidget(scroll);
    sheet->open();
}

QCoro::Task<> WhatsAppChatScreen::toggleBotTakeover()
{
    // Each request asks for the opposite of the flag as it is now: two quick presses ask for
    // the same value.
    const bool next = !_isHumanTakeover;
    // A failed takeover changes nothing and says nothing.
    Action::Steps steps;
    // A failed request shows no error bar, and a successful one shows the tone and text chosen
    // below.
    steps.showError = false;
    steps.successText = next ? QStringLiteral("Human agent takeover activated. AI bot paused.") : QStringLiteral("AI Bot replies resumed.");
    steps.successTone = next ? MessageBar::Tone::amber : MessageBar::Tone::confirm;
    steps.barMs = kStandardBarMs;
    // The request carries the channel, the contact's uid and the value wanted.
    QCoro::Task<Result<bool>> request = WhatsAppService::setHumanTakeover("whatsapp", _contactUid.toStdString(), next);
    // On failure the flag and the takeover display stay as they were.
    if (!co_await Action::run(this, std::move(request), std::move(steps)))
        co_return;
    // The flag changes only after the service confirms, and updateTakeover then refreshes the
    // chat's own takeover display.
    _isHumanTakeover = next;
    updateTakeover();
}
