/*
 * Builds a scrolling About page: a rounded logo, the product name and build numbers, a tag, an
 * update-check button, a description card and a card of label–value rows. The button's state lives
 * in m_checking and m_checkButton and changes only through _setChecking. The constructor calls it
 * once to set the idle look, and _checkUpdate hands it to ManualUpdateCheck::run as the busy
 * callback. Detail rows come from _buildDetailRow, with dividers placed between them.
 */
#include "features/about/AboutScreen.h"

#include "core/api/BuildConfig.h"
#include "ui/assets/Assets.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/Logo.h"
#include "ui/navigation/Navigator.h"
#include "ui/navigation/Routes.h"
#include "ui/theme/AppTheme.h"
#include "ui/update/ManualUpdateCheck.h"
#include "core/update/AppUpdateService.h"
#include "shared/controls/ElidedLabel.h"
#include "shared/controls/Icons.h"
#include "shared/controls/BusyButton.h"
#include "shared/controls/Labels.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TitleBar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {


// Draws the bundled logo into a pixmap of size × dpr device pixels with the ratio set, so it stays
// size logical pixels yet sharp; the clip rounds the corners with a 20-pixel radius. When the
// asset cannot be loaded, Logo::fallback supplies the image instead.
QPixmap roundedLogo(int size, qreal dpr)
{
    const QPixmap image = Assets::pixmap(QStringLiteral("assets/branding/logo.png"));
    if (image.isNull())
        return Logo::fallback(size, dpr);
    QPixmap out(QSize(size, size) * dpr);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size, size), 20, 20);
    painter.setClipPath(clip);
    painter.drawPixmap(QRect(0, 0, size, size), image);
    return out;
}

// Plain-text format keeps values such as server origins from being read as rich text; the role is
// set as a dynamic property, and an empty role, as the tag chip passes, still sets it as an empty
// string.
QLabel* plainLabel(const QString& text, const QString& role)
{
    auto* l = Labels::plain(text);
    l->setTextFormat(Qt::PlainText);
    l->setProperty("role", role);
    return l;
}

// The download location shown to the user is the backend host with /download appended.
QString distributionChannel() { return BuildConfig::backendHost() + QStringLiteral("/download"); }

}  // namespace

