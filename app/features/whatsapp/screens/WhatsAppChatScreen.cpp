#include "features/whatsapp/screens/WhatsAppChatScreen.h"

#include "core/api/BuildConfig.h"
#include "core/audio/CorvaniAudioRecorder.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "core/messaging/WhatsAppService.h"
#include "shared/controls/Avatar.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/messaging/TemplateParameters.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/dialogs/Sheets.h"
#include "shared/platform/FilePicker.h"
#include "ui/navigation/Navigator.h"
#include "ui/theme/AppTheme.h"

#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <tuple>

namespace {

const QColor kChatBackground{0xEC, 0xE5, 0xDD};
const QColor kHeaderGreen{0x05, 0x96, 0x69};
const QColor kOpenText{0x06, 0x5F, 0x46};
const QColor kOpenFill{0xD1, 0xFA, 0xE5};
const QColor kClosedText{0x92, 0x40, 0x0E};
const QColor kClosedFill{0xFE, 0xF3, 0xC7};
const QColor kPreviewFill{0xF0, 0xFD, 0xF4};
const QColor kAttachFill{0xE0, 0xF2, 0xFE};
const QColor kLockedGrey{0x94, 0xA3, 0xB8};

std::chrono::milliseconds& refreshInterval()
{
    static std::chrono::milliseconds interval{8000};
    return interval;
}

std::chrono::milliseconds& playbackInterval()
{
    static std::chrono::milliseconds tick{100};
    return tick;
}

WhatsAppChatScreen::PathChooser& pathChooser()
{
    static WhatsAppChatScreen::PathChooser chooser;
    return chooser;
}

QToolButton* iconButton(const QString& objectName, const QString& icon, const QColor& colour, const QString& tooltip,
                        int size = 20)
{
    auto* b = new QToolButton;
    b->setObjectName(objectName);
    b->setIcon(Icons::icon(icon, colour, size));
    b->setIconSize(QSize(size, size));
    b->setToolTip(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// The round send button: a coloured disc under a white glyph.
void paintRound(QToolButton* button, const QColor& fill, const QString& icon)
{
    button->setIcon(Icons::icon(icon, Qt::white, 18));
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 20px; border: none; }"
                                         "QToolButton:focus { border: 2px solid %2; }")
                              .arg(AppTheme::hex(fill), AppTheme::hex(Palette::ink)));
}

QString strip(const QColor& text, const QColor& fill)
{
    return QStringLiteral("background: %1; color: %2;").arg(AppTheme::hex(fill), AppTheme::hex(text));
}

bool sameMessage(const WhatsAppMessage& a, const WhatsAppMessage& b)
{
    const auto key = [](const WhatsAppMessage& m) {
        return std::tie(m.uid, m.wamid, m.message, m.isIncoming, m.status, m.messagedAt, m.timeFormatted,
                        m.errorMessage, m.mediaType, m.mediaUrl, m.fileName, m.fileSize, m.deliveredAt, m.readAt,
                        m.durationSeconds, m.waveformSamples, m.replyToSnippet, m.replyToAuthor, m.reactions,
                        m.isStarred);
    };
    return key(a) == key(b);
}

std::optional<QString> wamidOf(const ApiResponse& reply)
{
    if (!reply.data || !reply.data->is_object())
        return std::nullopt;
    const auto text = [](const Json& object) -> std::optional<QString> {
        const auto it = object.find("wamid");
        if (it == object.end() || it->is_null())
            return std::nullopt;
        return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    };
    if (auto direct = text(*reply.data))
        return direct;
    const auto inner = reply.data->find("data");
    if (inner != reply.data->end() && inner->is_object())
        return text(*inner);
    return std::nullopt;
}

// A plain dialog with a title row and the caller's buttons; closes itself.
QDialog* plainDialog(QWidget* parent, const QString& objectName, const QString& icon, const QColor& iconColour,
                     const QString& title)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(Icons::pixmap(icon, iconColour, 22, dialog->devicePixelRatioF()));
    head->addWidget(iconLabel);
    QLabel* titleLabel = Labels::plain(title, QStringLiteral("title"));
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    head->addWidget(titleLabel, 1);
    column->addLayout(head);
    return dialog;
}

// The composer's text: Return sends, Shift+Return breaks the line; one to four lines high.
class ComposerEdit : public QPlainTextEdit {
public:
    std::function<void()> onSubmit;

    ComposerEdit()
    {
        setTabChangesFocus(true);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
        fit();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
            if (onSubmit)
                onSubmit();
            return;
        }
        if (enter) {
            insertPlainText(QStringLiteral("\n"));
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QPlainTextEdit::resizeEvent(event);
        fit();
    }

private:
    void fit()
    {
        const QFontMetrics fm(font());
        int lines = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
        const int shown = qBound(1, lines, 4);
        const int height = shown * fm.lineSpacing() + 2 * int(document()->documentMargin()) + 8;
        if (height != this->height())
            setFixedHeight(height);
    }
};

// The chat's title: a focusable area that a click, Return or Space activates.
class ChatTitleArea : public QWidget {
public:
    explicit ChatTitleArea(std::function<void()> onActivated) : _onActivated(std::move(onActivated))
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onActivated();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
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

void WhatsAppChatScreen::setRefreshIntervalForTesting(std::chrono::milliseconds interval)
{
    refreshInterval() = interval;
}

void WhatsAppChatScreen::setPlaybackTickForTesting(std::chrono::milliseconds tick)
{
    playbackInterval() = tick;
}

void WhatsAppChatScreen::setPathChooserForTesting(PathChooser chooser)
{
    pathChooser() = std::move(chooser);
}

WhatsAppChatScreen::WhatsAppChatScreen(const QString& contactUid, const QString& contactName,
                                       const QString& phoneNumber, bool isWindowOpen, QWidget* parent)
    : QWidget(parent),
      _contactUid(contactUid),
      _contactName(contactName),
      _phoneNumber(phoneNumber),
      _isWindowOpen(isWindowOpen),
      _alive(_pageGuard.next()),
      _model(new ChatMessageModel(this)),
      _delegate(new ChatBubbleDelegate(&_playback, this)),
      _recorder(new CorvaniAudioRecorder(&WhatsAppService::sendMediaFile, this)),
      _refreshTimer(new QTimer(this)),
      _playbackTimer(new QTimer(this)),
      _longPress(new QTimer(this))
{
    setObjectName(QStringLiteral("WhatsAppChatScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#WhatsAppChatScreen { background: %1; }").arg(AppTheme::hex(kChatBackground)));
    _model->setSummary([](const WhatsAppMessage& m) { return m.message; });

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    _header = buildHeader();
    page->addWidget(_header);
    page->addWidget(buildSelectionBar());

    auto* centre = new QHBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    _column = new QWidget;
    _column->setObjectName(QStringLiteral("chatColumn"));
    _column->setMaximumWidth(Metrics::chatMaxWidth);
    centre->addWidget(_column);
    page->addLayout(centre, 1);

    auto* column = new QVBoxLayout(_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The window notice, always shown.
    _notice = new QFrame;
    _notice->setObjectName(QStringLiteral("windowNotice"));
    auto* noticeRow = new QHBoxLayout(_notice);
    noticeRow->setContentsMargins(14, 8, 10, 8);
    _noticeIcon = new QLabel;
    noticeRow->addWidget(_noticeIcon);
    _noticeText = Labels::wrapped(QString());
    _noticeText->setObjectName(QStringLiteral("windowNoticeText"));
    noticeRow->addWidget(_noticeText, 1);
    _noticeTemplate = new QToolButton;
    _noticeTemplate->setObjectName(QStringLiteral("noticeTemplateButton"));
    _noticeTemplate->setText(QStringLiteral("Template"));
    _noticeTemplate->setCursor(Qt::PointingHandCursor);
    _noticeTemplate->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; border-radius: 8px; "
                                                  "padding: 4px 12px; font-weight: 600; }")
                                       .arg(AppTheme::hex(Palette::amber)));
    connect(_noticeTemplate, &QToolButton::clicked, this, [this] { showTemplateSelector(); });
    noticeRow->addWidget(_noticeTemplate);
    column->addWidget(buildTakeoverStrip());
    column->addWidget(_notice);

