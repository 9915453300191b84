/*
 * Collects the building blocks shared by the sign-in style pages. These include an error panel, a
 * padded card, a hand-painted check box, field and email-rule factories, logo, badge, title and
 * link makers, and a success view. setUpPage lays a page out as an optional title bar over a
 * scroll area in which centredScroll centres the card. FormCard holds a form and a success view in
 * one card. showSuccess swaps them and scrolls back to the top, and the success button closes the
 * page through the navigator.
 */
#include "features/authentication/AuthPageParts.h"

#include "shared/controls/FocusOrigin.h"
#include "shared/controls/Mnemonics.h"
#include "ui/assets/Assets.h"
#include "shared/controls/Logo.h"
#include "ui/navigation/Navigator.h"
#include "ui/theme/AppTheme.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/TitleBar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace authui {

namespace {
// Falls back to a ratio of 1 when no GUI application exists yet.
qreal screenRatio() { return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0; }
}  // namespace

// Starts hidden; only a non-empty setError shows it.
ErrorPanel::ErrorPanel(QWidget* parent) : QWidget(parent), m_text(new ServiceLabel)
{
    setObjectName(QStringLiteral("errorPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 16);
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("errorBox"));
    Looks::setBox(box, Palette::ToneName::danger);
    outer->addWidget(box);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("alert"), Palette::danger, 20, screenRatio()));
    icon->setFixedSize(20, 20);
    row->addWidget(icon, 0, Qt::AlignTop);
    // Service text, never markup; it wraps inside a long word and the panel grows to show it whole.
    m_text->setObjectName(QStringLiteral("errorText"));
    Looks::setTone(m_text, Palette::ToneName::danger);
    row->addWidget(m_text, 1);
    hide();
}

void ErrorPanel::setError(const QString& text)
{
    m_text->setText(text);
    // Setting empty text hides the panel, so setError with an empty string clears the error.
    setVisible(!text.isEmpty());
}

// Reports nothing while hidden, even if the label still holds old text.
QString ErrorPanel::text() const { return isHidden() ? QString() : m_text->text(); }

Card::Card(QWidget* parent) : QFrame(parent), m_column(new QVBoxLayout(this))
{
    setProperty("card", true);
    m_column->setContentsMargins(32, 32, 32, 28);
    m_column->setSpacing(0);
}

namespace {
// kBox is the side of the drawn box in pixels, and kBoxGap is the space between the box and the
// text.
constexpr int kBox = 18;
constexpr int kBoxGap = 8;
}  // namespace

// The text goes through Mnemonics::escaped here, and the painter draws Mnemonics::drawn of it.
CheckBox::CheckBox(const QString& text, QWidget* parent) : QCheckBox(Mnemonics::escaped(text), parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize CheckBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    // For text 60 pixels wide, the width is 18 + 2 + 8 + 60 + 2 = 90. The height is at least 22,
    // or the font height plus 4 if that is larger.
    const int textWidth = text().isEmpty() ? 0 : kBoxGap + metrics.horizontalAdvance(Mnemonics::drawn(text())) + 2;
    return {kBox + 2 + textWidth, qMax(kBox + 4, metrics.height() + 4)};
}

void CheckBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box is vertically centred, one pixel in from the left edge.
    const QRectF box(1, (height() - kBox) / 2.0, kBox, kBox);
    // The translucent accent ring is drawn only when FocusOrigin decides focus should be shown.
    if (FocusOrigin::showsRing(this)) {
        QColor ring = Palette::accent;
        ring.setAlphaF(0.25);
        p.setPen(QPen(ring, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(-1, -1, 1, 1), 6, 6);
    }
    // A checked box is filled, with the accent when enabled and a muted colour when disabled, and
    // carries a two-stroke tick.
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? Palette::accent : Palette::mutedLight);
        p.drawRoundedRect(box, 5, 5);
        QPainterPath tick;
        tick.moveTo(box.left() + 4.5, box.center().y() + 0.5);
        tick.lineTo(box.left() + 7.8, box.center().y() + 3.8);
        tick.lineTo(box.right() - 4, box.top() + 5.5);
        p.setPen(QPen(Palette::onAccent, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else {
        p.setPen(QPen(underMouse() ? Palette::accent : Palette::slateLight, 1.5));
        p.setBrush(Palette::surface);
        // The 0.75 inset keeps the 1.5-pixel outline inside the box. The outline turns accent
        // while the mouse is over the box.
        p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
    }
    if (!text().isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRectF(box.right() + kBoxGap, 0, width() - box.right() - kBoxGap, height()),
                   Qt::AlignVCenter | Qt::AlignLeft, Mnemonics::drawn(text()));  // text() is escaped
    }
}

// Builds the page as a column: an optional title bar above a scroll area that takes all remaining
// height.
QScrollArea* setUpPage(QWidget* page, const QString& objectName, const QString& title, Card* card, int maxWidth,
                       QWidget* focus, QWidget* below)
{
    page->setObjectName(objectName);
    page->setProperty("page", true);
    page->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!title.isEmpty())
        column->addWidget(new TitleBar(title));
    QScrollArea* scroll = centredScroll(card, maxWidth, below);
    column->addWidget(scroll, 1);
    // Focusing the page passes focus to the given widget.
    page->setFocusProxy(focus);
    return scroll;
}

void closePage(QWidget* page)
{
    // Pops only when this page is the navigator's current page, so a page no longer on top does
    // not pop another one.
    if (auto* nav = Navigator::of(page); nav && nav->current() == page)
        nav->pop();
}

