/*
 * Shows one WhatsApp contact's conversation as a page with a header, notice strips, a message list
 * and a composer. The constructor builds these parts, fetches the messages once and starts a timer
 * that refetches quietly in the background. Each successful reply goes through applyChat into the
 * list model. updateFaces, updateWindowState and updateStrips then rebuild the panels, the window
 * notice and the composer from shared state: _chatData, _isSending, the recorder, and the staged
 * reply and attachment. Voice-note progress is advanced by a second timer that counts ticks and
 * repaints the playing row.
 */
#include "features/whatsapp/screens/WhatsAppChatScreen.h"

#include "core/audio/CorvaniAudioRecorder.h"
#include "core/messaging/WhatsAppService.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/whatsapp/screens/ChatHeader.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/messaging/MessageComposer.h"
#include "ui/navigation/Navigator.h"
#include "ui/theme/AppTheme.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace {

// A function-local static, so tests can change the value before a screen starts its refresh timer.
// A change made later does not reach screens that are already running.
std::chrono::milliseconds& refreshInterval()
{
    static std::chrono::milliseconds interval{8000};
    return interval;
}

// Read each time playback starts, so a tick set by a test applies from the next play onward.
std::chrono::milliseconds& playbackInterval()
{
    static std::chrono::milliseconds tick{100};
    return tick;
}

// Keeps its one child to a centred column at most the chat's width.
class ChatColumnBox : public QWidget {
public:
    explicit ChatColumnBox(QWidget* inner)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(inner);
    }

protected:
    // Pads both sides equally once the box is wider than Metrics::chatMaxWidth. For a width 200 px
    // over the limit, each side gets 100. Below the limit, qMax keeps the margins at 0.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const int side = qMax(0, (width() - Metrics::chatMaxWidth) / 2);
        // Margins are set only when they differ, so setting them cannot trigger another relayout
        // and resize for nothing.
        if (layout()->contentsMargins().left() != side)
            layout()->setContentsMargins(side, 0, side, 0);
    }
};

// Compares every listed field as a tuple. A field left out of this list never counts as a change,
// so its row would not be refreshed in applyChat.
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

}  // namespace

void WhatsAppChatScreen::setRefreshIntervalForTesting(std::chrono::milliseconds interval)
{
    refreshInterval() = interval;
}

void WhatsAppChatScreen::setPlaybackTickForTesting(std::chrono::milliseconds tick)
{
    playbackInterval() = tick;
}

// The sub-widgets are built before any update* call, because updateSelection and updateTakeover
// use _header, _list and _takeoverStrip.
WhatsAppChatScreen::WhatsAppChatScreen(const QString& contactUid, const QString& contactName,
                                       const QString& phoneNumber, bool isWindowOpen, QWidget* parent)
    : DataPage(contactName, true, parent),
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
    setFocusPolicy(Qt::ClickFocus);  // Tab goes round the controls only, from the back button
    _model->setSummary([](const WhatsAppMessage& m) { return m.message; });
    // The faces keep the names the chat's tests and screenshots look for.
    errorPanel()->parentWidget()->setObjectName(QStringLiteral("chatFaces"));
    if (auto* loading = findChild<StatePanel*>(QStringLiteral("loadingPanel")))
        loading->setObjectName(QStringLiteral("chatLoading"));
    errorPanel()->setObjectName(QStringLiteral("chatError"));
    emptyPanel()->setObjectName(QStringLiteral("chatEmpty"));
    setEmptyState(QStringLiteral("chat"), QString(), QStringLiteral("No messages found with this contact yet."));

    _header = buildHeader();
    setTitleArea(_header);
    setHeader(buildNotices());
    setContent(buildThread());
    _composer = buildComposer();
    setFooter(new ChatColumnBox(_composer));
    setRefreshable(true);

    // The recorder reports every state change through this listener, so the composer's recording
    // strip stays current.
    _recorderListener = _recorder->addListener([this] { updateComposer(); });
    connect(_refreshTimer, &QTimer::timeout, this, &WhatsAppChatScreen::refreshTick);
    connect(_playbackTimer, &QTimer::timeout, this, &WhatsAppChatScreen::playbackTick);

    updateFaces();
    updateWindowState();
    updateStrips();
    updateComposer();
    updateSelection();
    updateTakeover();

    // The refresh timer starts only after the first foreground fetch is issued. Its period is the
    // value refreshInterval holds at this moment.
    fetchMessages();
    _refreshTimer->start(refreshInterval());
}