AboutScreen::AboutScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AboutScreen"));
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new TitleBar(QStringLiteral("About Corvani OS"), true));

    auto* scroll = new QScrollArea;
    // A resizable content widget takes the viewport's width, so wrapped text and elided values
    // follow the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto* body = new QWidget;
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 28, 24, 28);
    column->setSpacing(12);

    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("aboutLogo"));
    logo->setFixedSize(90, 90);
    // The ratio is read once here, at construction.
    logo->setPixmap(roundedLogo(90, devicePixelRatioF()));
    column->addWidget(logo, 0, Qt::AlignHCenter);

    auto* name = plainLabel(QStringLiteral("Corvani OS"), QStringLiteral("headline"));
    name->setObjectName(QStringLiteral("aboutProductName"));
    column->addWidget(name, 0, Qt::AlignHCenter);
    auto* version = plainLabel(
        QStringLiteral("Version %1 (Build %2)").arg(BuildConfig::versionName()).arg(BuildConfig::versionCode()),
        QStringLiteral("muted"));
    version->setObjectName(QStringLiteral("aboutVersion"));
    column->addWidget(version, 0, Qt::AlignHCenter);

    auto* chip = plainLabel(QStringLiteral("Official Native Cross-Platform Application"), {});
    Looks::setTag(chip, Palette::ToneName::accent);
    chip->setObjectName(QStringLiteral("aboutChip"));
    column->addWidget(chip, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    m_checkButton = new BusyButton;
    m_checkButton->setObjectName(QStringLiteral("checkUpdateButton"));
    m_checkButton->setProperty("primary", true);
    m_checkButton->setCursor(Qt::PointingHandCursor);
    m_checkButton->setMinimumWidth(240);
    m_checkButton->setIconSize(QSize(20, 20));
    // The guard ignores a click while a check is running, on top of the disabled button; the
    // returned task is not kept.
    connect(m_checkButton, &QPushButton::clicked, this, [this] {
        if (!m_checking)
            _checkUpdate();
    });
    column->addWidget(m_checkButton, 0, Qt::AlignHCenter);
    // Sets the idle text and icon; without this call the button would start with neither.
    _setChecking(false);
    column->addSpacing(12);

    auto* aboutCard = new QFrame;
    aboutCard->setProperty("card", true);
    auto* aboutColumn = new QVBoxLayout(aboutCard);
    aboutColumn->setContentsMargins(18, 16, 18, 16);
    aboutColumn->setSpacing(8);
    aboutColumn->addWidget(plainLabel(QStringLiteral("About the Application"), QStringLiteral("subtitle")));
    auto* aboutText = plainLabel(
        QStringLiteral("Corvani OS is an enterprise-grade business automation ecosystem that unifies WhatsApp marketing, "
                       "Instagram DM automation, AI business agents, and multi-tenant commerce into a single streamlined "
                       "platform."),
        QStringLiteral("muted"));
    aboutText->setObjectName(QStringLiteral("aboutDescription"));
    aboutText->setWordWrap(true);
    aboutColumn->addWidget(aboutText);
    column->addWidget(aboutCard);

    auto* detailsCard = new QFrame;
    detailsCard->setObjectName(QStringLiteral("aboutDetails"));
    detailsCard->setProperty("card", true);
    auto* details = new QVBoxLayout(detailsCard);
    details->setContentsMargins(18, 6, 18, 6);
    details->setSpacing(0);
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("Platform Engine"), QStringLiteral("Qt %1 Widgets (native C++)").arg(QLatin1String(QT_VERSION_STR))},
        {QStringLiteral("Backend Server"), BuildConfig::backendOrigin()},
        {QStringLiteral("Organization"), QStringLiteral("Moltrix Group")},
        {QStringLiteral("Distribution Channel"), distributionChannel()},
        {QStringLiteral("Security"), QStringLiteral("Encrypted Bearer JWT + Request Signature")},
    };
    // A divider goes before every row but the first, so the five rows get four dividers.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            details->addWidget(Looks::divider());
        }
        details->addWidget(_buildDetailRow(rows[i].first, rows[i].second));
    }
    column->addWidget(detailsCard);
    column->addStretch(1);
}

// The value side takes the stretch and elides long text such as server origins; its accessible
// name is the row's label, passed through setCappedAccessibleName.
QWidget* AboutScreen::_buildDetailRow(const QString& label, const QString& value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(16);
    layout->addWidget(plainLabel(label, QStringLiteral("muted")));
    auto* valueLabel = new ElidedLabel(value);
    valueLabel->setObjectName(QStringLiteral("detailValue"));
    setCappedAccessibleName(valueLabel, label);
    valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    valueLabel->setProperty("role", QStringLiteral("bold"));
    layout->addWidget(valueLabel, 1);
    return row;
}

// Busy state disables the button, swaps the label and drops the icon; idle state restores the
// refresh icon in the on-accent colour.
void AboutScreen::_setChecking(bool checking)
{
    m_checking = checking;
    m_checkButton->setEnabled(!checking);
    m_checkButton->setText(checking ? QStringLiteral("Checking Network...") : QStringLiteral("Check for Updates"));
    m_checkButton->setIcon(checking ? QIcon() : Icons::icon(QStringLiteral("refresh"), Palette::onAccent, 20));
    m_checkButton->setBusy(checking);
}

// ManualUpdateCheck::run receives this widget and a callback that routes its busy flag into
// _setChecking; this coroutine ends when run's task completes.
QCoro::Task<> AboutScreen::_checkUpdate()
{
    co_await ManualUpdateCheck::run(this, [this](bool busy) { _setChecking(busy); });
}
