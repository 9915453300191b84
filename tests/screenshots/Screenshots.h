#pragma once
// The screenshot registry: each screen adds one SCREENSHOT entry in tests/screenshots/
// shots_<feature>.cpp. `tst_screenshots` opens every entry at each of its sizes against the
// in-process devserver (so a screen that cannot open fails the run) and, when
// CORVANI_SCREENSHOT_DIR is set, saves "<name>_<width>x<height>.png" there (scripts/screenshots).
#include "support/ScreenHarness.h"

#include <QList>
#include <QSize>
#include <functional>

struct Shot {
    QString name;
    // Builds the page to show (usually through the route table).
    std::function<QWidget*(ScreenHarness& h)> open;
    // Brings the mounted page into the state to capture (wait for its load, open a sheet...);
    // false fails the entry.
    std::function<bool(ScreenHarness& h, QWidget* page)> arrange = {};
    QList<QSize> sizes = {{1280, 720}, {700, 720}};
    const char* email = ScreenHarness::kVendorEmail;
    // Prepares the devserver before the page opens (faults, empty lists...).
    std::function<void(ScreenHarness& h)> prepare = {};
};

bool registerShot(Shot shot);
const QList<Shot>& registeredShots();

#define CORVANI_SHOT_CAT2(a, b) a##b
#define CORVANI_SHOT_CAT(a, b) CORVANI_SHOT_CAT2(a, b)
#define SCREENSHOT(...) static const bool CORVANI_SHOT_CAT(corvaniShot_, __COUNTER__) = registerShot(Shot{__VA_ARGS__})

// Waits until the first DataPage inside `page` (or `page` itself) leaves its loading face.
bool waitUntilLoaded(ScreenHarness& h, QWidget* page, int timeoutMs = kEventWaitMs);