WhatsAppChatScreen::~WhatsAppChatScreen()
{
    // Invalidating first means a fetch still awaiting its reply finds its ticket dead and returns
    // without touching the destroyed widgets.
    _pageGuard.invalidate();
    _refreshTimer->stop();
    _playbackTimer->stop();
    // The listener is removed before dispose, so disposing cannot call updateComposer on a screen
    // that is being torn down.
    _recorder->removeListener(_recorderListener);
    _recorder->dispose();
}

ChatHeader* WhatsAppChatScreen::buildHeader()
{
    auto* header = new ChatHeader(_contactName, _phoneNumber);
    connect(header, &ChatHeader::backPressed, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->pop();
    });
    connect(header, &ChatHeader::contactPressed, this, &WhatsAppChatScreen::showContactProfileSheet);
    connect(header, &ChatHeader::botPressed, this, [this] { toggleBotTakeover(); });
    connect(header, &ChatHeader::refreshPressed, this, [this] { fetchMessages(); });
    connect(header, &ChatHeader::templatesPressed, this, [this] { showTemplateSelector(); });
    connect(header, &ChatHeader::endSelectionPressed, this, &WhatsAppChatScreen::endSelection);
    connect(header, &ChatHeader::copyPressed, this, &WhatsAppChatScreen::copySelected);
    connect(header, &ChatHeader::deletePressed, this, &WhatsAppChatScreen::deleteSelected);
    return header;
}

// The takeover strip (while the bot is paused) over the window notice (always shown).
QWidget* WhatsAppChatScreen::buildNotices()
{
    auto* notices = new QWidget;
    auto* column = new QVBoxLayout(notices);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _takeoverStrip = new QWidget;
    _takeoverStrip->setObjectName(QStringLiteral("takeoverStrip"));
    _takeoverStrip->setAttribute(Qt::WA_StyledBackground);
    auto* takeoverRow = new QHBoxLayout(_takeoverStrip);
    takeoverRow->setContentsMargins(14, 6, 10, 6);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("user"), Palette::takeoverInk, 18, devicePixelRatioF()));
    takeoverRow->addWidget(icon);
    QLabel* label = Labels::wrapped(QStringLiteral("Bot Paused • You are in Human Takeover mode. AI bot will not respond."));
    label->setObjectName(QStringLiteral("takeoverStripText"));
    takeoverRow->addWidget(label, 1);
    auto* resume = new QPushButton(QStringLiteral("Resume Bot"));
    resume->setObjectName(QStringLiteral("resumeBotButton"));
    resume->setProperty("flat", true);
    resume->setCursor(Qt::PointingHandCursor);
    connect(resume, &QPushButton::clicked, this, [this] { toggleBotTakeover(); });
    takeoverRow->addWidget(resume);
    column->addWidget(_takeoverStrip);

    _notice = new QWidget;
    _notice->setObjectName(QStringLiteral("windowNotice"));
    _notice->setAttribute(Qt::WA_StyledBackground);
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
    connect(_noticeTemplate, &QToolButton::clicked, this, [this] { showTemplateSelector(); });
    noticeRow->addWidget(_noticeTemplate);
    column->addWidget(_notice);
    return new ChatColumnBox(notices);
}

