#pragma once
// Screen tests save their pictures here when CORVANI_SCREENSHOT_DIR is set (scripts/screenshots).
#include <QDir>
#include <QTest>
#include <QWidget>

inline void saveScreenshot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("CORVANI_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}
