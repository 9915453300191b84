#include "main.h"

#include "core/api/ApiClient.h"
#include "ui/navigation/Navigator.h"
#include "ui/theme/AppTheme.h"
#include "features/Pages.h"
#include "ui/navigation/Routes.h"
#include "shared/controls/KeyboardHabits.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

// Whether a selector may match a widget of the splash: its types, object names and properties
// are all among the splash's (a type selector also matches subclasses, hence QFrame for QLabel).
bool mainSelectsSplashOnly(QStringView selector)
{
    // Views and plain arrays: this runs over every selector of the theme before the first frame.
    using namespace Qt::StringLiterals;
    static constexpr QLatin1StringView kinds[] = {"QWidget"_L1,   "QFrame"_L1,  "QLabel"_L1,  "QStackedWidget"_L1,
                                                  "Navigator"_L1, "SplashScreen"_L1, "Spinner"_L1, "CorvaniApp"_L1};
    static constexpr QLatin1StringView names[] = {"CorvaniApp"_L1, "SplashScreen"_L1, "splashLogo"_L1};
    static constexpr QLatin1StringView properties[] = {"page"_L1, "backdrop"_L1, "role"_L1, "tone"_L1};
    const auto among = [](const auto& list, QStringView word) {
        return std::find(std::begin(list), std::end(list), word) != std::end(list);
    };
    const auto word = [&](qsizetype& i) {
        const qsizetype start = i;
        while (i < selector.size() && (selector[i].isLetterOrNumber() || selector[i] == u'_' || selector[i] == u'-'))
            ++i;
        return selector.mid(start, i - start);
    };
    bool compoundStart = true;
    for (qsizetype i = 0; i < selector.size();) {
        const QChar c = selector[i];
        if (c.isSpace() || c == u'>' || c == u'+' || c == u'~') {
            compoundStart = true;
            ++i;
            continue;
        }
        if (c == u'[') {
            ++i;
            while (i < selector.size() && selector[i].isSpace())
                ++i;
            if (!among(properties, word(i)))
                return false;
            while (i < selector.size() && selector[i] != u']')  // the value may hold anything
                ++i;
            ++i;
        } else if (c == u'#') {
            ++i;
            if (!among(names, word(i)))
                return false;
        } else if (c == u':' || c == u'.') {
            ++i;
            (void)word(i);
        } else if (c == u'*') {
            ++i;
        } else if (compoundStart && c.isLetter()) {
            if (!among(kinds, word(i)))
                return false;
        } else {
            ++i;
        }
        compoundStart = false;
    }
    return true;
}

// The rules of `sheet` that may style the splash: the first frame needs no more, and parsing
// the whole theme before it cost the start as much as building the splash.
QString mainSplashRules(const QString& sheet)
{
    QString rules;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = sheet.indexOf(QLatin1Char('{'), from);
        const qsizetype close = open < 0 ? -1 : sheet.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            break;
        const auto selectors = QStringView(sheet).mid(from, open - from).split(u',');
        if (std::any_of(selectors.begin(), selectors.end(), [](QStringView s) { return mainSelectsSplashOnly(s.trimmed()); }))
            rules += QStringView(sheet).mid(from, close + 1 - from);
        from = close + 1;
    }
    return rules;
}

}  // namespace

CorvaniApp::CorvaniApp(QWidget* parent) : QWidget(parent), m_navigator(new Navigator)
{
    setObjectName(QStringLiteral("CorvaniApp"));
    setWindowTitle(QStringLiteral("Corvani OS"));
    setAttribute(Qt::WA_StyledBackground);
    // The light theme is the only one ever selected. The splash is painted under its own rules
    // of it; the whole theme comes with the first page after the splash.
    QString wholeTheme;
    if (qApp) {
        wholeTheme = AppTheme::lightTheme().styleSheet();
        qApp->setStyleSheet(mainSplashRules(wholeTheme));
    }
    KeyboardHabits::install();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    Navigator::setRoot(m_navigator);
    registerAllPages();
    m_navigator->push(Routes::create(Routes::name::splash));
    if (!wholeTheme.isNull()) {
        auto* once = new QObject(this);
        connect(m_navigator, &Navigator::pageChanged, once, [once, wholeTheme] {
            if (qApp && qApp->styleSheet() != wholeTheme)  // a replace may signal twice
                qApp->setStyleSheet(wholeTheme);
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
