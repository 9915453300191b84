/*
 * Builds the splash column (logo, title, subtitle, spinner) and starts one bootstrap coroutine,
 * either after the first paint or after one second. The coroutine checks for updates within a time
 * limit, then pauses, then restores the session. It then replaces the splash through the Navigator
 * with the mandatory-update, admin-console, main-shell or login route. The timings are file-level
 * globals that setTimingForTesting overwrites for every later splash.
 */
#include "features/splash/SplashScreen.h"
#include "features/splash/Prerendered.h"

#include "ui/assets/Assets.h"
#include "shared/controls/Logo.h"
#include "core/async/Async.h"
#include "core/auth/SessionManager.h"
#include "core/auth/TokenManager.h"
#include "ui/navigation/Navigator.h"
#include "ui/navigation/Routes.h"
#include "ui/theme/AppTheme.h"
#include "core/update/AppUpdateService.h"
#include "shared/controls/Spinner.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

namespace {
// These defaults are shared by all instances and are read when each await is reached.
std::chrono::milliseconds g_checkLimit = 4000ms;
std::chrono::milliseconds g_pause = 800ms;
}  // namespace

void SplashScreen::setTimingForTesting(std::chrono::milliseconds checkLimit, std::chrono::milliseconds pause)
{
    g_checkLimit = checkLimit;
    g_pause = pause;
}

QPixmap SplashScreen::logoPixmap(qreal dpr)
{
    // At other ratios the logo is loaded from the asset file and scaled to kLogoSide logical
    // pixels for that ratio.
    if (dpr != 1.0)
        return Assets::scaledPixmap(QStringLiteral("assets/branding/logo.png"), kLogoSide, dpr);
    // Built into the program at this ratio: no image plug-in scan and no PNG decoding before the
    // first frame. The pixmap copies the words.
    const QImage built(reinterpret_cast<const uchar*>(prerendered::splashLogoPixels), prerendered::splashLogoWidth,
                       prerendered::splashLogoHeight, QImage::Format_ARGB32_Premultiplied);
    return QPixmap::fromImage(built);
}

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SplashScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setProperty("backdrop", QStringLiteral("dark"));

    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addStretch(1);

    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("splashLogo"));
    logo->setAlignment(Qt::AlignCenter);
    const qreal dpr = devicePixelRatioF();
    const QPixmap image = logoPixmap(dpr);
    // The stand-in symbol is drawn smaller than the logo.
    const int height = image.isNull() ? 90 : kLogoSide;
    logo->setPixmap(image.isNull() ? Logo::fallback(height, dpr) : image);
    logo->setFixedHeight(height);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    auto* title = new QLabel(QStringLiteral("Corvani OS"));
    title->setAlignment(Qt::AlignCenter);
    title->setProperty("role", QStringLiteral("headline"));
    title->setProperty("tone", Palette::toneKey(Palette::ToneName::onDark));
    column->addWidget(title);
    column->addSpacing(8);

    auto* subtitle = new QLabel(QStringLiteral("Intelligent Business Automation"));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setProperty("tone", Palette::toneKey(Palette::ToneName::mist));
    column->addWidget(subtitle);
    column->addSpacing(48);

    column->addWidget(new Spinner(24, 2.5, Palette::accent), 0, Qt::AlignHCenter);
    column->addStretch(1);

    // A backstop that starts the checks even if no paint arrives within a second.
    QTimer::singleShot(1s, this, [this] { _startOnce(); });
}

bool SplashScreen::event(QEvent* event)
{
    if (event->type() == QEvent::Paint && !_started)
        QTimer::singleShot(0, this, [this] { _startOnce(); });
    return QWidget::event(event);
}

void SplashScreen::_startOnce()
{
    // exchange returns the previous value, so only the first call goes on.
    if (std::exchange(_started, true))
        return;
    // The task is started and not awaited; it runs on its own until it replaces the splash.
    _bootstrap();
}

QCoro::Task<> SplashScreen::_bootstrap()
{
    // Watches for the widget being deleted while the coroutine is suspended.
    QPointer<SplashScreen> self(this);
    // If the check fails or takes longer than g_checkLimit, check tests false and the usual path
    // follows.
    const auto check = co_await async::withTimeout(AppUpdateService::checkForUpdates(), g_checkLimit);
    // Only a mandatory update that carries its info diverts the start; an optional update goes the
    // usual way.
    if (check && check->updateAvailable && check->isMandatory && check->info) {
        if (!self)
            co_return;
        if (auto* nav = Navigator::of(this))
            nav->replace(Routes::create(Routes::name::mandatoryUpdate, Routes::mandatoryUpdateArgs(*check->info, true)));
        co_return;
    }

    // A splash closed meanwhile (the program leaving) has nothing left to wait for.
    if (!self)
        co_return;
    // Keeps the splash on screen for g_pause before the session is restored.
    co_await async::sleepFor(g_pause);
    if (!self)
        co_return;
    const bool restored = co_await SessionManager::restoreSession();
    if (!self)
        co_return;
    Navigator* nav = Navigator::of(this);
    // Without a Navigator ancestor there is nowhere to go, so the splash stays.
    if (!nav)
        co_return;
    if (restored) {
        // A restored super-admin session opens the admin console; every other role opens the main
        // shell.
        if (userRoleTypeFromId(TokenManager::userRole()) == UserRoleType::superAdmin)
            nav->replace(Routes::create(Routes::name::adminConsole));
        else
            nav->replace(Routes::create(Routes::name::mainShell));
        co_return;
    }
    // A session that could not be restored leads to login.
    nav->replace(Routes::create(Routes::name::login));
}