    // The list area's faces.
    _faces = new QStackedWidget;
    _faces->setObjectName(QStringLiteral("chatFaces"));
    _loadingPanel = new StatePanel(StatePanel::Kind::loading);
    _loadingPanel->setObjectName(QStringLiteral("chatLoading"));
    _errorPanel = new StatePanel(StatePanel::Kind::error);
    _errorPanel->setObjectName(QStringLiteral("chatError"));
    _errorPanel->setAction(QStringLiteral("Retry"), [this] { fetchMessages(); });
    _emptyPanel = new StatePanel(StatePanel::Kind::empty);
    _emptyPanel->setObjectName(QStringLiteral("chatEmpty"));
    _emptyPanel->setIcon(QStringLiteral("chat"));
    _emptyPanel->setMessage(QStringLiteral("No messages found with this contact yet."));
    _list = new ChatListView;
    _list->setObjectName(QStringLiteral("messageList"));
    _list->setModel(_model);
    _list->setItemDelegate(_delegate);
    _delegate->setView(_list);
    _delegate->isSelected = [this](const WhatsAppMessage& m) {
        return _isMultiSelectMode && _selectedUids.contains(m.uid);
    };
    _list->viewport()->installEventFilter(this);
    _list->installEventFilter(this);
    _longPress->setSingleShot(true);
    _longPress->setInterval(500);
    connect(_longPress, &QTimer::timeout, this, [this] {
        const int row = _pressedRow;
        _pressedRow = -1;  // the release that follows is not a tap
        longPressRow(row);
    });
    _faces->addWidget(_loadingPanel);
    _faces->addWidget(_errorPanel);
    _faces->addWidget(_emptyPanel);
    _faces->addWidget(_list);
    column->addWidget(_faces, 1);

    connect(_model, &QAbstractItemModel::modelReset, this, [this] { _delegate->forget(); });
    connect(_delegate, &ChatBubbleDelegate::statusClicked, this, &WhatsAppChatScreen::showMessageDetails);
    connect(_delegate, &ChatBubbleDelegate::playClicked, this, &WhatsAppChatScreen::togglePlayback);
    connect(_delegate, &ChatBubbleDelegate::imageClicked, this, &WhatsAppChatScreen::openMediaViewer);

    // The reply strip and the attachment strip.
    _replyStrip = new QFrame;
    _replyStrip->setObjectName(QStringLiteral("replyStrip"));
    _replyStrip->setStyleSheet(QStringLiteral("#replyStrip { background: white; border-left: 4px solid %1; }")
                                   .arg(AppTheme::hex(Palette::accent)));
    auto* replyRow = new QHBoxLayout(_replyStrip);
    replyRow->setContentsMargins(12, 6, 6, 6);
    auto* replyTexts = new QVBoxLayout;
    _replyAuthor = Labels::plain(QString());
    _replyAuthor->setObjectName(QStringLiteral("replyAuthor"));
    _replyAuthor->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(AppTheme::hex(Palette::accent)));
    _replyText = Labels::plain(QString(), QStringLiteral("muted"));
    _replyText->setObjectName(QStringLiteral("replyText"));
    _replyText->setMinimumWidth(40);
    replyTexts->addWidget(_replyAuthor);
    replyTexts->addWidget(_replyText);
    replyRow->addLayout(replyTexts, 1);
    QToolButton* replyClose = iconButton(QStringLiteral("replyClose"), QStringLiteral("close"), Palette::muted,
                                         QStringLiteral("Cancel reply"), 16);
    connect(replyClose, &QToolButton::clicked, this, [this] {
        _replyTo.reset();
        updateStrips();
    });
    replyRow->addWidget(replyClose);
    column->addWidget(_replyStrip);

    _attachmentStrip = new QFrame;
    _attachmentStrip->setObjectName(QStringLiteral("attachmentStrip"));
    _attachmentStrip->setStyleSheet(QStringLiteral("#attachmentStrip { background: %1; }").arg(AppTheme::hex(kAttachFill)));
    auto* attachRow = new QHBoxLayout(_attachmentStrip);
    attachRow->setContentsMargins(12, 6, 6, 6);
    auto* clipIcon = new QLabel;
    clipIcon->setPixmap(Icons::icon(QStringLiteral("attach"), Palette::info, 16).pixmap(16, 16));
    attachRow->addWidget(clipIcon);
    _attachmentName = Labels::plain(QString());
    _attachmentName->setObjectName(QStringLiteral("attachmentName"));
    _attachmentName->setMinimumWidth(40);
    attachRow->addWidget(_attachmentName, 1);
    QToolButton* attachClose = iconButton(QStringLiteral("attachmentClose"), QStringLiteral("close"), Palette::muted,
                                          QStringLiteral("Remove attachment"), 16);
    connect(attachClose, &QToolButton::clicked, this, [this] {
        _staged.reset();
        updateStrips();
    });
    attachRow->addWidget(attachClose);
    column->addWidget(_attachmentStrip);

    column->addWidget(buildComposer());

    _recorderListener = _recorder->addListener([this] { updateComposer(); });
    connect(_refreshTimer, &QTimer::timeout, this, &WhatsAppChatScreen::refreshTick);
    connect(_playbackTimer, &QTimer::timeout, this, &WhatsAppChatScreen::playbackTick);

    updateFaces();
    updateWindowState();
    updateStrips();
    updateComposer();
    updateSelection();
    updateTakeover();

    for (const QKeySequence& keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { fetchMessages(); });
    }

    fetchMessages();
    _refreshTimer->start(refreshInterval());
}

WhatsAppChatScreen::~WhatsAppChatScreen()
{
    _pageGuard.invalidate();
    _refreshTimer->stop();
    _playbackTimer->stop();
    _recorder->removeListener(_recorderListener);
    _recorder->dispose();
}

