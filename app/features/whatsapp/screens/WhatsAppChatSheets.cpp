// The chat's sheets and dialogs: templates, attachments, the closed-window warning, a
// message's delivery details and the media viewer.
#include "features/whatsapp/screens/WhatsAppChatScreen.h"

#include "core/api/BuildConfig.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "shared/controls/ElidedLabel.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/ServiceText.h"
#include "shared/dialogs/Sheets.h"
#include "shared/messaging/MessageComposer.h"
#include "ui/theme/AppTheme.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A plain dialog with a title row and the caller's buttons; closes itself.
QDialog* plainDialog(QWidget* parent, const QString& objectName, const QString& icon, const QColor& iconColour,
                     const QString& title)
{
    // Callers add their text and buttons to the returned dialog's QVBoxLayout. The dialog is modal
    // and deletes itself when closed, so callers keep no pointer to it.
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    setCappedWindowTitle(dialog, title);
    dialog->setModal(true);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    auto* iconLabel = new QLabel;
    // The icon is drawn at the dialog's device pixel ratio so it stays sharp on high-density
    // screens.
    iconLabel->setPixmap(Icons::pixmap(icon, iconColour, 22, dialog->devicePixelRatioF()));
    head->addWidget(iconLabel);
    QLabel* titleLabel = Labels::plain(title, QStringLiteral("title"));
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    head->addWidget(titleLabel, 1);
    column->addLayout(head);
    return dialog;
}

// One approved template of the sheet: its icon, title, category and text, as one button.
QPushButton* chatTemplateRow(const templates::MessageTemplate& t, int index)
{
    // The whole row is one push button whose children are laid out inside it. The index keeps each
    // row's object name distinct.
    auto* row = new QPushButton;
    row->setObjectName(QStringLiteral("templateRow_%1").arg(index));
    row->setCursor(Qt::PointingHandCursor);
    row->setProperty("templateRow", true);
    auto* inner = new QHBoxLayout(row);
    inner->setContentsMargins(8, 8, 8, 8);
    auto* icon = new QLabel;
    icon->setFixedSize(34, 34);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Icons::icon(QStringLiteral("template"), Palette::accent, 18).pixmap(18, 18));
    icon->setProperty("templateIcon", true);
    inner->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* head = new QHBoxLayout;
    QLabel* title = Labels::plain(t.title, QStringLiteral("bold"));
    head->addWidget(title);
    // The category is cut with "…" where the row is narrow, the whole of it in its tooltip.
    auto* chip = new ElidedLabel(t.category);
    chip->setObjectName(QStringLiteral("templateCategory"));
    chip->setProperty("role", QStringLiteral("caption"));
    chip->setProperty("templateCategory", true);
    chip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    head->addWidget(chip);
    head->addStretch(1);
    texts->addLayout(head);
    QLabel* text = Labels::longForm(t.rowBody(), QStringLiteral("muted"));
    text->setObjectName(QStringLiteral("templateText"));
    texts->addWidget(text);
    inner->addLayout(texts, 1);
    // The labels let mouse events pass through, so a click anywhere on the row reaches the button.
    for (QLabel* l : row->findChildren<QLabel*>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // As tall as its text at the width a long-form label asks for, which the sheet exceeds.
    row->setMinimumHeight(inner->sizeHint().height());
    return row;
}

}  // namespace

