#include "main.h"

#include "core/api/ApiClient.h"
#include "ui/navigation/Navigator.h"
#include "ui/theme/AppTheme.h"
#include "features/Pages.h"
#include "ui/navigation/Routes.h"
#include "shared/controls/KeyboardHabits.h"

#include <QApplication>
#include <QVBoxLayout>

CorvaniApp::CorvaniApp(QWidget* parent) : QWidget(parent), m_navigator(new Navigator)
{
    setObjectName(QStringLiteral("CorvaniApp"));
    setWindowTitle(QStringLiteral("Corvani OS"));
    setAttribute(Qt::WA_StyledBackground);
    // The light theme is the only one ever selected.
    if (qApp)
        qApp->setStyleSheet(AppTheme::lightTheme().styleSheet());
    KeyboardHabits::install();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    Navigator::setRoot(m_navigator);
    registerAllPages();
    m_navigator->push(Routes::create(Routes::name::splash));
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