QWidget* WhatsAppChatScreen::buildHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("chatHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#chatHeader { background: %1; } #chatHeader QLabel { color: white; }"
                                         "#chatHeader QToolButton { border: none; padding: 6px; border-radius: 8px; }"
                                         "#chatHeader QToolButton:hover, #chatHeader QToolButton:focus { background: rgba(255,255,255,40); }"
                                         "#chatTitleArea { border-radius: 8px; }"
                                         "#chatTitleArea:hover, #chatTitleArea:focus { background: rgba(255,255,255,40); }")
                              .arg(AppTheme::hex(kHeaderGreen)));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(6, 6, 10, 6);
    row->setSpacing(8);

    QToolButton* back = iconButton(QStringLiteral("backButton"), QStringLiteral("back"), Qt::white, QStringLiteral("Back"), 22);
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->pop();
    });
    row->addWidget(back);

    // Avatar, name and number are one control that opens the contact sheet.
    auto* title = new ChatTitleArea([this] { showContactProfileSheet(); });
    title->setObjectName(QStringLiteral("chatTitleArea"));
    title->setToolTip(QStringLiteral("Contact details"));
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(4, 2, 4, 2);
    titleRow->setSpacing(8);
    _avatar = new AvatarView(18);
    _avatar->setObjectName(QStringLiteral("chatAvatar"));
    _avatar->setStyle({QColor(255, 255, 255, 51), Qt::white});
    _avatar->setInitial(Avatar::initialOf(_contactName, QStringLiteral("C")));
    titleRow->addWidget(_avatar);

    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    QLabel* name = Labels::plain(_contactName);
    name->setObjectName(QStringLiteral("chatTitle"));
    name->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
    name->setMinimumWidth(60);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QLabel* phone = Labels::plain(_phoneNumber);
    phone->setObjectName(QStringLiteral("chatPhone"));
    phone->setStyleSheet(QStringLiteral("color: rgba(255,255,255,204); font-size: 12px;"));
    names->addWidget(name);
    names->addWidget(phone);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    phone->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleRow->addLayout(names, 1);
    row->addWidget(title, 1);

    _botButton = iconButton(QStringLiteral("botButton"), QStringLiteral("bot"), Qt::white, QString(), 20);
    connect(_botButton, &QToolButton::clicked, this, [this] { toggleBotTakeover(); });
    row->addWidget(_botButton);

    QToolButton* refresh = iconButton(QStringLiteral("refreshChat"), QStringLiteral("refresh"), Qt::white,
                                      QStringLiteral("Refresh chat"), 20);
    connect(refresh, &QToolButton::clicked, this, [this] { fetchMessages(); });
    row->addWidget(refresh);
    QToolButton* templates = iconButton(QStringLiteral("templateButton"), QStringLiteral("template"), Qt::white,
                                        QStringLiteral("Approved Meta Templates"), 20);
    connect(templates, &QToolButton::clicked, this, [this] { showTemplateSelector(); });
    row->addWidget(templates);
    return header;
}

// Replaces the title bar while messages are being selected.
QWidget* WhatsAppChatScreen::buildSelectionBar()
{
    _selectionBar = new QWidget;
    _selectionBar->setObjectName(QStringLiteral("selectionBar"));
    _selectionBar->setAttribute(Qt::WA_StyledBackground);
    _selectionBar->setStyleSheet(QStringLiteral("#selectionBar { background: %1; } #selectionBar QLabel { color: white; }"
                                                "#selectionBar QToolButton { border: none; padding: 6px; border-radius: 8px; }"
                                                "#selectionBar QToolButton:hover, #selectionBar QToolButton:focus { background: rgba(255,255,255,40); }")
                                     .arg(AppTheme::hex(kHeaderGreen)));
    auto* row = new QHBoxLayout(_selectionBar);
    row->setContentsMargins(6, 6, 10, 6);
    QToolButton* close = iconButton(QStringLiteral("endSelection"), QStringLiteral("close"), Qt::white,
                                    QStringLiteral("Cancel selection"), 22);
    connect(close, &QToolButton::clicked, this, &WhatsAppChatScreen::endSelection);
    row->addWidget(close);
    _selectionCount = Labels::plain(QString());
    _selectionCount->setObjectName(QStringLiteral("selectionCount"));
    _selectionCount->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 16px;"));
    row->addWidget(_selectionCount, 1);
    QToolButton* copy = iconButton(QStringLiteral("copySelected"), QStringLiteral("copy"), Qt::white,
                                   QStringLiteral("Copy Selected"), 20);
    connect(copy, &QToolButton::clicked, this, &WhatsAppChatScreen::copySelected);
    row->addWidget(copy);
    QToolButton* remove = iconButton(QStringLiteral("deleteSelected"), QStringLiteral("trash"), Qt::white,
                                     QStringLiteral("Delete Selected"), 20);
    connect(remove, &QToolButton::clicked, this, &WhatsAppChatScreen::deleteSelected);
    row->addWidget(remove);
    return _selectionBar;
}

QWidget* WhatsAppChatScreen::buildTakeoverStrip()
{
    const QColor text{0xB4, 0x53, 0x09};
    _takeoverStrip = new QFrame;
    _takeoverStrip->setObjectName(QStringLiteral("takeoverStrip"));
    _takeoverStrip->setStyleSheet(QStringLiteral("#takeoverStrip { %1 } #takeoverStrip QLabel { color: %2; }")
                                      .arg(strip(text, kClosedFill), AppTheme::hex(text)));
    auto* row = new QHBoxLayout(_takeoverStrip);
    row->setContentsMargins(14, 6, 10, 6);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("user"), text, 18, devicePixelRatioF()));
    row->addWidget(icon);
    QLabel* label = Labels::wrapped(QStringLiteral("Bot Paused • You are in Human Takeover mode. AI bot will not respond."));
    label->setObjectName(QStringLiteral("takeoverStripText"));
    row->addWidget(label, 1);
    auto* resume = new QPushButton(QStringLiteral("Resume Bot"));
    resume->setObjectName(QStringLiteral("resumeBotButton"));
    resume->setProperty("flat", true);
    resume->setCursor(Qt::PointingHandCursor);
    resume->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::hex(text)));
    connect(resume, &QPushButton::clicked, this, [this] { toggleBotTakeover(); });
    row->addWidget(resume);
    return _takeoverStrip;
}

void WhatsAppChatScreen::updateSelection()
{
    _header->setVisible(!_isMultiSelectMode);
    _selectionBar->setVisible(_isMultiSelectMode);
    _selectionCount->setText(QStringLiteral("%1 Selected").arg(_selectedUids.size()));
    _list->viewport()->update();
}

void WhatsAppChatScreen::updateTakeover()
{
    _takeoverStrip->setVisible(_isHumanTakeover);
    _botButton->setIcon(Icons::icon(_isHumanTakeover ? QStringLiteral("user") : QStringLiteral("bot"),
                                    _isHumanTakeover ? Palette::amber : QColor(Qt::white), 20));
    _botButton->setToolTip(_isHumanTakeover ? QStringLiteral("Bot paused (Human Takeover). Tap to resume.")
                                            : QStringLiteral("Bot active. Tap to pause bot for manual takeover."));
}