// The template listing is fetched before any sheet is built, so nothing shows until it answers.
// The sheet then holds exactly one of three bodies: the error with Retry, the empty notice, or the
// list of rows.
QCoro::Task<> WhatsAppChatScreen::showTemplateSelector()
{
    const LatestGuard::Ticket alive = _alive;
    const templates::Listing listing = co_await templates::fetch();
    if (!alive)
        co_return;
    auto* sheet = new BottomSheet(this, QStringLiteral("Approved Meta Templates"));
    sheet->setObjectName(QStringLiteral("templateSheet"));
    QVBoxLayout* body = sheet->body();
    QLabel* hint = Labels::wrapped(
        QStringLiteral("Select an approved WhatsApp Business Template to re-open the 24-hr session window."),
        QStringLiteral("muted"));
    body->addWidget(hint);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setProperty("divider", true);
    body->addWidget(divider);

    if (!listing.error.isEmpty()) {
        QLabel* error = Labels::wrapped(listing.error, QStringLiteral("error"));
        error->setObjectName(QStringLiteral("templateError"));
        error->setAlignment(Qt::AlignCenter);
        body->addWidget(error);
        auto* retry = new QPushButton(Icons::icon(QStringLiteral("refresh"), Palette::ink, 16), QStringLiteral("Retry"));
        retry->setObjectName(QStringLiteral("templateRetry"));
        // Retry closes this sheet and starts a new selector, which fetches the listing again. The
        // new task is not awaited and runs on its own.
        connect(retry, &QPushButton::clicked, this, [this, sheet] {
            sheet->dismiss();
            showTemplateSelector();
        });
        body->addWidget(retry, 0, Qt::AlignHCenter);
    } else if (listing.templates.isEmpty()) {
        QLabel* title = Labels::plain(QStringLiteral("No approved WhatsApp templates found"), QStringLiteral("title"));
        title->setObjectName(QStringLiteral("templatesEmpty"));
        title->setAlignment(Qt::AlignCenter);
        body->addWidget(title);
        QLabel* sub = Labels::wrapped(
            QStringLiteral("Sync your Meta WhatsApp Business templates in the Templates module first."),
            QStringLiteral("muted"));
        sub->setAlignment(Qt::AlignCenter);
        body->addWidget(sub);
    } else {
        auto* rows = new QWidget;
        auto* list = new QVBoxLayout(rows);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        int index = 0;
        for (const templates::MessageTemplate& t : listing.templates) {
            QPushButton* row = chatTemplateRow(t, index++);
            // The lambda keeps its own copy of the template, since the listing is a local that
            // ends with this coroutine.
            connect(row, &QPushButton::clicked, this, [this, sheet, t] {
                sheet->dismiss();
                handleTemplateSelection(t);
            });
            list->addWidget(row);
        }
        list->addStretch(1);
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("templateList"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(rows);
        // The list is given at least the smaller of 55% of the page height and its own height. On
        // an 800-pixel page, rows 300 tall ask for 300; rows 900 tall ask for 440 and scroll.
        scroll->setMinimumHeight(qMin(int(height() * 0.55), rows->sizeHint().height()));
        body->addWidget(scroll, 1);
    }
    sheet->open();
}

// The modal notice offers Cancel, which rejects it, or Send Template, which closes it and opens
// the template selector.
void WhatsAppChatScreen::showWindowClosedWarning()
{
    QDialog* dialog = plainDialog(this, QStringLiteral("windowClosedDialog"), QStringLiteral("alert"), Palette::amber,
                                  QStringLiteral("Meta 24-Hour Policy Notice"));
    // plainDialog installed a QVBoxLayout as the dialog's layout, so the cast gives back that
    // column.
    auto* column = static_cast<QVBoxLayout*>(dialog->layout());
    QLabel* text = Labels::wrapped(
        QStringLiteral("The 24-hour customer service window for this contact has expired.\n\n"
                       "Per Meta WhatsApp Cloud API policy (Error 131047), free-form text cannot be sent. You must "
                       "send an approved WhatsApp Template Message to re-open the conversation."));
    text->setObjectName(QStringLiteral("windowClosedText"));
    text->setMinimumWidth(360);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* send = new QPushButton(Icons::icon(QStringLiteral("send"), Palette::onAccent, 16), QStringLiteral("Send Template"));
    send->setObjectName(QStringLiteral("sendTemplateButton"));
    send->setProperty("primary", true);
    send->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(send);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(send, &QPushButton::clicked, this, [this, dialog] {
        dialog->accept();
        showTemplateSelector();
    });
    dialog->open();
    // Focus is set after opening, so Enter goes to Send Template.
    send->setFocus();
}

void WhatsAppChatScreen::openAttachmentSheet()
{
    auto* sheet = new BottomSheet(this, QStringLiteral("Share via WhatsApp"));
    sheet->setObjectName(QStringLiteral("attachmentSheet"));
    auto* row = new QHBoxLayout;
    // Each option holds a reference to its Palette colour instead of copying it.
    struct Option {
        QString label;
        QString icon;
        const QColor& colour;
    };
    const QList<Option> options{{QStringLiteral("Document"), QStringLiteral("file"), Palette::attachDocument},
                                {QStringLiteral("Photo"), QStringLiteral("image"), Palette::attachPhoto},
                                {QStringLiteral("Video"), QStringLiteral("video"), Palette::attachVideo},
                                {QStringLiteral("Contact"), QStringLiteral("contact"), Palette::attachContact}};
    for (const Option& o : options) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("attach") + o.label);
        Mnemonics::setText(button, o.label);
        button->setIcon(Icons::icon(o.icon, o.colour, 26));
        button->setIconSize(QSize(26, 26));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumSize(84, 76);
        // The lower-cased label, e.g. "photo", is a property the styles can match on.
        button->setProperty("attachOption", o.label.toLower());
        const QString label = o.label;
        // The label is copied out and captured by value. "Contact" fills the composer with a fixed
        // support line instead of choosing a file.
        connect(button, &QToolButton::clicked, this, [this, sheet, label] {
            sheet->dismiss();
            if (label == u"Contact") {
                _composer->setText(QStringLiteral("Contact: Moltrix Group Support (%1)").arg(BuildConfig::supportPhone()));
                return;
            }
            // The other labels go to pickAttachment, whose "Photo" and "Video" checks match these
            // labels exactly.
            pickAttachment(label);
        });
        row->addWidget(button);
    }
    sheet->body()->addLayout(row);
    sheet->open();
}

