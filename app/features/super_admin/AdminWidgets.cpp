/*
 * Builds the small widgets the administrator console's views share: icon buttons, tinted icon
 * labels, captions, cards, dividers, a scrolling column and centred muted text. It also builds a
 * spinner dialog that the user cannot dismiss and a bottom sheet showing one vendor's profile. The
 * builders shown here create their widgets without a parent, so ownership passes to whatever
 * layout the caller adds them to; spinnerDialog is the exception and takes the given parent.
 * openVendorProfile lays out its sections in a fixed order (identity, storefront, subscription,
 * team members, payments), separated by dividers, and then opens the sheet.
 */
#include "features/super_admin/AdminWidgets.h"

#include "core/time/CorvaniTimezoneFormatter.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/Badge.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Spinner.h"
#include "shared/controls/Tooltips.h"
#include "shared/dialogs/Sheets.h"
#include "shared/format/Money.h"
#include "ui/theme/AppTheme.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace AdminWidgets {

// The icon is tinted muted at 20 px. The tooltip text also becomes the button's accessible name,
// so an icon-only button still has a spoken label. StrongFocus lets the button be reached both by
// Tab and by a click.
QToolButton* iconButton(const QString& icon, const QString& tooltip, const QString& objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(Icons::icon(icon, Palette::muted, 20));
    Tooltips::setPlain(button, tooltip);
    setCappedAccessibleName(button, tooltip);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

namespace {
// Esc and the close button do nothing: the dialog goes when its request has answered.
class WaitingDialog : public QDialog {
public:
    using QDialog::QDialog;
    // QDialog sends Esc and the window's close request through reject(), so this empty override
    // absorbs both. The dialog ends only when the caller deletes the pointer that spinnerDialog
    // returned.
    void reject() override {}
};

// The pixmap is requested at pixel ratio 2.0 and then scaled into a fixed size-by-size label by
// setScaledContents. This keeps the icon sharp on high-density screens without the caller passing
// a ratio.
QLabel* icon(const QString& name, const QColor& colour, int size = 20)
{
    auto* label = new QLabel;
    label->setPixmap(Icons::pixmap(name, colour, size, 2.0));
    label->setFixedSize(size, size);
    label->setScaledContents(true);
    return label;
}
}  // namespace

// The dialog is frameless and modal, and it is shown before returning. The caller keeps the
// returned pointer and deletes it once its request answers. The object name lets tests find the
// dialog.
QDialog* spinnerDialog(QWidget* parent)
{
    auto* dialog = new WaitingDialog(parent);
    dialog->setObjectName(QStringLiteral("profileSpinner"));
    dialog->setWindowFlag(Qt::FramelessWindowHint);
    dialog->setModal(true);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(28, 28, 28, 28);
    column->addWidget(new Spinner(32), 0, Qt::AlignCenter);
    dialog->show();
    return dialog;
}

// Exposes the anonymous-namespace icon helper to other files; the default size of 20 comes from
// the header declaration.
QLabel* iconLabel(const QString& name, const QColor& colour, int size) { return icon(name, colour, size); }

// `column` is an out-parameter: it receives the inner widget's layout for the caller to fill,
// while the returned scroll area is what goes into the parent. setWidgetResizable makes the inner
// widget follow the viewport's width, so wrapped text reflows instead of scrolling sideways.
QWidget* scrollingPage(const QString& objectName, QVBoxLayout*& column)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget;
    column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    scroll->setWidget(inner);
    return scroll;
}