QWidget* WhatsAppChatScreen::buildComposer()
{
    _composerRows = new QWidget;
    _composerRows->setObjectName(QStringLiteral("composerRows"));
    auto* rowsLayout = new QVBoxLayout(_composerRows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    _composerRows->setAttribute(Qt::WA_StyledBackground);
    _composerRows->setStyleSheet(QStringLiteral("#composerRows { background: %1; }").arg(AppTheme::hex(Palette::page)));

    // Text row.
    auto* textRow = new QWidget;
    textRow->setObjectName(QStringLiteral("textRow"));
    auto* t = new QHBoxLayout(textRow);
    t->setContentsMargins(8, 8, 8, 8);
    t->setSpacing(6);
    _attachButton = iconButton(QStringLiteral("attachButton"), QStringLiteral("attach"), Palette::muted,
                               QStringLiteral("Attach Media or Document"), 22);
    connect(_attachButton, &QToolButton::clicked, this, [this] {
        if (windowOpenNow())
            openAttachmentSheet();
        else
            showWindowClosedWarning();
    });
    auto* field = new ComposerEdit;
    field->setObjectName(QStringLiteral("messageField"));
    field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; border: 1px solid %1; border-radius: 18px; "
                                        "padding: 2px 10px; }")
                             .arg(AppTheme::hex(Palette::border)));
    field->onSubmit = [this] {
        if (windowOpenNow())
            sendMessage();
    };
    _field = field;
    _micButton = iconButton(QStringLiteral("micButton"), QStringLiteral("mic"), Palette::muted,
                            QStringLiteral("Record Voice Note"), 22);
    connect(_micButton, &QToolButton::clicked, this, [this] { startVoiceRecording(); });
    _sendButton = new QToolButton;
    _sendButton->setObjectName(QStringLiteral("sendButton"));
    _sendButton->setFixedSize(40, 40);
    _sendButton->setIconSize(QSize(18, 18));
    _sendButton->setCursor(Qt::PointingHandCursor);
    connect(_sendButton, &QToolButton::clicked, this, [this] {
        if (_isSending)
            return;
        if (windowOpenNow())
            sendMessage();
        else
            showWindowClosedWarning();
    });
    t->addWidget(_attachButton, 0, Qt::AlignBottom);
    t->addWidget(_field, 1, Qt::AlignBottom);
    t->addWidget(_micButton, 0, Qt::AlignBottom);
    t->addWidget(_sendButton, 0, Qt::AlignBottom);
    _rows << textRow;

    // Recording row.
    auto* recordingRow = new QWidget;
    recordingRow->setObjectName(QStringLiteral("recordingRow"));
    auto* r = new QHBoxLayout(recordingRow);
    r->setContentsMargins(8, 8, 8, 8);
    QToolButton* discard = iconButton(QStringLiteral("discardRecording"), QStringLiteral("trash"), Palette::danger,
                                      QStringLiteral("Discard Voice Recording"), 22);
    connect(discard, &QToolButton::clicked, this, [this] { _recorder->discardRecording(); });
    auto* dot = new QLabel(QStringLiteral("●"));
    dot->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::hex(Palette::danger)));
    _recordingTime = Labels::plain(QString());
    _recordingTime->setObjectName(QStringLiteral("recordingTime"));
    _recordingTime->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(AppTheme::hex(Palette::danger)));
    QToolButton* stop = iconButton(QStringLiteral("stopRecording"), QStringLiteral("stop"), Palette::ink,
                                   QStringLiteral("Stop & Preview"), 22);
    connect(stop, &QToolButton::clicked, this, [this] { stopVoiceRecording(); });
    auto* sendVoice = new QToolButton;
    sendVoice->setObjectName(QStringLiteral("sendVoice"));
    sendVoice->setFixedSize(40, 40);
    sendVoice->setIconSize(QSize(18, 18));
    sendVoice->setToolTip(QStringLiteral("Send Voice Note"));
    paintRound(sendVoice, Palette::accent, QStringLiteral("send"));
    connect(sendVoice, &QToolButton::clicked, this, [this] { uploadVoiceNote(); });
    r->addWidget(discard);
    r->addWidget(dot);
    r->addWidget(_recordingTime, 1);
    r->addWidget(stop);
    r->addWidget(sendVoice);
    _rows << recordingRow;

    // Preview row.
    auto* previewRow = new QWidget;
    previewRow->setObjectName(QStringLiteral("previewRow"));
    previewRow->setAttribute(Qt::WA_StyledBackground);
    previewRow->setStyleSheet(QStringLiteral("#previewRow { background: %1; }").arg(AppTheme::hex(kPreviewFill)));
    auto* pv = new QHBoxLayout(previewRow);
    pv->setContentsMargins(8, 8, 8, 8);
    QToolButton* discardAudio = iconButton(QStringLiteral("discardAudio"), QStringLiteral("trash"), Palette::danger,
                                           QStringLiteral("Discard Audio"), 22);
    connect(discardAudio, &QToolButton::clicked, this, [this] { _recorder->discardRecording(); });
    _previewPlay = iconButton(QStringLiteral("playPreview"), QStringLiteral("play"), Palette::accent,
                              QStringLiteral("Play Preview"), 22);
    connect(_previewPlay, &QToolButton::clicked, this, [this] { _recorder->togglePreview(); });
    auto* middle = new QVBoxLayout;
    _previewProgress = new QProgressBar;
    _previewProgress->setObjectName(QStringLiteral("previewProgress"));
    _previewProgress->setRange(0, 1000);
    _previewProgress->setTextVisible(false);
    _previewProgress->setFixedHeight(6);
    _previewProgress->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                                                   "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                                        .arg(AppTheme::hex(Palette::border), AppTheme::hex(Palette::accent)));
    _previewText = Labels::plain(QString(), QStringLiteral("muted"));
    _previewText->setObjectName(QStringLiteral("previewText"));
    middle->addWidget(_previewProgress);
    middle->addWidget(_previewText);
    _previewSend = new QToolButton;
    _previewSend->setObjectName(QStringLiteral("sendPreview"));
    _previewSend->setFixedSize(40, 40);
    _previewSend->setIconSize(QSize(18, 18));
    _previewSend->setToolTip(QStringLiteral("Send Voice Note"));
    connect(_previewSend, &QToolButton::clicked, this, [this] { uploadVoiceNote(); });
    pv->addWidget(discardAudio);
    pv->addWidget(_previewPlay);
    pv->addLayout(middle, 1);
    pv->addWidget(_previewSend);
    _previewButtons = {discardAudio, _previewPlay, _previewSend};
    _rows << previewRow;
    for (QWidget* row : _rows)
        rowsLayout->addWidget(row);
    showRow(0);
    return _composerRows;
}

QString WhatsAppChatScreen::recordingLabel(std::chrono::seconds elapsed)
{
    const qint64 secs = elapsed.count();
    return QStringLiteral("Recording: %1:%2").arg(secs / 60, 2, 10, QLatin1Char('0')).arg(secs % 60, 2, 10, QLatin1Char('0'));
}

bool WhatsAppChatScreen::windowOpenNow() const
{
    return _chatData ? _chatData->isWindowOpen : _isWindowOpen;
}

qint64 WhatsAppChatScreen::hoursRemaining() const
{
    return _chatData ? _chatData->windowHoursRemaining : 0;
}

