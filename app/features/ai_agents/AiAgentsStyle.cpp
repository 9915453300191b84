#include "features/ai_agents/AiAgentsStyle.h"

#include "shared/controls/Icons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace AiStyle {

QPixmap pixmap(const QString& name, const QColor& colour, int size, qreal dpr)
{
    static const QHash<QString, QString> own{
        {QStringLiteral("trend"), QStringLiteral(R"(<path d="M3 17l6-6 4 4 8-8"/><path d="M15 7h6v6"/>)")},
        {QStringLiteral("headset"), QStringLiteral(R"(<path d="M4 14v-2a8 8 0 0 1 16 0v2"/><rect x="3" y="13" width="4" height="6" rx="1.5"/><rect x="17" y="13" width="4" height="6" rx="1.5"/><path d="M19 19c0 1.5-1.5 2.5-4 2.5h-2"/>)")},
        {QStringLiteral("flask"), QStringLiteral(R"(<path d="M9 3h6M10 3v6L4.5 18.5A1.7 1.7 0 0 0 6 21h12a1.7 1.7 0 0 0 1.5-2.5L14 9V3"/><path d="M7 15h10"/>)")},
        {QStringLiteral("cloud-off"), QStringLiteral(R"(<path d="M7 18h10a4 4 0 0 0 1.2-7.8A6 6 0 0 0 7.1 8.6 4.7 4.7 0 0 0 7 18z"/><path d="M3 3l18 18"/>)")},
        {QStringLiteral("edit"), QStringLiteral(R"(<path d="M4 20h4L19 9l-4-4L4 16z"/><path d="M13.5 6.5l4 4"/>)")},
        {QStringLiteral("save"), QStringLiteral(R"(<path d="M5 3h11l5 5v11a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z"/><path d="M7 3v6h9V3M7 21v-7h10v7"/>)")},
    };
    const auto it = own.find(name);
    if (it == own.end())
        return Icons::pixmap(name, colour, size, dpr);
    const QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' "
                                       "stroke='%1' stroke-width='1.8' stroke-linecap='round' "
                                       "stroke-linejoin='round'>%2</svg>")
                            .arg(colour.name(QColor::HexRgb), *it);
    QSvgRenderer renderer(svg.toUtf8());
    QPixmap pm(QSize(size, size) * dpr);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    pm.setDevicePixelRatio(dpr);
    return pm;
}

QString sheet()
{
    const QString a = AppTheme::hex(accent);
    return QStringLiteral(
               "QTabBar[tabstrip=\"true\"]::tab:selected { color: %1; border-bottom: 2px solid %1; }"
               "QPushButton[primary=\"true\"] { background: %1; }"
               "QPushButton[primary=\"true\"]:disabled { background: #C4B5FD; }"
               "QSlider::handle:horizontal { background: %1; }"
               "QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border-color: %1; }")
        .arg(a);
}

}  // namespace AiStyle