QLabel* centredText(const QString& text, const QString& objectName)
{
    QLabel* label = Labels::wrapped(text, QStringLiteral("muted"));
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* caption(const QString& text) { return Labels::plain(text, QStringLiteral("caption")); }

// The "card" dynamic property is what the stylesheet matches to give the frame its surface and
// border. An empty name is left unset, so only named cards can be found by object name. Callers
// reach the column through frame->layout().
QFrame* card(const QString& objectName)
{
    auto* frame = new QFrame;
    frame->setProperty("card", true);
    if (!objectName.isEmpty())
        frame->setObjectName(objectName);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    return frame;
}

QFrame* divider()
{
    // The sheet handle's selector gives the theme's border colour.
    auto* line = new QFrame;
    // The line is exactly one pixel high, and its styled background colour is the line itself.
    line->setFixedHeight(1);
    line->setProperty("sheetHandle", true);
    line->setAttribute(Qt::WA_StyledBackground);
    return line;
}

// The sheet is parented to `anchor`, and all content goes into a frameless scroll area that fills
// the sheet's body with stretch 1. A profile longer than the sheet therefore scrolls inside it.
void openVendorProfile(QWidget* anchor, const VendorProfile& p)
{
    auto* sheet = new BottomSheet(anchor);
    sheet->setObjectName(QStringLiteral("vendorProfileSheet"));
    sheet->setMaximumPanelWidth(720);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(10);

    QLabel* title = Labels::wrapped(p.title, QStringLiteral("title"));
    title->setObjectName(QStringLiteral("profileTitle"));
    column->addWidget(title);
    QLabel* uid = Labels::plain(QStringLiteral("UID: ") + p.uid, QStringLiteral("muted"));
    uid->setObjectName(QStringLiteral("profileUid"));
    column->addWidget(uid);

    column->addWidget(caption(QStringLiteral("STOREFRONT METADATA")));
    auto* store = new QHBoxLayout;
    store->setSpacing(12);
    store->addWidget(icon(QStringLiteral("store"), Palette::accent, 24));
    auto* storeText = new QVBoxLayout;
    storeText->setSpacing(2);
    QLabel* storeName = Labels::wrapped(p.storeName, QStringLiteral("value"));
    storeName->setObjectName(QStringLiteral("profileStore"));
    storeText->addWidget(storeName);
    QLabel* slug = Labels::plain(QStringLiteral("Slug: ") + p.storeSlug, QStringLiteral("muted"));
    slug->setObjectName(QStringLiteral("profileSlug"));
    storeText->addWidget(slug);
    store->addLayout(storeText, 1);
    auto* verified = new StatusPill;
    verified->setObjectName(QStringLiteral("profileVerified"));
    // The pill always shows one of two states, depending only on `verified`.
    if (p.verified)
        verified->setStatus(QStringLiteral("Verified"), Palette::toneSuccess);
    else
        verified->setStatus(QStringLiteral("Unverified"), Palette::toneMuted);
    store->addWidget(verified, 0, Qt::AlignTop);
    column->addLayout(store);

    column->addWidget(divider());
    column->addWidget(caption(QStringLiteral("SAAS SUBSCRIPTION")));
    // When hasSubscription is false, planTitle and expiresAt are not shown at all.
    QLabel* subscription = Labels::wrapped(
        p.hasSubscription ? QStringLiteral("Active Plan: %1 (Expires: %2)").arg(p.planTitle, p.expiresAt)
                          : QStringLiteral("Free / Inactive Subscription"),
        QStringLiteral("value"));
    subscription->setObjectName(QStringLiteral("profileSubscription"));
    column->addWidget(subscription);

    column->addWidget(divider());
    column->addWidget(caption(QStringLiteral("LINKED TEAM MEMBERS")));
    // An empty list gets a muted placeholder line, so the heading never stands alone. The same
    // applies to payments below.
    if (p.users.empty())
        column->addWidget(Labels::plain(QStringLiteral("No team accounts linked."), QStringLiteral("muted")));
    for (const VendorProfile::User& u : p.users) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(icon(QStringLiteral("user"), Palette::muted));
        auto* text = new QVBoxLayout;
        text->setSpacing(0);
        QLabel* name = Labels::plain(u.firstName + QLatin1Char(' ') + u.lastName, QStringLiteral("value"));
        name->setObjectName(QStringLiteral("profileUser"));
        text->addWidget(name);
        text->addWidget(Labels::plain(u.email, QStringLiteral("muted")));
        row->addLayout(text, 1);
        column->addLayout(row);
    }

    column->addWidget(divider());
    column->addWidget(caption(QStringLiteral("RECENT PAYMENT TRANSACTIONS")));
    if (p.payments.empty())
        column->addWidget(Labels::plain(QStringLiteral("No recent payments recorded."), QStringLiteral("muted")));
    for (const VendorProfile::Payment& pay : p.payments) {
        auto* row = new QHBoxLayout;
        auto* text = new QVBoxLayout;
        text->setSpacing(0);
        // The line reads amount, then currency in brackets, then method. Currency and method are
        // JSON values turned into text by cjson::toText.
        QLabel* amount = Labels::plain(Money::rupees(pay.amount) + QStringLiteral(" (") + cjson::toText(pay.currency)
                                           + QStringLiteral(") - ") + cjson::toText(pay.method),
                                       QStringLiteral("value"));
        amount->setObjectName(QStringLiteral("profilePayment"));
        text->addWidget(amount);
        // The payment's creation time is parsed from its JSON value and then formatted by the
        // console's timezone formatter.
        text->addWidget(Labels::plain(
            CorvaniTimezoneFormatter::formatDateTime(CorvaniTimezoneFormatter::fromJson(pay.createdAt)),
            QStringLiteral("muted")));
        row->addLayout(text, 1);
        row->addWidget(Labels::plain(pay.status, QStringLiteral("value")), 0, Qt::AlignRight | Qt::AlignTop);
        column->addLayout(row);
    }
    // The stretch pushes short profiles to the top instead of spreading the rows down the sheet.
    column->addStretch(1);
    scroll->setWidget(content);
    sheet->body()->addWidget(scroll, 1);
    sheet->setDraggable(0.5, 0.7, 0.95);
    sheet->open();
}

}  // namespace AdminWidgets