void WhatsAppChatScreen::refreshTick()
{
    if (!isVisible() || _isSending || _recorder->state() != AudioRecordState::idle)
        return;
    fetchMessages(true);
}

QCoro::Task<> WhatsAppChatScreen::fetchMessages(bool background)
{
    if (!background) {
        _isLoading = true;
        _errorText.reset();
        updateFaces();
    }
    const LatestGuard::Ticket alive = _alive;
    Result<ConversationChatData> reply = co_await WhatsAppService::fetchChatMessages(_contactUid);
    if (!alive)
        co_return;
    if (reply) {
        applyChat(reply.take(), background);
        co_return;
    }
    if (background)
        co_return;
    _isLoading = false;
    _errorText = reply.message();
    updateFaces();
}

void WhatsAppChatScreen::applyChat(ConversationChatData&& data, bool background)
{
    const int before = _model->size();
    QList<WhatsAppMessage> messages = std::move(data.messages);
    data.messages.clear();
    _chatData = std::move(data);
    if (messages.size() == before) {
        // The same number: rows are updated in place, so the list keeps its place.
        bool changed = false;
        for (int row = 0; row < before; ++row) {
            if (sameMessage(_model->at(row), messages[row]))
                continue;
            _delegate->forget(_model->at(row).uid);
            _delegate->forget(messages[row].uid);
            _model->replace(row, std::move(messages[row]));
            changed = true;
        }
        if (changed)
            _list->relayout();
    } else {
        _model->setRecords(std::vector<WhatsAppMessage>(std::make_move_iterator(messages.begin()),
                                                        std::make_move_iterator(messages.end())));
    }
    _isLoading = false;
    _errorText.reset();
    updateFaces();
    updateWindowState();
    updateComposer();
    if (!background || _model->size() != before)
        scrollToBottom();
}

void WhatsAppChatScreen::updateFaces()
{
    QWidget* face = _isLoading ? static_cast<QWidget*>(_loadingPanel)
        : _errorText           ? static_cast<QWidget*>(_errorPanel)
        : _model->isEmpty()    ? static_cast<QWidget*>(_emptyPanel)
                               : static_cast<QWidget*>(_list);
    if (_errorText)
        _errorPanel->setMessage(*_errorText);
    _faces->setCurrentWidget(face);
}

void WhatsAppChatScreen::updateWindowState()
{
    const bool open = windowOpenNow();
    _notice->setStyleSheet(QStringLiteral("#windowNotice { %1 } #windowNotice QLabel { color: %2; }")
                               .arg(strip(open ? kOpenText : kClosedText, open ? kOpenFill : kClosedFill),
                                    AppTheme::hex(open ? kOpenText : kClosedText)));
    _noticeIcon->setPixmap(Icons::pixmap(open ? QStringLiteral("check-circle") : QStringLiteral("alert"),
                                         open ? kOpenText : kClosedText, 18, devicePixelRatioF()));
    _noticeText->setText(open ? QStringLiteral("Customer Care Window Open (~%1 hrs remaining). Free-form messages allowed.")
                                    .arg(hoursRemaining())
                              : QStringLiteral("24-Hour Session Closed. Free-form text rejected by Meta Cloud API "
                                               "(131047). Send template to reopen."));
    _noticeTemplate->setVisible(!open);
}

void WhatsAppChatScreen::updateComposer()
{
    const AudioRecordState state = _recorder->state();
    const bool open = windowOpenNow();
    if (state == AudioRecordState::recording) {
        _recordingTime->setText(recordingLabel(_recorder->elapsed()));
        showRow(1);
    } else if (state != AudioRecordState::idle) {
        const auto& clip = _recorder->clip();
        const bool previewing = state == AudioRecordState::previewing;
        const bool uploading = state == AudioRecordState::uploading;
        _previewPlay->setIcon(Icons::icon(previewing ? QStringLiteral("pause") : QStringLiteral("play"), Palette::accent, 22));
        _previewPlay->setToolTip(previewing ? QStringLiteral("Pause") : QStringLiteral("Play Preview"));
        _previewProgress->setValue(int(std::lround(qBound(0.0, _recorder->previewProgress(), 1.0) * 1000)));
        _previewText->setText(QStringLiteral("Voice Preview (%1) - %2 KB WAV")
                                  .arg(clip ? clip->formattedDuration() : QStringLiteral("00:00"))
                                  .arg(clip ? double(clip->sizeBytes) / 1024.0 : 0.0, 0, 'f', 1));
        for (QToolButton* b : _previewButtons)
            b->setEnabled(!uploading);
        paintRound(_previewSend, uploading ? kLockedGrey : Palette::accent,
                   uploading ? QStringLiteral("clock") : QStringLiteral("send"));
        showRow(2);
    } else {
        showRow(0);
        _field->setEnabled(open);
        _field->setPlaceholderText(open ? QStringLiteral("Type WhatsApp message...")
                                        : QStringLiteral("Session closed - send template to resume"));
        QPalette palette = _field->palette();
        palette.setColor(QPalette::PlaceholderText, open ? Palette::mutedLight : Palette::danger);
        _field->setPalette(palette);
        _micButton->setVisible(open);
        if (_isSending) {
            paintRound(_sendButton, Palette::accent, QStringLiteral("clock"));
            _sendButton->setToolTip(QStringLiteral("Sending..."));
        } else if (open) {
            paintRound(_sendButton, Palette::accent, QStringLiteral("send"));
            _sendButton->setToolTip(QStringLiteral("Send"));
        } else {
            paintRound(_sendButton, kLockedGrey, QStringLiteral("lock"));
            _sendButton->setToolTip(QStringLiteral("Session closed"));
        }
    }
}

void WhatsAppChatScreen::showRow(int index)
{
    for (int i = 0; i < _rows.size(); ++i)
        _rows[i]->setVisible(i == index);
}

void WhatsAppChatScreen::updateStrips()
{
    _replyStrip->setVisible(_replyTo.has_value());
    if (_replyTo) {
        _replyAuthor->setText(QStringLiteral("Replying to ") + (_replyTo->isIncoming ? _contactName : QStringLiteral("You")));
        _replyText->setText(_replyText->fontMetrics().elidedText(_replyTo->message.simplified(), Qt::ElideRight,
                                                                 qMax(80, _replyStrip->width() - 60)));
    }
    _attachmentStrip->setVisible(_staged.has_value());
    if (_staged)
        _attachmentName->setText(QStringLiteral("Attached: ") + _staged->name);
}

void WhatsAppChatScreen::setReplyTo(const WhatsAppMessage& message)
{
    _replyTo = message;
    updateStrips();
}

void WhatsAppChatScreen::stageAttachment(const QString& type, const QString& name, const QByteArray& bytes)
{
    _staged = Staged{type, name, bytes};
    updateStrips();
}