CorvaniTextField* field(const char* objectName, const QString& label, const QString& hint, bool isPassword,
                        CorvaniTextField::KeyboardType kind, const QString& icon, CorvaniTextField::Validator rule)
{
    auto* field = new CorvaniTextField(label, hint, isPassword, kind, icon, std::move(rule));
    field->setObjectName(QLatin1String(objectName));
    return field;
}

CorvaniTextField::Validator emailRule(const QString& missing, const QString& invalid)
{
    return [missing, invalid](const QString& text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return missing;
        if (!text.contains(QLatin1Char('@')) || !text.contains(QLatin1Char('.')))
            return invalid;
        return std::nullopt;
    };
}

QScrollArea* centredScroll(Card* card, int maxWidth, QWidget* below)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 28, 24, 20);
    column->setSpacing(0);
    // The stretches above and below centre the card vertically when there is spare height.
    column->addStretch(1);

    card->setMaximumWidth(maxWidth);
    // The minimum width is 340, or maxWidth if that is smaller.
    card->setMinimumWidth(qMin(maxWidth, 340));
    // Preferred, not Maximum: the card's plain size hint does not know how tall wrapped text
    // gets at the card's width, and a cap there would cut a long error at the panel's border.
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // The card takes all it may; the spacers share what is left, which keeps it centred.
    row->addStretch(1);
    row->addWidget(card, 1000);
    row->addStretch(1);
    column->addLayout(row);
    // The optional widget sits 16 pixels below the card, outside it.
    if (below) {
        column->addSpacing(16);
        column->addWidget(below);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

QLabel* logo(int size, const QString& fallbackIcon)
{
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("brandLogo"));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(size);
    // Logo::pixmap receives fallbackIcon for use when the logo image is not available.
    label->setPixmap(Logo::pixmap(QStringLiteral("assets/branding/logo.png"), size, screenRatio(), fallbackIcon));
    return label;
}

// Paints a soft accent circle with the icon centred inside it. The pixmap is sized for the screen
// ratio so it stays sharp on high-density displays.
QLabel* badge(const QString& icon, int size)
{
    const qreal dpr = screenRatio();
    QPixmap canvas(QSize(size, size) * dpr);
    canvas.fill(Qt::transparent);
    canvas.setDevicePixelRatio(dpr);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        QColor soft = Palette::accent;
        soft.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(soft);
        p.drawEllipse(QRectF(0, 0, size, size));
        // The glyph takes 11/20 of the size: for 88 that is 48, placed 20 pixels in from each
        // edge.
        const int glyph = size * 11 / 20;
        p.drawPixmap((size - glyph) / 2, (size - glyph) / 2, Icons::pixmap(icon, Palette::accent, glyph, dpr));
    }
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("pageSymbol"));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(size);
    label->setPixmap(canvas);
    return label;
}

QLabel* title(const QString& text, const QString& role)
{
    auto* label = Labels::plain(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setProperty("role", role);
    return label;
}

QLabel* muted(const QString& text, bool centred)
{
    auto* label = Labels::plain(text);
    // Plain text, so markup in the message is shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (centred)
        label->setAlignment(Qt::AlignCenter);
    label->setProperty("role", QStringLiteral("muted"));
    return label;
}

QPushButton* link(const QString& text, const QString& objectName)
{
    // The text is passed through Mnemonics::escaped before the button gets it.
    auto* button = new QPushButton(Mnemonics::escaped(text));
    button->setObjectName(objectName);
    button->setProperty("flat", true);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("role", QStringLiteral("link"));
    return button;
}

// The stretches on both sides centre the prefix and the link as one line, and zero spacing keeps
// them together.
QWidget* promptWithLink(const QString& prefix, QPushButton* linkButton)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    auto* text = Labels::plain(prefix);
    text->setProperty("role", QStringLiteral("muted"));
    row->addWidget(text);
    row->addWidget(linkButton);
    row->addStretch(1);
    return line;
}

// Stacks an 88-pixel badge, a heading, a message that starts empty and a button, top to bottom.
SuccessView::SuccessView(const QString& icon, const QString& titleText, const QString& buttonLabel, QWidget* parent)
    : QWidget(parent), m_message(muted(QString())), m_button(new CorvaniButton(buttonLabel, {}))
{
    setObjectName(QStringLiteral("successView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    column->addWidget(badge(icon, 88));
    column->addSpacing(20);
    auto* heading = title(titleText, QStringLiteral("heading"));
    heading->setObjectName(QStringLiteral("successTitle"));
    column->addWidget(heading);
    column->addSpacing(10);
    m_message->setObjectName(QStringLiteral("successMessage"));
    column->addWidget(m_message);
    column->addSpacing(28);
    m_button->setObjectName(QStringLiteral("backToSignInButton"));
    column->addWidget(m_button);
}

void SuccessView::setMessage(const QString& text) { Labels::setText(m_message, text); }

// The form and the success view share the card's column, and only one of them is visible at a
// time.
FormCard::FormCard(const QString& formName, const QString& successIcon, const QString& successTitle, QWidget* page)
    : m_formView(new QWidget),
      m_form(new QVBoxLayout(m_formView)),
      m_successView(new SuccessView(successIcon, successTitle, QStringLiteral("Back to Sign In")))
{
    m_formView->setObjectName(formName);
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setSpacing(0);
    // The button closes the page that was passed in, through closePage's current-page check.
    m_successView->button()->setOnPressed([page] { closePage(page); });
    m_successView->hide();
    column()->addWidget(m_formView);
    column()->addWidget(m_successView);
}

void FormCard::showSuccess(const QString& message)
{
    // The message is set before the success view is shown, so it never appears without its text.
    m_successView->setMessage(message);
    m_formView->hide();
    m_successView->show();
    // The form may have been scrolled down; the confirmation is read from its top.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            scroll->verticalScrollBar()->setValue(0);
            break;
        }
}

}  // namespace authui
