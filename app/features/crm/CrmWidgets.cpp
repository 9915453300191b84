#include "features/crm/CrmWidgets.h"

#include "shared/controls/Icons.h"
#include "ui/theme/AppTheme.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace crm {

namespace {

// 24 x 24 stroke shapes the kit does not have.
const QHash<QString, QString>& ownShapes()
{
    static const QHash<QString, QString> s{
        {"upload", R"(<path d="M12 15V4"/><path d="M7 9l5-5 5 5"/><path d="M4 15v4a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-4"/>)"},
        {"person-add", R"(<circle cx="9" cy="8" r="4"/><path d="M2 21c0-4 3.5-6 7-6s7 2 7 6"/><path d="M19 8v6M16 11h6"/>)"},
        {"trash", R"(<path d="M4 7h16"/><path d="M10 11v6M14 11v6"/><path d="M6 7l1 13a1 1 0 0 0 1 1h8a1 1 0 0 0 1-1l1-13"/><path d="M9 7V4h6v3"/>)"},
        {"history", R"(<path d="M3 12a9 9 0 1 0 3-6.7"/><path d="M3 4v5h5"/><path d="M12 8v4l3 2"/>)"},
        {"verified", R"(<path d="M12 3l8 3v6c0 4.5-3.4 8-8 9-4.6-1-8-4.5-8-9V6z"/><path d="M8.5 12l2.5 2.5 4.5-5"/>)"},
        {"folder", R"(<path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"/>)"},
    };
    return s;
}

}  // namespace

QPixmap pixmap(const QString& name, const QColor& colour, int size, qreal dpr)
{
    const auto own = ownShapes().constFind(name);
    if (own == ownShapes().cend())
        return Icons::pixmap(name, colour, size, dpr);
    const QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' "
                                       "stroke='%1' stroke-width='1.8' stroke-linecap='round' "
                                       "stroke-linejoin='round'>%2</svg>")
                            .arg(colour.name(QColor::HexRgb), *own);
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

QIcon icon(const QString& name, const QColor& colour, int size)
{
    QIcon result;
    result.addPixmap(pixmap(name, colour, size, 1.0));
    result.addPixmap(pixmap(name, colour, size, 2.0));
    return result;
}

// --- FloatingActionButton ----------------------------------------------------------------

FloatingActionButton::FloatingActionButton(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("floatingActionButton"));
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(20, 20));
    setMinimumHeight(48);
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px;"
                                 " padding: 0 20px; font-weight: 600; }"
                                 "QPushButton:disabled { background: %2; }"
                                 "QPushButton:focus { border: 2px solid %3; }")
                      .arg(AppTheme::hex(Palette::accent), AppTheme::hex(Palette::mutedLight), AppTheme::hex(Palette::ink)));
    parent->installEventFilter(this);
}

void FloatingActionButton::setAction(const QString& iconName, const QString& label)
{
    setIcon(crm::icon(iconName, Palette::surface, 20));
    setText(label);
    adjustSize();
    place();
}

bool FloatingActionButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QPushButton::eventFilter(watched, event);
}

void FloatingActionButton::place()
{
    if (QWidget* host = parentWidget()) {
        resize(sizeHint().expandedTo(QSize(0, 48)));
        move(host->width() - width() - 20, host->height() - height() - 20);
        raise();
    }
}

// --- LetterAvatar --------------------------------------------------------------------------

LetterAvatar::LetterAvatar(const QString& letter, int diameter, QWidget* parent)
    : QWidget(parent), _letter(letter), _diameter(diameter)
{
    setObjectName(QStringLiteral("avatar"));
    setFixedSize(diameter, diameter);
}

void LetterAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::accentSoft);
    p.drawEllipse(rect());
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(_diameter * 2 / 5);
    p.setFont(f);
    p.setPen(Palette::accent);
    p.drawText(rect(), Qt::AlignCenter, _letter);
}

// --- ChipCloud -----------------------------------------------------------------------------

namespace {
constexpr int kChipHeight = 26;
constexpr int kChipPadding = 10;
constexpr int kChipGap = 6;

QFont chipFont(const QFont& base, bool bold)
{
    QFont f = base;
    f.setPixelSize(12);
    f.setBold(bold);
    return f;
}
}  // namespace

ChipCloud::ChipCloud(std::vector<Chip> chips, bool coloured, QWidget* parent)
    : QWidget(parent), _chips(std::move(chips)), _coloured(coloured)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    QStringList texts;
    for (const Chip& c : _chips)
        texts << c.text;
    setAccessibleName(texts.join(QStringLiteral(", ")));
}

int ChipCloud::arrange(int width, std::vector<QRect>* rects) const
{
    const QFontMetrics fm(chipFont(font(), _coloured));
    int x = 0, y = 0;
    for (const Chip& chip : _chips) {
        const int w = qMin(width, fm.horizontalAdvance(chip.text) + 2 * kChipPadding + 2);
        if (x > 0 && x + w > width) {
            x = 0;
            y += kChipHeight + kChipGap;
        }
        if (rects)
            rects->push_back(QRect(x, y, w, kChipHeight));
        x += w + kChipGap;
    }
    return _chips.empty() ? 0 : y + kChipHeight;
}

int ChipCloud::heightForWidth(int width) const { return arrange(qMax(1, width), nullptr); }
QSize ChipCloud::sizeHint() const { return {320, heightForWidth(width() > 0 ? width() : 320)}; }
QSize ChipCloud::minimumSizeHint() const { return {60, kChipHeight}; }

void ChipCloud::paintEvent(QPaintEvent*)
{
    std::vector<QRect> rects;
    arrange(width(), &rects);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = chipFont(font(), _coloured);
    p.setFont(f);
    const QFontMetrics fm(f);
    for (size_t i = 0; i < _chips.size(); ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(_coloured ? _chips[i].colour : colours::groupChip);
        p.drawRoundedRect(rects[i], kChipHeight / 2.0, kChipHeight / 2.0);
        p.setPen(_coloured ? Palette::surface : Palette::ink);
        const QRect text = rects[i].adjusted(kChipPadding - 1, 0, -kChipPadding + 1, 0);
        p.drawText(text, Qt::AlignCenter, fm.elidedText(_chips[i].text, Qt::ElideRight, text.width()));
    }
}

int paintChips(QPainter* painter, const QRect& area, const QStringList& texts, const QColor& colour)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QFont f = painter->font();
    f.setPixelSize(11);
    f.setBold(true);
    painter->setFont(f);
    const QFontMetrics fm = painter->fontMetrics();
    int x = area.left();
    for (const QString& t : texts) {
        const int room = area.right() - x;
        if (room < 40)
            break;
        const int w = qMin(room, fm.horizontalAdvance(t) + 18);
        const QRect chip(x, area.top(), w, area.height());
        QColor tint = colour;
        tint.setAlpha(28);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        painter->drawRoundedRect(chip, 6, 6);
        painter->setPen(colour);
        painter->drawText(chip.adjusted(7, 0, -7, 0), Qt::AlignCenter,
                          fm.elidedText(t, Qt::ElideRight, w - 14));
        x += w + 6;
    }
    painter->restore();
    return x;
}

}  // namespace crm