void WhatsAppChatScreen::scrollToBottom()
{
    QTimer::singleShot(0, this, [this] {
        if (_faces->currentWidget() != _list)
            return;
        _list->doItemsLayout();
        QScrollBar* bar = _list->verticalScrollBar();
        auto* animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(250);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(bar->value());
        animation->setEndValue(bar->maximum());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void WhatsAppChatScreen::showError(const QString& text)
{
    MessageBar::show(this, text, MessageBar::Tone::danger);
}

QString WhatsAppChatScreen::nextLocalId()
{
    // Two sends in one millisecond still get ids of their own.
    qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (ms <= _lastLocalMs)
        ms = _lastLocalMs + 1;
    _lastLocalMs = ms;
    return QStringLiteral("msg_") + QString::number(ms);
}

WhatsAppMessage WhatsAppChatScreen::localBubble(const QString& uid, const QString& text, const QString& status) const
{
    WhatsAppMessage m;
    m.uid = uid;
    m.message = text;
    m.isIncoming = false;
    m.status = status;
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    m.messagedAt = now;
    m.timeFormatted = CorvaniTimezoneFormatter::formatTime(now);
    return m;
}

void WhatsAppChatScreen::appendBubble(WhatsAppMessage message)
{
    _model->append(std::move(message));
    updateFaces();
    scrollToBottom();
}

void WhatsAppChatScreen::replaceBubble(const QString& uid, const std::function<void(WhatsAppMessage&)>& update)
{
    const int row = _model->find([&](const WhatsAppMessage& m) { return m.uid == uid; });
    if (row < 0)
        return;  // a reload replaced the list meanwhile
    WhatsAppMessage m = _model->at(row);
    update(m);
    _delegate->forget(uid);
    _model->replace(row, std::move(m));
}

void WhatsAppChatScreen::restoreText(const QString& text)
{
    // Whatever was typed since stays after the restored text.
    const QString typed = _field->toPlainText();
    _field->setPlainText(typed.isEmpty() ? text : text + QLatin1Char('\n') + typed);
    _field->moveCursor(QTextCursor::End);
}

QCoro::Task<> WhatsAppChatScreen::sendMessage()
{
    const QString text = _field->toPlainText().trimmed();
    if ((text.isEmpty() && !_staged) || _isSending)
        co_return;
    if (!windowOpenNow()) {
        showWindowClosedWarning();
        co_return;
    }
    _isSending = true;
    _field->clear();
    std::optional<QString> replyId;
    std::optional<QString> quote;
    std::optional<QString> author;
    if (_replyTo) {
        replyId = _replyTo->wamid && !_replyTo->wamid->isEmpty() ? *_replyTo->wamid : _replyTo->uid;
        quote = _replyTo->message;
        author = _replyTo->isIncoming ? _contactName : QStringLiteral("You");
    }
    const std::optional<Staged> staged = std::exchange(_staged, std::nullopt);
    _replyTo.reset();
    updateStrips();
    updateComposer();
    const LatestGuard::Ticket alive = _alive;

    if (!staged) {
        const ApiResponse reply = co_await WhatsAppService::sendTextMessage(_contactUid, text, replyId);
        if (!alive)
            co_return;
        _isSending = false;
        updateComposer();
        if (reply.success()) {
            WhatsAppMessage bubble = localBubble(nextLocalId(), text, QStringLiteral("sent"));
            bubble.replyToSnippet = quote;
            bubble.replyToAuthor = author;
            appendBubble(std::move(bubble));
        } else {
            showError(reply.message.isEmpty() ? QStringLiteral("Failed to send message") : reply.message);
            restoreText(text);
        }
        co_return;
    }

    const QString id = nextLocalId();
    WhatsAppMessage bubble = localBubble(
        id, !text.isEmpty() ? text : (!staged->name.isEmpty() ? staged->name : QStringLiteral("Media file")),
        QStringLiteral("uploading"));
    bubble.mediaType = staged->type;
    bubble.mediaUrl = QString();
    bubble.fileName = staged->name;
    bubble.replyToSnippet = quote;
    bubble.replyToAuthor = author;
    appendBubble(bubble);
    const std::optional<QString> caption = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    const QString type = staged->type.isEmpty() ? QStringLiteral("document") : staged->type;
    ApiResponse reply;
    if (!staged->bytes.isEmpty()) {
        const QString name = staged->name.isEmpty() ? QStringLiteral("attachment") : staged->name;
        reply = co_await WhatsAppService::sendMediaFile(caption, _contactUid, staged->bytes, name, type);
    } else {
        reply = co_await WhatsAppService::sendMediaMessage(caption, _contactUid, staged->name, type, QString());
    }
    if (!alive)
        co_return;
    _isSending = false;
    updateComposer();
    if (reply.success()) {
        const std::optional<QString> wamid = wamidOf(reply);
        replaceBubble(id, [&](WhatsAppMessage& m) {
            m.status = QStringLiteral("sent");
            m.wamid = wamid;
        });
    } else {
        replaceBubble(id, [&](WhatsAppMessage& m) {
            m.status = QStringLiteral("failed");
            m.errorMessage = reply.message;
            m.replyToSnippet.reset();
            m.replyToAuthor.reset();
        });
        showError(reply.message.isEmpty() ? QStringLiteral("Failed to send attachment.") : reply.message);
    }
}

void WhatsAppChatScreen::showWindowClosedWarning()
{
    QDialog* dialog = plainDialog(this, QStringLiteral("windowClosedDialog"), QStringLiteral("alert"), Palette::amber,
                                  QStringLiteral("Meta 24-Hour Policy Notice"));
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
    auto* send = new QPushButton(Icons::icon(QStringLiteral("send"), Qt::white, 16), QStringLiteral("Send Template"));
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
    send->setFocus();
}

void WhatsAppChatScreen::openAttachmentSheet()
{
    auto* sheet = new BottomSheet(this, QStringLiteral("Share via WhatsApp"));
    sheet->setObjectName(QStringLiteral("attachmentSheet"));
    auto* row = new QHBoxLayout;
    struct Option {
        QString label;
        QString icon;
        QColor colour;
    };
    const QList<Option> options{{QStringLiteral("Document"), QStringLiteral("file"), QColor(0x5B, 0x5C, 0xE5)},
                                {QStringLiteral("Photo"), QStringLiteral("image"), QColor(0xE0, 0x45, 0x7B)},
                                {QStringLiteral("Video"), QStringLiteral("video"), QColor(0xE5, 0x6A, 0x5B)},
                                {QStringLiteral("Contact"), QStringLiteral("contact"), QColor(0x0E, 0xA5, 0xE9)}};
    for (const Option& o : options) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("attach") + o.label);
        button->setText(o.label);
        button->setIcon(Icons::icon(o.icon, o.colour, 26));
        button->setIconSize(QSize(26, 26));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumSize(84, 76);
        QColor tint = o.colour;
        tint.setAlphaF(0.12);
        button->setStyleSheet(QStringLiteral("QToolButton { background: rgba(%1,%2,%3,31); border-radius: 14px; border: none; "
                                             "padding: 8px; } QToolButton:focus { border: 2px solid %4; }")
                                  .arg(o.colour.red())
                                  .arg(o.colour.green())
                                  .arg(o.colour.blue())
                                  .arg(AppTheme::hex(o.colour)));
        const QString label = o.label;
        connect(button, &QToolButton::clicked, this, [this, sheet, label] {
            sheet->dismiss();
            if (label == u"Contact") {
                _field->setPlainText(QStringLiteral("Contact: Moltrix Group Support (%1)").arg(BuildConfig::supportPhone()));
                _field->moveCursor(QTextCursor::End);
                return;
            }
            pickAttachment(label);
        });
        row->addWidget(button);
    }
    sheet->body()->addLayout(row);
    sheet->open();
}

QCoro::Task<> WhatsAppChatScreen::pickAttachment(QString option)
{
    QString type = QStringLiteral("document");
    QStringList filters{QStringLiteral("Documents (*.pdf *.doc *.docx *.txt *.csv *.xlsx)")};
    if (option == u"Photo") {
        type = QStringLiteral("image");
        filters = {QStringLiteral("Images (*.bmp *.gif *.jpeg *.jpg *.png *.webp)")};
    } else if (option == u"Video") {
        type = QStringLiteral("video");
        filters = {QStringLiteral("Videos (*.avi *.flv *.mkv *.mov *.mp4 *.mpeg *.webm *.wmv)")};
    }
    const QString failure = option + QStringLiteral(" selection failed: ");
    const QString path = pathChooser()
        ? pathChooser()(this, option, filters)
        : QFileDialog::getOpenFileName(this, option, QString(), filters.join(QStringLiteral(";;")));
    if (path.isEmpty())
        co_return;
    const QFileInfo info(path);
    const LatestGuard::Ticket alive = _alive;
    // An empty file is staged without bytes and goes out through the JSON media send.
    if (info.isFile() && info.size() == 0) {
        stageAttachment(type, info.fileName(), {});
        co_return;
    }
    const FilePicker::Result picked = co_await FilePicker::load(path, kMaxAttachmentBytes);
    if (!alive)
        co_return;
    if (!picked.file) {
        showError(failure + picked.error);
        co_return;
    }
    stageAttachment(type, picked.file->name, picked.file->bytes);
}

QCoro::Task<> WhatsAppChatScreen::startVoiceRecording()
{
    const LatestGuard::Ticket alive = _alive;
    const bool started = co_await _recorder->startRecording();
    if (!started && alive)
        showError(QStringLiteral("Microphone permission required for voice notes."));
}

QCoro::Task<> WhatsAppChatScreen::stopVoiceRecording()
{
    const LatestGuard::Ticket alive = _alive;
    const QString failed = co_await _recorder->stopForPreview();
    if (alive && !failed.isEmpty())
        showError(failed);
}

QCoro::Task<> WhatsAppChatScreen::uploadVoiceNote()
{
    const LatestGuard::Ticket alive = _alive;
    if (!windowOpenNow()) {
        _recorder->discardRecording();
        showWindowClosedWarning();
        co_return;
    }
    if (!_recorder->clip()) {
        const QString failed = co_await _recorder->stopForPreview();
        if (!alive)
            co_return;
        if (!failed.isEmpty())
            showError(failed);
    }
    if (!_recorder->clip())
        co_return;
    const RecordedAudioClip clip = *_recorder->clip();
    const QString duration = clip.formattedDuration();
    const QString id = nextLocalId();
    WhatsAppMessage bubble = localBubble(id, QStringLiteral("Voice message (%1)").arg(duration), QStringLiteral("uploading"));
    bubble.mediaType = QStringLiteral("audio");
    bubble.fileName = clip.fileName;
    appendBubble(bubble);
    const ApiResponse reply =
        co_await _recorder->uploadAndSend(QStringLiteral("Voice message (%1)").arg(duration), _contactUid);
    if (!alive)
        co_return;
    if (reply.success()) {
        const std::optional<QString> wamid = wamidOf(reply);
        replaceBubble(id, [&](WhatsAppMessage& m) {
            m.status = QStringLiteral("sent");
            m.wamid = wamid;
        });
        MessageBar::show(this,
                         QStringLiteral("Voice note (%1, %2 KB) delivered to WhatsApp Cloud API.")
                             .arg(duration)
                             .arg(clip.sizeBytes / 1024),
                         Palette::darkSurface, 2000);
    } else {
        replaceBubble(id, [&](WhatsAppMessage& m) {
            m.status = QStringLiteral("failed");
            m.errorMessage = reply.message;
        });
        showError(reply.message.isEmpty() ? QStringLiteral("Failed to upload voice note.") : reply.message);
    }
}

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
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::hex(Palette::border)));
    body->addWidget(divider);

    if (!listing.error.isEmpty()) {
        QLabel* error = Labels::wrapped(listing.error);
        error->setObjectName(QStringLiteral("templateError"));
        error->setAlignment(Qt::AlignCenter);
        error->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::hex(Palette::danger)));
        body->addWidget(error);
        auto* retry = new QPushButton(Icons::icon(QStringLiteral("refresh"), Palette::ink, 16), QStringLiteral("Retry"));
        retry->setObjectName(QStringLiteral("templateRetry"));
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
            auto* row = new QPushButton;
            row->setObjectName(QStringLiteral("templateRow_%1").arg(index++));
            row->setCursor(Qt::PointingHandCursor);
            row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; background: white; border: none; "
                                              "border-bottom: 1px solid %1; padding: 10px 6px; }"
                                              "QPushButton:hover, QPushButton:focus { background: %2; }")
                                   .arg(AppTheme::hex(Palette::border), AppTheme::hex(Palette::accentSoft)));
            auto* inner = new QHBoxLayout(row);
            inner->setContentsMargins(8, 8, 8, 8);
            auto* icon = new QLabel;
            icon->setFixedSize(34, 34);
            icon->setAlignment(Qt::AlignCenter);
            icon->setPixmap(Icons::icon(QStringLiteral("template"), Palette::accent, 18).pixmap(18, 18));
            icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 17px;").arg(AppTheme::hex(Palette::accentSoft)));
            inner->addWidget(icon, 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            auto* head = new QHBoxLayout;
            QLabel* title = Labels::plain(t.title);
            title->setStyleSheet(QStringLiteral("font-weight: 700;"));
            head->addWidget(title);
            QLabel* chip = Labels::plain(t.category, QStringLiteral("caption"));
            chip->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px; padding: 1px 6px;").arg(AppTheme::hex(Palette::border)));
            head->addWidget(chip);
            head->addStretch(1);
            texts->addLayout(head);
            QLabel* text = Labels::wrapped(t.rowBody(), QStringLiteral("muted"));
            texts->addWidget(text);
            inner->addLayout(texts, 1);
            for (QLabel* l : row->findChildren<QLabel*>())
                l->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->setMinimumHeight(inner->sizeHint().height());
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
        scroll->setMinimumHeight(qMin(int(height() * 0.55), rows->sizeHint().height()));
        body->addWidget(scroll, 1);
    }
    sheet->open();
}

