/*
 * Builds the update screen as one column: logo, version box, optional release notes, progress bar,
 * status, error box and buttons. It then drives one download, verify and install run through that
 * column. The two coroutines only change the state fields and then call _refresh, which is the one
 * place that turns those fields into widget visibility and text. A mandatory screen starts the
 * download by itself after its first paint, or after a timer from its show event, and refuses
 * every way out. An optional one can be left with its button or the back key.
 */
#include "features/update/MandatoryUpdateScreen.h"

#include "core/api/BuildConfig.h"
#include "shared/controls/Mnemonics.h"
#include "ui/assets/Assets.h"
#include "shared/controls/Logo.h"
#include "ui/navigation/Navigator.h"
#include "ui/theme/AppTheme.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/page/Layouts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QTextEdit>
#include <QTimer>
#include <QtMath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
using Palette::ToneName;
// Widest the content column may grow, in pixels; handed to the scroll column.
constexpr int kUpdateContentMaxWidth = 520;
// A paint that never reaches the page (a hidden parent, an obscured area) must not keep a
// mandatory update from starting.
constexpr int kFirstFrameSafetyMs = 400;

// Download override shared by every screen and set only through setDownloadForTesting. While it is
// empty, each run uses the service's downloadAndVerifyPackage.
MandatoryUpdateScreen::Download g_download;

// The screen follows the download's phase, never the wording of its status text.
UpdateState stateDuring(DownloadPhase phase)
{
    // Connecting and downloading both map to the determinate downloading state. The three verify
    // phases, and any phase not listed, fall through to verifying.
    switch (phase) {
    case DownloadPhase::connecting:
    case DownloadPhase::downloading:
        return UpdateState::downloading;
    case DownloadPhase::verifyingChecksum:
    case DownloadPhase::verifyingExecutable:
    case DownloadPhase::verified:
        break;
    }
    return UpdateState::verifying;
}

// Rounds half up before formatting: 2.25 gives floor(22.5 + 0.5) / 10 = 2.3 and prints "2.3".
QString oneDecimal(double value) { return QString::number(std::floor(value * 10.0 + 0.5) / 10.0, 'f', 1); }

// Sizes are divided by 1048576. Received 5242880 of 10485760 at fraction 0.5 gives "Downloading:
// 5.0 MB / 10.0 MB (50%)". A total of zero or less prints "..." in its place.
QString progressLine(double fraction, qint64 received, qint64 total)
{
    constexpr double mb = 1048576.0;
    const QString totalText = total <= 0 ? QStringLiteral("...") : oneDecimal(double(total) / mb);
    const qint64 percent = qint64(std::floor(fraction * 100.0 + 0.5));
    return QStringLiteral("Downloading: %1 MB / %2 MB (%3%)").arg(oneDecimal(double(received) / mb), totalText).arg(percent);
}

// Failure texts may carry an "Exception: " marker from deeper layers; the user never sees it.
QString withoutExceptionMarker(const char* what)
{
    // Every occurrence of the marker is removed, not only a leading one.
    return QString::fromUtf8(what).remove(QStringLiteral("Exception: "));
}

// Applies the shared label look: plain text so status and notes are never read as rich text, word
// wrap, and a tone key for the stylesheet. A role property is set only when one is given. Returns
// the same label so calls can nest.
QLabel* styled(QLabel* l, const QString& objectName, ToneName tone, const QString& role = {})
{
    l->setObjectName(objectName);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setProperty("tone", Palette::toneKey(tone));
    if (!role.isEmpty())
        l->setProperty("role", role);
    return l;
}

QLabel* label(const QString& text, const QString& objectName, ToneName tone, const QString& role = {})
{
    return styled(Labels::plain(text), objectName, tone, role);
}