QWidget* WhatsAppChatScreen::buildThread()
{
    _list = new ChatListView;
    _list->setObjectName(QStringLiteral("messageList"));
    _list->setColumnWidth(Metrics::chatMaxWidth);
    _list->setModel(_model);
    _list->setItemDelegate(_delegate);
    _delegate->setView(_list);
    // A bubble draws as selected only in multi-select mode. Uids left in _selectedUids after
    // leaving that mode therefore stay unhighlighted.
    _delegate->isSelected = [this](const WhatsAppMessage& m) {
        return _isMultiSelectMode && _selectedUids.contains(m.uid);
    };
    _list->viewport()->installEventFilter(this);
    _list->installEventFilter(this);
    _longPress->setSingleShot(true);
    // A press held for 500 ms without release counts as a long press on _pressedRow.
    _longPress->setInterval(500);
    connect(_longPress, &QTimer::timeout, this, [this] {
        const int row = _pressedRow;
        _pressedRow = -1;  // the release that follows is not a tap
        longPressRow(row);
    });
    // A full reset invalidates every row, so the delegate drops everything it cached per message.
    connect(_model, &QAbstractItemModel::modelReset, this, [this] { _delegate->forget(); });
    connect(_delegate, &ChatBubbleDelegate::statusClicked, this, &WhatsAppChatScreen::showMessageDetails);
    connect(_delegate, &ChatBubbleDelegate::playClicked, this, &WhatsAppChatScreen::togglePlayback);
    connect(_delegate, &ChatBubbleDelegate::imageClicked, this, &WhatsAppChatScreen::openMediaViewer);
    return _list;
}

MessageComposer* WhatsAppChatScreen::buildComposer()
{
    auto* composer = new MessageComposer({.hint = QStringLiteral("Type WhatsApp message..."),
                                          .attachTooltip = QStringLiteral("Attach Media or Document"),
                                          .attachmentPrefix = QStringLiteral("Attached: "),
                                          .replyPrefix = QString()},
                                         true);
    connect(composer, &MessageComposer::sendPressed, this, &WhatsAppChatScreen::sendPressed);
    // Attaching is allowed only inside the open window. Otherwise the same warning as for sending
    // is shown.
    connect(composer, &MessageComposer::attachPressed, this, [this] {
        if (windowOpenNow())
            openAttachmentSheet();
        else
            showWindowClosedWarning();
    });
    connect(composer, &MessageComposer::micPressed, this, [this] { startVoiceRecording(); });
    connect(composer, &MessageComposer::stopPressed, this, [this] { stopVoiceRecording(); });
    connect(composer, &MessageComposer::discardPressed, this, [this] { _recorder->discardRecording(); });
    connect(composer, &MessageComposer::previewPressed, this, [this] { _recorder->togglePreview(); });
    connect(composer, &MessageComposer::voiceSendPressed, this, [this] { uploadVoiceNote(); });
    // Closing the reply or attachment strip clears the staged value and redraws the composer from
    // state.
    connect(composer, &MessageComposer::replyClosed, this, [this] {
        _replyTo.reset();
        updateStrips();
    });
    connect(composer, &MessageComposer::attachmentClosed, this, [this] {
        _staged.reset();
        updateStrips();
    });
    return composer;
}

// The send button and Return: nothing while a send runs; the warning while the window is closed.
void WhatsAppChatScreen::sendPressed()
{
    if (_isSending)
        return;
    if (windowOpenNow())
        sendMessage();
    else
        showWindowClosedWarning();
}

void WhatsAppChatScreen::updateSelection()
{
    _header->setSelecting(_isMultiSelectMode, int(_selectedUids.size()));
    _list->viewport()->update();
}

void WhatsAppChatScreen::updateTakeover()
{
    _takeoverStrip->setVisible(_isHumanTakeover);
    _header->setHumanTakeover(_isHumanTakeover);
}

QString WhatsAppChatScreen::recordingLabel(std::chrono::seconds elapsed)
{
    return MessageComposer::recordingText(elapsed);
}

// Uses the constructor's isWindowOpen flag until the first successful reply fills _chatData. After
// that, the server's value wins.
bool WhatsAppChatScreen::windowOpenNow() const
{
    return _chatData ? _chatData->isWindowOpen : _isWindowOpen;
}

qint64 WhatsAppChatScreen::hoursRemaining() const
{
    // Reports 0 hours until chat data has arrived.
    return _chatData ? _chatData->windowHoursRemaining : 0;
}

void WhatsAppChatScreen::refreshTick()
{
    // Background refreshes are skipped while the page is hidden, a send is running or the recorder
    // is busy. A refresh could otherwise reset the list or scroll it during those actions.
    if (!isVisible() || _isSending || _recorder->state() != AudioRecordState::idle)
        return;
    fetchMessages(true);
}

QCoro::Task<> WhatsAppChatScreen::load()
{
    // Page reloads run the foreground path: the loading face, then the error face on failure.
    return fetchMessages();
}