void WhatsAppChatScreen::handleTemplateSelection(const templates::MessageTemplate& picked)
{
    QPointer<WhatsAppChatScreen> self(this);
    TemplateParameters::ask(this, picked.name, picked.body, _contactName,
                            [self, picked](templates::Parameters parameters, QString filled) {
                                if (self)
                                    self->sendTemplate(std::move(parameters), std::move(filled), picked);
                            });
}

QCoro::Task<> WhatsAppChatScreen::sendTemplate(templates::Parameters parameters, QString preview,
                                               templates::MessageTemplate picked)
{
    const QString id = nextLocalId();
    appendBubble(localBubble(id, preview, QStringLiteral("sending")));
    const std::optional<QString> uid =
        picked.uid && !picked.uid->isEmpty() ? picked.uid : std::optional<QString>(std::nullopt);
    const LatestGuard::Ticket alive = _alive;
    const ApiResponse reply =
        co_await WhatsAppService::sendTemplateMessage(_contactUid, picked.language, picked.name, uid, std::move(parameters));
    if (!alive)
        co_return;
    if (reply.success()) {
        const std::optional<QString> wamid = wamidOf(reply);
        replaceBubble(id, [&](WhatsAppMessage& m) {
            m.status = QStringLiteral("sent");
            m.wamid = wamid;
        });
        if (_chatData) {
            // Open until the next load says otherwise.
            _chatData->isWindowOpen = true;
            _chatData->windowHoursRemaining = 24;
        }
        updateWindowState();
        updateComposer();
        MessageBar::show(this, QStringLiteral("Template \"%1\" dispatched. 24-hr session window refreshed.").arg(picked.name),
                         MessageBar::Tone::confirm);
    } else {
        replaceBubble(id, [&](WhatsAppMessage& m) {
            m.status = QStringLiteral("failed");
            m.errorMessage = reply.message;
        });
        showError(reply.message.isEmpty() ? QStringLiteral("Failed to dispatch template.") : reply.message);
    }
}

