/*
 * Builds the chat's top area as two bars stacked in one column, with only one shown at a time. The
 * contact bar holds back, a clickable title (avatar, name and number), the bot toggle, refresh and
 * templates; the selection bar holds cancel, the count, copy and delete. Every button only
 * re-emits its click as a ChatHeader signal, and the header acts on none of them itself.
 * setSelecting swaps which bar is visible, and setHumanTakeover repaints the bot button.
 */
#include "features/whatsapp/screens/ChatHeader.h"

#include "shared/controls/ServiceText.h"
#include "shared/controls/Avatar.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Tooltips.h"
#include "ui/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes one bar button: its icon is tinted on-accent at `size` pixels, and its tooltip and
// accessible name both come from `tooltip`. It is auto-raised and takes Tab focus. The default
// size is 20; back and close pass 22.
QToolButton* chatBarButton(const char* objectName, const QString& icon, const QString& tooltip, int size = 20)
{
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(objectName));
    b->setIcon(Icons::icon(icon, Palette::onAccent, size));
    b->setIconSize(QSize(size, size));
    Tooltips::setPlain(b, tooltip);
    setCappedAccessibleName(b, tooltip);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// Both bars come from here, so each carries the same "chatBar" property, which a style sheet can
// select on. WA_StyledBackground lets that style sheet paint its background.
QWidget* chatBar(const char* objectName)
{
    auto* bar = new QWidget;
    bar->setObjectName(QLatin1String(objectName));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setProperty("chatBar", true);
    return bar;
}

// The chat's title: a focusable area that a click, Return or Space activates.
class ChatTitleArea : public QWidget {
public:
    explicit ChatTitleArea(std::function<void()> onActivated) : _onActivated(std::move(onActivated))
    {
        // StrongFocus lets Tab or a click give the area focus, so keyPressEvent receives Return
        // and Space.
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The area activates on release, and only if the pointer is still inside it, so a press
        // dragged off the title does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onActivated();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Return, keypad Enter and Space activate the title and are consumed. Any other key goes
        // to QWidget, which ignores it so the parent can handle it.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            _onActivated();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> _onActivated;
};

}  // namespace

ChatHeader::ChatHeader(const QString& contactName, const QString& phoneNumber, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chatHeaderArea"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _contactBar = buildContactBar(contactName, phoneNumber);
    _selectionBar = buildSelectionBar();
    column->addWidget(_contactBar);
    column->addWidget(_selectionBar);
    // These calls must follow the two build calls, because they dereference _contactBar,
    // _selectionBar, _selectionCount and _botButton, which stay null until then. Together they
    // start the header on the contact bar with the bot shown as active.
    setSelecting(false, 0);
    setHumanTakeover(false);
}

QWidget* ChatHeader::buildContactBar(const QString& contactName, const QString& phoneNumber)
{
    QWidget* header = chatBar("chatHeader");
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(6, 6, 10, 6);
    row->setSpacing(8);

    QToolButton* back = chatBarButton("backButton", QStringLiteral("back"), QStringLiteral("Back"), 22);
    connect(back, &QToolButton::clicked, this, &ChatHeader::backPressed);
    row->addWidget(back);

    // The avatar and both labels sit inside this area, so activating any of them emits
    // contactPressed.
    auto* title = new ChatTitleArea([this] { emit contactPressed(); });
    title->setObjectName(QStringLiteral("chatTitleArea"));
    title->setToolTip(QStringLiteral("Contact details"));
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(4, 2, 4, 2);
    titleRow->setSpacing(8);
    _avatar = new AvatarView(18);
    _avatar->setObjectName(QStringLiteral("chatAvatar"));
    _avatar->setStyle({Palette::onDarkTint, Palette::onAccent});
    _avatar->setInitial(Avatar::initialOf(contactName, QStringLiteral("C")));
    titleRow->addWidget(_avatar);

    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    QLabel* name = Labels::plain(contactName);
    name->setObjectName(QStringLiteral("chatTitle"));
    name->setMinimumWidth(60);
    // With an Ignored horizontal policy, a long name can shrink toward its 60-pixel minimum
    // instead of widening the row and pushing the buttons out.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QLabel* phone = Labels::plain(phoneNumber);
    phone->setObjectName(QStringLiteral("chatPhone"));
    names->addWidget(name);
    names->addWidget(phone);
    // Clicks on the name or number pass through to ChatTitleArea, so they activate the title like
    // clicks on its empty space.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    phone->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleRow->addLayout(names, 1);
    row->addWidget(title, 1);

    // The tooltip starts empty; setHumanTakeover, called from the constructor, sets the real icon
    // and tooltip.
    _botButton = chatBarButton("botButton", QStringLiteral("bot"), QString());
    connect(_botButton, &QToolButton::clicked, this, &ChatHeader::botPressed);
    row->addWidget(_botButton);
    QToolButton* refresh = chatBarButton("refreshChat", QStringLiteral("refresh"), QStringLiteral("Refresh chat"));
    connect(refresh, &QToolButton::clicked, this, &ChatHeader::refreshPressed);
    row->addWidget(refresh);
    QToolButton* templates =
        chatBarButton("templateButton", QStringLiteral("template"), QStringLiteral("Approved Meta Templates"));
    connect(templates, &QToolButton::clicked, this, &ChatHeader::templatesPressed);
    row->addWidget(templates);
    return header;
}

QWidget* ChatHeader::buildSelectionBar()
{
    QWidget* bar = chatBar("selectionBar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 6, 10, 6);
    QToolButton* close = chatBarButton("endSelection", QStringLiteral("close"), QStringLiteral("Cancel selection"), 22);
    connect(close, &QToolButton::clicked, this, &ChatHeader::endSelectionPressed);
    row->addWidget(close);
    _selectionCount = Labels::plain(QString());
    _selectionCount->setObjectName(QStringLiteral("selectionCount"));
    // A stretch of 1 lets the count take the spare width, which pushes copy and delete to the
    // right edge.
    row->addWidget(_selectionCount, 1);
    QToolButton* copy = chatBarButton("copySelected", QStringLiteral("copy"), QStringLiteral("Copy Selected"));
    connect(copy, &QToolButton::clicked, this, &ChatHeader::copyPressed);
    row->addWidget(copy);
    QToolButton* remove = chatBarButton("deleteSelected", QStringLiteral("trash"), QStringLiteral("Delete Selected"));
    connect(remove, &QToolButton::clicked, this, &ChatHeader::deletePressed);
    row->addWidget(remove);
    return bar;
}

void ChatHeader::setSelecting(bool selecting, int count)
{
    // The count text is rewritten even while the bar is hidden; a count of 3 reads "3 Selected".
    _contactBar->setVisible(!selecting);
    _selectionBar->setVisible(selecting);
    Labels::setText(_selectionCount, QStringLiteral("%1 Selected").arg(count));
}

void ChatHeader::setHumanTakeover(bool human)
{
    // When `human` is true, the button shows an amber "user" icon with the paused tooltip;
    // otherwise it shows the on-accent "bot" icon with the active tooltip.
    _botButton->setIcon(Icons::icon(human ? QStringLiteral("user") : QStringLiteral("bot"),
                                    human ? Palette::amber : Palette::onAccent, 20));
    _botButton->setToolTip(human ? QStringLiteral("Bot paused (Human Takeover). Tap to resume.")
                                 : QStringLiteral("Bot active. Tap to pause bot for manual takeover."));
}