QCoro::Task<> WhatsAppChatScreen::fetchMessages(bool background)
{
    // Only foreground fetches show the loading face and clear the previous error. Background ones
    // leave the current face alone.
    if (!background) {
        _isLoading = true;
        _errorText.reset();
        updateFaces();
    }
    // The ticket is copied before the await. The destructor invalidates the guard, and this copy
    // tells whether the screen still exists when the reply lands.
    const LatestGuard::Ticket alive = _alive;
    Result<ConversationChatData> reply = co_await WhatsAppService::fetchChatMessages(_contactUid);
    if (!alive)
        co_return;
    if (reply) {
        applyChat(reply.take(), background);
        co_return;
    }
    // A failed background refresh is silent: the current messages and face stay as they were.
    if (background)
        co_return;
    _isLoading = false;
    _errorText = reply.message();
    updateFaces();
}

void WhatsAppChatScreen::applyChat(ConversationChatData&& data, bool background)
{
    const int before = _model->size();
    // The messages are moved out first, so the copy stored in _chatData does not keep a second
    // list. clear() leaves the moved-from list in a known empty state.
    QList<WhatsAppMessage> messages = std::move(data.messages);
    data.messages.clear();
    _chatData = std::move(data);
    // Rows are compared by position. With an equal count, a message in a different row still
    // counts as changed at that row.
    if (messages.size() == before) {
        // The same number: rows are updated in place, so the list keeps its place.
        bool changed = false;
        for (int row = 0; row < before; ++row) {
            if (sameMessage(_model->at(row), messages[row]))
                continue;
            // Both the old and the new uid are forgotten, because the row may now hold a different
            // message than before.
            _delegate->forget(_model->at(row).uid);
            _delegate->forget(messages[row].uid);
            _model->replace(row, std::move(messages[row]));
            changed = true;
        }
        if (changed)
            _list->relayout();
    } else {
        // A changed count resets the whole model. The modelReset connection then clears every
        // delegate cache.
        _model->setRecords(std::vector<WhatsAppMessage>(std::make_move_iterator(messages.begin()),
                                                        std::make_move_iterator(messages.end())));
    }
    _isLoading = false;
    _errorText.reset();
    updateFaces();
    updateWindowState();
    updateComposer();
    // A foreground load always scrolls to the end. A background refresh scrolls only when rows
    // were added or removed, so a reader who scrolled up keeps their place when only statuses
    // change.
    if (!background || _model->size() != before)
        scrollToBottom();
}

void WhatsAppChatScreen::updateFaces()
{
    // Loading wins over an error, and an error wins over the content or empty face.
    if (_isLoading)
        showLoading();
    else if (_errorText)
        DataPage::showError(*_errorText);
    else
        showContentOrEmpty(!_model->isEmpty());
}

void WhatsAppChatScreen::updateWindowState()
{
    const bool open = windowOpenNow();
    _notice->setProperty("tone", open ? QStringLiteral("open") : QStringLiteral("closed"));
    // A dynamic property change does not restyle on its own. Unpolishing and polishing re-applies
    // the "tone" selectors to the notice and to each child label.
    _notice->style()->unpolish(_notice);
    _notice->style()->polish(_notice);
    for (QLabel* label : _notice->findChildren<QLabel*>()) {
        label->style()->unpolish(label);
        label->style()->polish(label);
    }
    _noticeIcon->setPixmap(Icons::pixmap(open ? QStringLiteral("check-circle") : QStringLiteral("alert"),
                                         open ? Palette::noticeOpenInk : Palette::noticeClosedInk, 18,
                                         devicePixelRatioF()));
    Labels::setText(_noticeText, open ? QStringLiteral("Customer Care Window Open (~%1 hrs remaining). Free-form messages allowed.")
                                    .arg(hoursRemaining())
                              : QStringLiteral("24-Hour Session Closed. Free-form text rejected by Meta Cloud API "
                                               "(131047). Send template to reopen."));
    // The Template button is offered only while the window is closed.
    _noticeTemplate->setVisible(!open);
}

void WhatsAppChatScreen::updateComposer()
{
    updateStrips();
}