void WhatsAppChatScreen::togglePlayback(int row)
{
    if (row < 0 || row >= _model->size())
        return;
    const WhatsAppMessage& m = _model->at(row);
    const bool current = _playback.uid == m.uid;
    if (current && _playback.playing) {
        _playbackTimer->stop();
        _playback.playing = false;
        _model->touch(row);
        return;
    }
    _playbackTimer->stop();
    if (!current) {
        // A newly chosen bubble starts from its beginning; the previous one goes back to rest.
        const int previous = _model->find([&](const WhatsAppMessage& x) { return x.uid == _playback.uid; });
        _playback.progress = 0;
        if (previous >= 0)
            _model->touch(previous);
    } else if (_playback.progress >= 1) {
        _playback.progress = 0;
    }
    _playback.uid = m.uid;
    _playback.playing = true;
    _playbackTicks = chatbubbles::voiceLength(m) * 1000 / 100;
    _playbackCount = int(_playback.progress * _playbackTicks);
    _model->touch(row);
    _playbackTimer->start(playbackInterval());
}

void WhatsAppChatScreen::playbackTick()
{
    if (!isVisible()) {
        _playbackTimer->stop();
        return;
    }
    ++_playbackCount;
    const double p = _playbackTicks > 0 ? qBound(0.0, double(_playbackCount) / _playbackTicks, 1.0) : 1.0;
    if (p >= 1.0) {
        _playbackTimer->stop();
        _playback.playing = false;
        _playback.progress = 0;
    } else {
        _playback.progress = p;
    }
    const int row = _model->find([&](const WhatsAppMessage& x) { return x.uid == _playback.uid; });
    _model->touch(row);
}

void WhatsAppChatScreen::showMessageDetails(int row)
{
    if (row < 0 || row >= _model->size() || _model->at(row).isIncoming)
        return;
    const WhatsAppMessage m = _model->at(row);
    QDialog* dialog = plainDialog(this, QStringLiteral("messageDetails"), QStringLiteral("info"), Palette::accent,
                                  QStringLiteral("Message Details"));
    auto* column = static_cast<QVBoxLayout*>(dialog->layout());
    const QString lower = m.status.toLower();
    const QColor colour = lower == u"read" ? Palette::readBlue : lower == u"delivered" ? Palette::muted : Palette::accent;
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(Labels::plain(QStringLiteral("Delivery Status: ")));
    QLabel* chip = Labels::plain(m.status.toUpper());
    chip->setObjectName(QStringLiteral("detailsStatus"));
    chip->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2,%3,%4,31); border-radius: 8px; padding: 2px 8px; "
                                       "font-weight: 700;")
                            .arg(AppTheme::hex(colour))
                            .arg(colour.red())
                            .arg(colour.green())
                            .arg(colour.blue()));
    statusRow->addWidget(chip);
    statusRow->addStretch(1);
    column->addLayout(statusRow);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    const auto when = [](const std::optional<QString>& time) {
        const QString text = time ? CorvaniTimezoneFormatter::formatDateTime(*time) : QString();
        return text.isEmpty() ? QStringLiteral("—") : text;
    };
    QList<QPair<QString, QString>> rows{{QStringLiteral("Sent"), when(m.messagedAt)},
                                        {QStringLiteral("Delivered"), when(m.deliveredAt)},
                                        {QStringLiteral("Read"), when(m.readAt)}};
    if (m.wamid && !m.wamid->isEmpty())
        rows.append({QStringLiteral("Meta WAMID"), *m.wamid});
    for (const auto& [label, value] : rows) {
        auto* line = new QHBoxLayout;
        QLabel* l = Labels::plain(label, QStringLiteral("muted"));
        l->setMinimumWidth(80);
        QLabel* v = Labels::wrapped(value);
        v->setObjectName(QStringLiteral("detail_") + label);
        v->setStyleSheet(QStringLiteral("font-weight: 600;"));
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
    dialog->setMinimumWidth(qMin(520, qMax(380, width() - 40)));
    dialog->open();
}

void WhatsAppChatScreen::openMediaViewer(int row)
{
    if (row < 0 || row >= _model->size())
        return;
    const WhatsAppMessage m = _model->at(row);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("mediaViewer"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(m.fileName.value_or(QStringLiteral("Image Media")));
    dialog->setAttribute(Qt::WA_StyledBackground);
    dialog->setStyleSheet(QStringLiteral("#mediaViewer { background: rgba(0,0,0,230); } #mediaViewer QLabel { color: white; }"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(16, 12, 16, 16);
    auto* head = new QHBoxLayout;
    QLabel* title = Labels::plain(m.fileName.value_or(QStringLiteral("Image Media")));
    title->setObjectName(QStringLiteral("viewerTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    head->addWidget(title, 1);
    QToolButton* close = iconButton(QStringLiteral("viewerClose"), QStringLiteral("close"), Qt::white, QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    head->addWidget(close);
    column->addLayout(head);
    auto* panel = new QFrame;
    panel->setFixedHeight(300);
    panel->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(AppTheme::hex(Palette::darkSurface)));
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
    const QString caption = chatbubbles::imageCaption(m);
    if (!caption.isEmpty()) {
        QLabel* c = Labels::wrapped(caption);
        c->setObjectName(QStringLiteral("viewerCaption"));
        c->setAlignment(Qt::AlignCenter);
        column->addWidget(c);
    }
    dialog->resize(qMin(width() - 32, 640), 420);
    dialog->open();
}

void WhatsAppChatScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= Metrics::railBreakpoint;
    _column->setStyleSheet(wide ? QStringLiteral("#chatColumn { border-top: 1px solid %1; border-bottom: 1px solid %1; }")
                                      .arg(AppTheme::hex(Palette::border))
                                : QString());
    if (_replyTo)
        updateStrips();
}