void WhatsAppChatScreen::showMessageDetails(int row)
{
    // Incoming messages and out-of-range rows open nothing; only outgoing messages have delivery
    // details here.
    if (row < 0 || row >= _model->size() || _model->at(row).isIncoming)
        return;
    const WhatsAppMessage m = _model->at(row);
    QDialog* dialog = plainDialog(this, QStringLiteral("messageDetails"), QStringLiteral("info"), Palette::accent,
                                  QStringLiteral("Message Details"));
    auto* column = static_cast<QVBoxLayout*>(dialog->layout());
    const QString lower = m.status.toLower();
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(Labels::plain(QStringLiteral("Delivery Status: ")));
    QLabel* chip = Labels::plain(m.status.toUpper());
    chip->setObjectName(QStringLiteral("detailsStatus"));
    // The chip's property is "read" or "delivered" for those statuses in any letter case. Every
    // other status, such as "sent" or "failed", is "other".
    chip->setProperty("deliveryStatus", lower == u"read"        ? QStringLiteral("read")
                                        : lower == u"delivered" ? QStringLiteral("delivered")
                                                                : QStringLiteral("other"));
    statusRow->addWidget(chip);
    statusRow->addStretch(1);
    column->addLayout(statusRow);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setProperty("divider", true);
    column->addWidget(divider);
    // A missing time, or one the formatter returns empty, shows as a dash.
    const auto when = [](const std::optional<QString>& time) {
        const QString text = time ? CorvaniTimezoneFormatter::formatDateTime(*time) : QString();
        return text.isEmpty() ? QStringLiteral("—") : text;
    };
    QList<QPair<QString, QString>> rows{{QStringLiteral("Sent"), when(m.messagedAt)},
                                        {QStringLiteral("Delivered"), when(m.deliveredAt)},
                                        {QStringLiteral("Read"), when(m.readAt)}};
    // The wamid row appears only for messages the service has given a non-empty wamid, so local
    // bubbles that failed show three rows.
    if (m.wamid && !m.wamid->isEmpty())
        rows.append({QStringLiteral("Meta WAMID"), *m.wamid});
    for (const auto& [label, value] : rows) {
        auto* line = new QHBoxLayout;
        QLabel* l = Labels::plain(label, QStringLiteral("muted"));
        l->setMinimumWidth(80);
        QLabel* v = Labels::wrapped(value, QStringLiteral("bold"));
        // Object names follow the labels, e.g. "detail_Sent" and "detail_Meta WAMID".
        v->setObjectName(QStringLiteral("detail_") + label);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(l, 0, Qt::AlignTop);
        line->addWidget(v, 1);
        column->addLayout(line);
    }
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignRight);
    // The width is held between 380 and 520 by the page width minus 40. A 300-pixel page gives
    // 380, a 500-pixel page 460, and a 1000-pixel page 520.
    dialog->setMinimumWidth(qMin(520, qMax(380, width() - 40)));
    dialog->open();
}

// The viewer shows a fixed placeholder panel with the file name as title, falling back to "Image
// Media". It does not load the media itself.
void WhatsAppChatScreen::openMediaViewer(int row)
{
    if (row < 0 || row >= _model->size())
        return;
    const WhatsAppMessage m = _model->at(row);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("mediaViewer"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    setCappedWindowTitle(dialog, m.fileName.value_or(QStringLiteral("Image Media")));
    dialog->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(16, 12, 16, 16);
    auto* head = new QHBoxLayout;
    QLabel* title = Labels::plain(m.fileName.value_or(QStringLiteral("Image Media")), QStringLiteral("bold"));
    title->setObjectName(QStringLiteral("viewerTitle"));
    head->addWidget(title, 1);
    QToolButton* close = MessageComposer::toolButton(QStringLiteral("viewerClose"), QStringLiteral("close"), Palette::onAccent,
                                                      QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    head->addWidget(close);
    column->addLayout(head);
    auto* panel = new QFrame;
    panel->setFixedHeight(300);
    panel->setObjectName(QStringLiteral("viewerPanel"));
    auto* inside = new QVBoxLayout(panel);
    auto* icon = new QLabel;
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Icons::icon(QStringLiteral("image"), Palette::muted, 64).pixmap(64, 64));
    inside->addStretch(1);
    inside->addWidget(icon);
    QLabel* mode = Labels::plain(QStringLiteral("Media Preview Mode"));
    mode->setAlignment(Qt::AlignCenter);
    inside->addWidget(mode);
    inside->addStretch(1);
    column->addWidget(panel);
    // The caption line is added only when the bubble helper finds a non-empty caption for this
    // message.
    const QString caption = chatbubbles::imageCaption(m);
    if (!caption.isEmpty()) {
        QLabel* c = Labels::wrapped(caption);
        c->setObjectName(QStringLiteral("viewerCaption"));
        c->setAlignment(Qt::AlignCenter);
        column->addWidget(c);
    }
    // The dialog is 640 wide at most, and narrower on pages under 672 pixels wide.
    dialog->resize(qMin(width() - 32, 640), 420);
    dialog->open();
}
