#include "main.h"

#include "core/api/ApiClient.h"
#include "ui/navigation/Navigator.h"
#include "ui/theme/AppTheme.h"
#include "features/Pages.h"
#include "ui/navigation/Routes.h"
#include "shared/controls/KeyboardHabits.h"
#include "shared/controls/TextInput.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

CorvaniApp::CorvaniApp(QWidget* parent) : QWidget(parent), m_navigator(new Navigator)
{
    setObjectName(QStringLiteral("CorvaniApp"));
    setWindowTitle(QStringLiteral("Corvani OS"));
    setAttribute(Qt::WA_StyledBackground);
    // The light theme is the only one ever selected. The splash is painted under its own few
    // rules; the whole theme is built and applied with the first page after the splash.
    if (qApp)
        qApp->setStyleSheet(AppTheme::lightTheme().splashStyleSheet());
    KeyboardHabits::install();
    TextInput::install();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    Navigator::setRoot(m_navigator);
    registerAllPages();
    m_navigator->push(Routes::create(Routes::name::splash));
    if (qApp) {
        auto* once = new QObject(this);
        // A replace may signal twice before `once` goes.
        connect(m_navigator, &Navigator::pageChanged, once, [once, applied = false]() mutable {
            if (std::exchange(applied, true))
                return;
            qApp->setStyleSheet(AppTheme::lightTheme().styleSheet());
            once->deleteLater();
        });
    }
}

CorvaniApp::~CorvaniApp()
{
    if (Navigator::root() == m_navigator)
        Navigator::setRoot(nullptr);
}

// The entry the runtime calls once it has loaded the library. The arguments are not used.
extern "C" Q_DECL_EXPORT QWidget* corvani_app_entry(const QList<QByteArray>* arguments)
{
    Q_UNUSED(arguments);
    return new CorvaniApp;
}