void WhatsAppChatScreen::updateStrips()
{
    // The composer state is rebuilt in full each time, so no field can keep a stale value from a
    // previous call.
    MessageComposer::State state;
    state.windowOpen = windowOpenNow();
    state.sending = _isSending;
    state.recorder = _recorder->state();
    state.elapsed = _recorder->elapsed();
    state.clip = _recorder->clip();
    state.previewProgress = _recorder->previewProgress();
    if (_replyTo) {
        // The author line names the contact for an incoming message and "You" for an outgoing one.
        state.replyAuthor = QStringLiteral("Replying to ") + (_replyTo->isIncoming ? _contactName : QStringLiteral("You"));
        state.replyText = _replyTo->message;
    }
    if (_staged)
        state.attachmentName = _staged->name;
    _composer->setState(state);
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
    // Deferred to the event loop so the list has taken in the model change first. It does nothing
    // unless the content face is showing.
    QTimer::singleShot(0, this, [this] {
        if (face() != Face::content)
            return;
        // Forcing the layout makes the scroll bar's maximum include the rows just added before it
        // becomes the animation's end value.
        _list->doItemsLayout();
        QScrollBar* bar = _list->verticalScrollBar();
        // The animation is parented to the scroll bar and deletes itself when it stops, so
        // repeated calls leave nothing behind.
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
    // If the clock reads 1000 and the last id used 1000, this id uses 1001. Ids therefore keep
    // increasing even within one millisecond or when the clock steps back.
    if (ms <= _lastLocalMs)
        ms = _lastLocalMs + 1;
    _lastLocalMs = ms;
    return QStringLiteral("msg_") + QString::number(ms);
}

// Builds an outgoing bubble stamped with the current UTC time. The same instant gives both the
// stored ISO time and the displayed time.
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
    // Looks the row up by uid rather than keeping an index, because a refresh may have moved or
    // replaced rows since the bubble was added.
    const int row = _model->find([&](const WhatsAppMessage& m) { return m.uid == uid; });
    if (row < 0)
        return;  // a reload replaced the list meanwhile
    // Edits a copy, then replaces the row. The cached layout for the uid is dropped first so the
    // bubble is measured again.
    WhatsAppMessage m = _model->at(row);
    update(m);
    _delegate->forget(uid);
    _model->replace(row, std::move(m));
}

void WhatsAppChatScreen::restoreText(const QString& text)
{
    // Whatever was typed since stays after the restored text.
    const QString typed = _composer->text();
    // For restored "draft" with "hi" already typed, the composer ends up holding "draft", a
    // newline, then "hi".
    _composer->setText(typed.isEmpty() ? text : text + QLatin1Char('\n') + typed);
}

void WhatsAppChatScreen::togglePlayback(int row)
{
    if (row < 0 || row >= _model->size())
        return;
    const WhatsAppMessage& m = _model->at(row);
    // The playback state tracks a single bubble by uid. Tapping the playing bubble pauses it and
    // keeps its progress.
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
    // Ten ticks per unit of voiceLength, so a length of 7 gives 70 ticks.
    _playbackTicks = chatbubbles::voiceLength(m) * 1000 / 100;
    // Resumes the count from the saved progress. For example, 0.5 of 70 ticks restarts at 35.
    _playbackCount = int(_playback.progress * _playbackTicks);
    _model->touch(row);
    _playbackTimer->start(playbackInterval());
}

void WhatsAppChatScreen::playbackTick()
{
    // Hiding the page stops playback but leaves the playing flag and progress as they were.
    if (!isVisible()) {
        _playbackTimer->stop();
        return;
    }
    ++_playbackCount;
    // With no ticks, p is 1 at once, so the clip ends on its first tick.
    const double p = _playbackTicks > 0 ? qBound(0.0, double(_playbackCount) / _playbackTicks, 1.0) : 1.0;
    if (p >= 1.0) {
        _playbackTimer->stop();
        _playback.playing = false;
        // A finished clip drops back to progress 0 and is no longer playing, so it shows at rest.
        _playback.progress = 0;
    } else {
        _playback.progress = p;
    }
    // The row is found again by uid on every tick, because a refresh may have moved it since
    // playback began.
    const int row = _model->find([&](const WhatsAppMessage& x) { return x.uid == _playback.uid; });
    _model->touch(row);
}