// Read-only text that breaks anywhere inside a long run (a 64-digit checksum has no place to
// wrap) and is as tall as its text; it can be selected and copied as it is.
class WrappingText : public QTextEdit {
public:
    WrappingText()
    {
        setReadOnly(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        // Together with the fixed vertical size policy, this keeps the widget exactly as tall as
        // its text. Each relayout sets the height to the document height rounded up, plus the
        // frame width above and below.
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this](const QSizeF& size) { setFixedHeight(qCeil(size.height()) + 2 * frameWidth()); });
    }
};

// The caption passes through Mnemonics::escaped before it becomes button text. An icon is added
// only when one is named, drawn at 20 pixels in the on-accent colour.
QPushButton* primaryButton(const QString& text, const QString& objectName, const QString& icon)
{
    auto* b = new QPushButton(Mnemonics::escaped(text));
    b->setObjectName(objectName);
    b->setProperty("primary", true);
    b->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty()) {
        b->setIcon(Icons::icon(icon, Palette::onAccent, 20));
        b->setIconSize(QSize(20, 20));
    }
    return b;
}
}  // namespace

// Widgets sit between two equal stretches, so short content is centred vertically. Every widget
// that changes with the state is kept in a member and shown or hidden by _refresh, not here.
MandatoryUpdateScreen::MandatoryUpdateScreen(AppUpdateInfo updateInfo, bool isMandatory, QWidget* parent)
    : QWidget(parent), m_info(std::move(updateInfo)), m_isMandatory(isMandatory)
{
    setObjectName(QStringLiteral("MandatoryUpdateScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    setProperty("backdrop", QStringLiteral("dark"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    QScrollArea* scroll = Layouts::scrollColumn(content, kUpdateContentMaxWidth, QMargins(24, 20, 24, 20));
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // Tight enough that the error state with both checksums fits a 720-pixel-high window.
    column->setSpacing(12);
    column->addStretch(1);

    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("updateLogo"));
    logo->setFixedSize(80, 80);
    logo->setAlignment(Qt::AlignCenter);
    logo->setProperty("tint", Palette::toneKey(ToneName::night));
    logo->setProperty("disc", QStringLiteral("large"));
    logo->setPixmap(Logo::pixmap(QStringLiteral("assets/branding/logo.png"), 48, devicePixelRatioF(),
                                       QStringLiteral("refresh")));
    column->addWidget(logo, 0, Qt::AlignHCenter);

    // The title, the message wording and the message tone depend only on m_isMandatory.
    auto* title = label(m_isMandatory ? QStringLiteral("Mandatory Update Required") : QStringLiteral("Update Available"),
                        QStringLiteral("updateTitle"), ToneName::onDark, QStringLiteral("headline"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    auto* message = label(m_isMandatory ? QStringLiteral("A critical update is required to continue using Corvani OS. "
                                                         "Access to business modules is paused until you upgrade.")
                                        : QStringLiteral("A new release is available for your device."),
                          QStringLiteral("updateMessage"),
                          m_isMandatory ? ToneName::notice : ToneName::mist);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);

    auto* versionBox = new QFrame;
    versionBox->setObjectName(QStringLiteral("versionBox"));
    versionBox->setProperty("box", Palette::toneKey(ToneName::night));
    // Installed version, taken from the build, on the left; offered release, from m_info, on the
    // right. Both have stretch 1, so the box splits evenly.
    auto* versions = new QHBoxLayout(versionBox);
    versions->setContentsMargins(16, 14, 16, 14);
    auto* installed = new QVBoxLayout;
    installed->addWidget(label(QStringLiteral("Installed Version"), QStringLiteral("installedVersionLabel"), ToneName::mist,
                               QStringLiteral("small")));
    installed->addWidget(label(QStringLiteral("v%1 (%2)").arg(BuildConfig::versionName()).arg(BuildConfig::versionCode()),
                               QStringLiteral("installedVersion"), ToneName::onDark, QStringLiteral("subtitle")));
    versions->addLayout(installed, 1);
    auto* available = new QVBoxLayout;
    auto* availableLabel = label(QStringLiteral("Available Release"), QStringLiteral("availableVersionLabel"),
                                 ToneName::accent, QStringLiteral("small"));
    auto* availableVersion = label(QStringLiteral("v%1 (%2)").arg(m_info.latestVersion).arg(m_info.latestVersionCode),
                                   QStringLiteral("availableVersion"), ToneName::accent, QStringLiteral("subtitle"));
    availableLabel->setAlignment(Qt::AlignRight);
    availableVersion->setAlignment(Qt::AlignRight);
    available->addWidget(availableLabel);
    available->addWidget(availableVersion);
    versions->addLayout(available, 1);
    column->addWidget(versionBox);

    // Release notes are built only when present and non-empty, and never added later.
    if (m_info.releaseNotes && !m_info.releaseNotes->isEmpty()) {
        auto* notesBox = new QFrame;
        notesBox->setObjectName(QStringLiteral("releaseNotesBox"));
        notesBox->setProperty("box", Palette::toneKey(ToneName::night));
        auto* notes = new QVBoxLayout(notesBox);
        notes->setContentsMargins(16, 14, 16, 14);
        notes->addWidget(label(QStringLiteral("What's New in this Release"), QStringLiteral("releaseNotesHeading"),
                               ToneName::onDark, QStringLiteral("bold")));
        notes->addWidget(styled(Labels::longForm(*m_info.releaseNotes), QStringLiteral("releaseNotes"), ToneName::code));
        column->addWidget(notesBox);
    }

    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("updateProgress"));
    // The bar counts in thousandths so a fraction becomes an integer value. _refresh switches it
    // to a 0..0 range while verifying.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(8);
    column->addWidget(m_progressBar);

    m_statusLabel = label(QString(), QStringLiteral("updateStatus"), ToneName::mist);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(m_statusLabel);

    m_errorBox = new QFrame;
    m_errorBox->setObjectName(QStringLiteral("updateErrorBox"));
    m_errorBox->setProperty("box", Palette::toneKey(Palette::ToneName::danger));
    auto* errorColumn = new QVBoxLayout(m_errorBox);
    errorColumn->setContentsMargins(14, 12, 14, 12);
    // The error text is a WrappingText, so a long unbroken checksum in a failure message wraps and
    // can be copied.
    m_errorLabel = new WrappingText;
    m_errorLabel->setObjectName(QStringLiteral("updateError"));
    m_errorLabel->setProperty("bare", true);
    m_errorLabel->setProperty("tone", Palette::toneKey(ToneName::onDark));
    errorColumn->addWidget(m_errorLabel);
    column->addWidget(m_errorBox);

    // With no known file size the caption reads "Update Now (Download)".
    m_updateNow = primaryButton(
        QStringLiteral("Update Now (%1)").arg(m_info.fileSizeFormatted.value_or(QStringLiteral("Download"))),
        QStringLiteral("updateNowButton"), QStringLiteral("download"));
    m_install = primaryButton(QStringLiteral("Install & Restart Now"), QStringLiteral("installNowButton"), QString());
    m_retryInstall = new QPushButton(QStringLiteral("Retry Installation"));
    m_retryInstall->setObjectName(QStringLiteral("retryInstallButton"));
    m_retryInstall->setCursor(Qt::PointingHandCursor);
    m_retryInstall->setMinimumHeight(46);
    m_retryInstall->setProperty("outlined", true);
    m_retryDownload = primaryButton(QStringLiteral("Retry Update Download"), QStringLiteral("retryDownloadButton"),
                                    QStringLiteral("refresh"));
    m_remindLater = new QPushButton(QStringLiteral("Remind Me Later"));
    m_remindLater->setObjectName(QStringLiteral("remindLaterButton"));
    m_remindLater->setProperty("flat", true);
    m_remindLater->setCursor(Qt::PointingHandCursor);
    m_remindLater->setProperty("tone", Palette::toneKey(ToneName::mist));
    // All four action buttons go in at once, and _refresh decides which are visible. The most
    // shown together is both retries after a failed install.
    for (QPushButton* b : {m_updateNow, m_install, m_retryInstall, m_retryDownload})
        column->addWidget(b);
    column->addWidget(m_remindLater, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Each pair of buttons shares one handler. The returned task is not kept, and the coroutine
    // runs on by itself.
    connect(m_updateNow, &QPushButton::clicked, this, [this] { _startDownloadAndVerify(); });
    connect(m_retryDownload, &QPushButton::clicked, this, [this] { _startDownloadAndVerify(); });
    connect(m_install, &QPushButton::clicked, this, [this] { _installPackage(); });
    connect(m_retryInstall, &QPushButton::clicked, this, [this] { _installPackage(); });
    connect(m_remindLater, &QPushButton::clicked, this, [this] { _leave(); });

    // Applies the idle state: only Update Now (plus Remind Me Later when optional) is visible, and
    // the bar and error box are hidden.
    _refresh();
}

// Takes effect for every run started afterwards, on any screen. An empty function restores the
// service's download.
void MandatoryUpdateScreen::setDownloadForTesting(Download download) { g_download = std::move(download); }

// Call after any change to m_state, m_progress, m_status or m_error; nothing else updates the
// widgets.
void MandatoryUpdateScreen::_refresh()
{
    const bool busy = m_state == UpdateState::downloading || m_state == UpdateState::verifying;
    m_progressBar->setVisible(busy);
    if (m_state == UpdateState::verifying) {
        m_progressBar->setRange(0, 0);  // running without a fraction
        m_progressBar->setValue(0);
    } else {
        m_progressBar->setRange(0, 1000);
        // Progress is clamped before scaling: 0.4567 becomes 457 of 1000, and 1.2 shows a full
        // bar.
        m_progressBar->setValue(int(std::lround(std::clamp(m_progress, 0.0, 1.0) * 1000)));
    }

    Labels::setText(m_statusLabel, m_status);
    const bool failed = m_state == UpdateState::error;
    Looks::set(m_statusLabel, "role", failed ? QStringLiteral("bold") : QString());
    Looks::setTone(m_statusLabel, failed ? ToneName::danger : ToneName::mist);
    m_errorBox->setVisible(m_error.has_value());
    // Text is replaced only when it differs, so a selection in the error text survives refreshes
    // that leave the error unchanged.
    if (m_errorLabel->toPlainText() != m_error.value_or(QString()))
        m_errorLabel->setPlainText(m_error.value_or(QString()));

    m_updateNow->setVisible(m_state == UpdateState::idle);
    m_install->setVisible(m_state == UpdateState::readyToInstall);
    // Retry Installation needs an installer path from some earlier successful download. The path
    // survives a later failed download.
    m_retryInstall->setVisible(m_state == UpdateState::error && m_installerFile.has_value());
    m_retryDownload->setVisible(m_state == UpdateState::error);
    // Hidden while busy, and never shown on a mandatory screen.
    m_remindLater->setVisible(!m_isMandatory && !busy);
}

// A second start while downloading or verifying is ignored. The screen can be destroyed while this
// coroutine is suspended, so the callbacks and the code after the await go through a QPointer and
// touch nothing once it is gone.
QCoro::Task<> MandatoryUpdateScreen::_startDownloadAndVerify()
{
    if (m_state == UpdateState::downloading || m_state == UpdateState::verifying)
        co_return;
    QPointer<MandatoryUpdateScreen> self(this);
    m_state = UpdateState::downloading;
    m_progress = 0.0;
    m_status = QStringLiteral("Initiating secure download...");
    // Clears any earlier failure text so the error box disappears as the new run begins.
    m_error.reset();
    _refresh();

    const auto onProgress = [self](double fraction, qint64 received, qint64 total) {
        if (!self)
            return;
        self->m_progress = fraction;
        self->m_status = progressLine(fraction, received, total);
        self->_refresh();
    };
    const auto onStatus = [self](DownloadPhase phase, const QString& text) {
        if (!self)
            return;
        self->m_status = text;
        // The phase, not the text, decides whether the bar shows a fraction or runs indeterminate.
        self->m_state = stateDuring(phase);
        self->_refresh();
    };

    std::optional<QString> installer;
    std::optional<QString> failure;
    try {
        // The override is read once at start, so changing it later does not affect a run already
        // under way.
        const Download download = g_download ? g_download : Download(&AppUpdateService::downloadAndVerifyPackage);
        // Started outside the co_await: GCC 12 destroys some temporaries of such expressions twice.
        QCoro::Task<QString> running = download(onProgress, onStatus, m_info);
        installer = co_await std::move(running);
    } catch (const std::exception& e) {
        failure = withoutExceptionMarker(e.what());
    }
    if (!self)
        co_return;
    // A failed run leaves m_installerFile as an earlier run set it, which is what keeps Retry
    // Installation available.
    if (failure) {
        m_state = UpdateState::error;
        m_error = failure;
        m_status = QStringLiteral("Update verification failed.");
        _refresh();
        co_return;
    }
    m_installerFile = installer;
    m_state = UpdateState::readyToInstall;
    m_status = QStringLiteral("Package verified and ready to install!");
    _refresh();
    // Installation starts at once after verification. Install & Restart Now stays visible for a
    // later attempt if this launch returns without failing.
    _installPackage();
}

// Needs an installer path. m_installing stops overlapping launches from the automatic path and the
// two buttons. A successful launch leaves the state unchanged; only a failure switches it to
// error.
QCoro::Task<> MandatoryUpdateScreen::_installPackage()
{
    // One start at a time: the service ends the client shortly after the installer runs.
    if (!m_installerFile || m_installing)
        co_return;
    QPointer<MandatoryUpdateScreen> self(this);
    m_installing = true;
    std::optional<QString> failure;
    try {
        co_await AppUpdateService::launchInstaller(*m_installerFile);
    } catch (const std::exception& e) {
        failure = withoutExceptionMarker(e.what());
    }
    if (!self)
        co_return;
    // The flag is cleared only while the screen still exists; a destroyed screen has nothing to
    // reset.
    m_installing = false;
    if (failure) {
        m_state = UpdateState::error;
        m_error = failure;
        m_status = QStringLiteral("Installation could not be started.");
        _refresh();
    }
}

// Does nothing on a mandatory screen. Otherwise it pops only when this screen is the navigator's
// current page, so a covered or unattached screen stays where it is.
void MandatoryUpdateScreen::_leave()
{
    if (m_isMandatory)
        return;
    if (auto* nav = Navigator::of(this); nav && nav->current() == this)
        nav->pop();
}

// m_autoStartDone is set before starting, so the paint and timer triggers, however many are
// queued, start only one run per screen.
void MandatoryUpdateScreen::_startAfterFirstFrame()
{
    if (!m_isMandatory || m_autoStartDone)
        return;
    m_autoStartDone = true;
    _startDownloadAndVerify();
}

// Fallback: if no paint arrives, the timer starts the run 400 ms after showing. Each show before
// the start queues one more timer, and the later ones return early.
void MandatoryUpdateScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_isMandatory && !m_autoStartDone)
        QTimer::singleShot(kFirstFrameSafetyMs, this, [this] { _startAfterFirstFrame(); });
}

// Each paint before the start queues a zero-delay call. The run therefore begins after the first
// frame is painted, not during painting, and extra queued calls return early.
void MandatoryUpdateScreen::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_isMandatory && !m_autoStartDone)
        QTimer::singleShot(0, this, [this] { _startAfterFirstFrame(); });
}

void MandatoryUpdateScreen::keyPressEvent(QKeyEvent* event)
{
    // The back action: a mandatory screen swallows it, any other one closes.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        _leave();
        return;
    }
    // Every other key goes to the base class unchanged.
    QWidget::keyPressEvent(event);
}
