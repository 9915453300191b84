// A service that fails every read is told on every screen: each registered page and each of its
// tabs, with every GET failing, shows a failure with "Retry", never an empty list's text or a
// value the service never sent. The empty texts and defaults are not listed here: they are
// found by walking the same pages once over the demo data and once over a service whose every
// read is an empty success; what shows only over the empty service is an empty state or a default.
#include "features/crm/CrmRecords.h"
#include "features/crm/CrmScreen.h"
#include "features/crm/ContactProfileSheet.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/NavDestinations.h"
#include "shared/controls/Spinner.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "SaveScreenshot.h"
#include "support/ScreenHarness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

Q_DECLARE_METATYPE(DevServer::Fault)

namespace {

enum class Pass { demo, emptyService, failing };

struct WalkSpec {
    Pass pass = Pass::failing;
    DevServer::Fault fault = DevServer::Fault::None;
};

QList<QWidget*> shownTops()
{
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out << w;
    return out;
}

QString plainOf(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text.simplified();
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText().simplified();
}

bool isRetry(const QAbstractButton* button)
{
    return button->objectName() == QLatin1String("retryButton") || QString(button->text()).remove(QLatin1Char('&')) == QLatin1String("Retry")
        || button->toolTip() == QLatin1String("Retry");
}

// Inside a failure's own panel or a message bar: what it says is the failure, not content. A
// prompt to choose claims nothing read either.
bool withinFailure(const QWidget* widget)
{
    if (ChoicePrompt::within(widget))
        return true;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const MessageBar*>(w))
            return true;
        if (auto* panel = qobject_cast<const StatePanel*>(w))
            if (QAbstractButton* action = panel->actionButton(); action && isRetry(action))
                return true;
    }
    return false;
}

}  // namespace

class FailuresShownTest : public QObject {
    Q_OBJECT
    ScreenHarness h;
    // Per user: the texts each pass saw anywhere.
    QHash<QByteArray, QSet<QString>> _demoTexts, _emptyTexts;
    WalkSpec _spec;
    QSet<QString> _collected;   // the reference passes' texts
    QSet<QString> _emptyOnly;   // the failing pass's forbidden texts
    QStringList _problems;
    QByteArray _email;
    QString _place;

    static bool busy()
    {
        for (QWidget* top : shownTops())
            for (Spinner* s : top->findChildren<Spinner*>())
                if (s->isVisibleTo(top))
                    return true;
        return false;
    }

    // Until the page asks nothing more and shows no spinner; false when it never settles.
    bool settle()
    {
        int quiet = 0;
        for (int round = 0; round < 1000 && quiet < 3; ++round) {
            const qsizetype asked = h.server.requests().size();
            QTest::qWait(40);
            quiet = !busy() && h.server.requests().size() == asked ? quiet + 1 : 0;
        }
        return quiet >= 3;
    }

    static QSet<QString> visibleTexts()
    {
        QSet<QString> texts;
        for (QWidget* top : shownTops()) {
            for (QLabel* label : top->findChildren<QLabel*>())
                if (label->isVisibleTo(top) && !withinFailure(label))
                    texts << plainOf(label->text());
            for (QAbstractButton* button : top->findChildren<QAbstractButton*>())
                if (button->isVisibleTo(top) && !withinFailure(button))
                    texts << QString(button->text()).remove(QLatin1Char('&')).simplified();
        }
        texts.remove(QString());
        return texts;
    }

    static bool retryShown()
    {
        for (QWidget* top : shownTops())
            for (QAbstractButton* button : top->findChildren<QAbstractButton*>())
                if (button->isVisibleTo(top) && button->isEnabled() && isRetry(button))
                    return true;
        return false;
    }

    // A read of the page's: the notification poll, which runs beside every page once the shell
    // has started it, is not one (its failure is the bell's to tell, and it comes when its timer
    // says, so counting it would make the verdict depend on the machine's speed).
    static bool pageRead(const DevServer::LoggedRequest& r)
    {
        return r.method == "GET" && r.path.startsWith("/api/") && !r.path.startsWith("/api/vendor/notifications/sync");
    }

    int apiReads() const
    {
        int reads = 0;
        for (const DevServer::LoggedRequest& r : h.server.requests())
            reads += pageRead(r);
        return reads;
    }

    QStringList readPaths(int from) const
    {
        QStringList paths;
        int seen = 0;
        for (const DevServer::LoggedRequest& r : h.server.requests())
            if (pageRead(r) && seen++ >= from)
                paths << QString::fromUtf8(r.path);
        return paths;
    }

    // What the view now showing must be: in the reference passes, its texts are kept; failing,
    // it shows no empty state, and tells the failure with Retry when it read anything: the
    // page on opening, a tab when chosen. (A tab filled by the page's first reads is held to
    // its texts.)
    void look(const QString& where, int readsBefore = 0)
    {
        const QString place = _place + where;
        if (!settle()) {
            if (_spec.pass == Pass::failing)
                _problems << place + QStringLiteral(": still loading");
            return;
        }
        const QSet<QString> texts = visibleTexts();
        if (_spec.pass != Pass::failing) {
            // A view that failed over the empty service tells that failure (and its titles), no
            // empty state.
            if (_spec.pass == Pass::demo || !retryShown())
                _collected += texts;
            return;
        }
        QStringList shown;
        for (const QString& text : texts)
            if (_emptyOnly.contains(text))
                shown << QLatin1Char('"') + text.left(80) + QLatin1Char('"');
        shown.sort();
        if (!shown.isEmpty())
            _problems << place + QStringLiteral(": shows as read ") + shown.join(QStringLiteral(", "));
        if (apiReads() > readsBefore && !retryShown())
            _problems << place + QStringLiteral(": no failure with Retry after reading ") + readPaths(readsBefore).join(QStringLiteral(", "));
        if (_spec.fault == DevServer::Fault::JsonServerError)
            saveAtBothWidths(place);
    }

    // The failure faces at both widths, for scripts/screenshots.
    void saveAtBothWidths(QString place)
    {
        if (qEnvironmentVariableIsEmpty("CORVANI_SCREENSHOT_DIR") || !h.window)
            return;
        place.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        for (int width : {1280, 700}) {
            h.resize(width, 720);
            settle();
            saveScreenshot(h.window.get(), QStringLiteral("failure_%1_%2").arg(place).arg(width));
        }
        h.resize(1280, 720);
    }

    // Every tab of every tab row and destination bar that shows, and those that show once one
    // is chosen, clicked as a user would.
    void walkTabs(const QString& where, QSet<QObject*>& walked, int depth)
    {
        if (depth > 2)
            return;
        QList<QPointer<QWidget>> rows;
        for (QWidget* top : shownTops()) {
            for (QTabBar* bar : top->findChildren<QTabBar*>())
                if (bar->isVisibleTo(top) && !walked.contains(bar))
                    rows << bar;
            for (NavDestinations* nav : top->findChildren<NavDestinations*>())
                if (nav->isVisibleTo(top) && !walked.contains(nav))
                    rows << nav;
        }
        for (const QPointer<QWidget>& row : rows)
            walked << row.data();
        for (const QPointer<QWidget>& row : rows) {
            for (int i = 0; row; ++i) {
                QString label;
                const int reads = apiReads();
                if (auto* bar = qobject_cast<QTabBar*>(row.data())) {
                    if (i >= bar->count())
                        break;
                    label = bar->tabText(i);
                    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                } else {
                    auto* nav = static_cast<NavDestinations*>(row.data());
                    if (i >= nav->count())
                        break;
                    label = nav->labels().value(i);
                    QTest::mouseClick(nav->button(i), Qt::LeftButton);
                }
                label.remove(QRegularExpression(QStringLiteral("[\\d()!]+"))).remove(QLatin1Char('&'));
                const QString here = where + QStringLiteral(" > ") + label.simplified();
                look(here, reads);
                walkTabs(here, walked, depth + 1);
            }
        }
    }

    // Opens `route` afresh, signed in as `_email`, with the pass's service, and walks it.
    void walkRoute(const QString& route)
    {
        h.init(_email.constData());
        if (_spec.pass != Pass::demo)
            h.server.injectFault(_spec.fault, {}, -1, "GET");
        _place = route;
        h.mount(Routes::create(route, h.demoArgs(route)));
        QSet<QObject*> walked;
        look({});
        walkTabs({}, walked, 0);
        h.cleanup();
    }

    // A contact's profile, opened from the demo's list, with the service failing from then on.
    void walkContactProfile()
    {
        h.init(_email.constData());
        _place = QStringLiteral("crm > a contact's profile");
        auto* crm = h.mountAs(new CrmScreen);
        if (!h.waitForFace(crm->contacts(), DataPage::Face::content)) {
            _problems << _place + QStringLiteral(": the demo's contacts did not load");
            return h.cleanup();
        }
        settle();
        if (_spec.pass != Pass::demo)
            h.server.injectFault(_spec.fault, {}, -1, "GET");
        h.server.clearRequests();
        QSignalSpy opened(crm, &CrmScreen::profileOpened);
        if (crm->contactModel()->rowCount() > 0) {
            (void)crm->_showContactDetail(0);
            if (opened.isEmpty() && !opened.wait(kLoadedStepMs))
                _problems << _place + QStringLiteral(": did not open");
            QSet<QObject*> walked{crm->tabs()};
            look({});
            walkTabs({}, walked, 0);
        }
        h.cleanup();
    }

    void walkAll()
    {
        for (const QString& route : ScreenHarness::pagesOf(_email.constData()))
            walkRoute(route);
        if (_email == ScreenHarness::kVendorEmail)
            walkContactProfile();
    }

    // The texts the demo and an empty service show for `email`, walked once per user.
    void learnEmptyTexts(const QByteArray& email)
    {
        if (_emptyTexts.contains(email))
            return;
        _email = email;
        for (Pass pass : {Pass::demo, Pass::emptyService}) {
            _spec = {pass, pass == Pass::demo ? DevServer::Fault::None : DevServer::Fault::EmptyData};
            _collected.clear();
            walkAll();
            (pass == Pass::demo ? _demoTexts : _emptyTexts)[email] = _collected;
        }
    }

private slots:
    void initTestCase() { h.initTestCaseWithPages(); }
    void cleanup()
    {
        h.cleanup();
        h.server.clearFaults();
    }

    void everyReadFailingIsToldWithRetry_data()
    {
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<DevServer::Fault>("fault");
        const QList<QPair<const char*, DevServer::Fault>> kinds{
            {"HTTP 500 with a message", DevServer::Fault::JsonServerError},
            {"over 16 MB", DevServer::Fault::OverBound},
            {"body cut off", DevServer::Fault::CutBody},
            {"broken JSON", DevServer::Fault::BrokenJson},
            {"1,000,000-deep nesting", DevServer::Fault::MillionDeep},
        };
        for (const char* email : {ScreenHarness::kVendorEmail, ScreenHarness::kAdminEmail})
            for (const auto& [name, fault] : kinds)
                QTest::addRow("%s, %s", email, name) << QByteArray(email) << fault;
    }
    void everyReadFailingIsToldWithRetry()
    {
        QFETCH(QByteArray, email);
        QFETCH(DevServer::Fault, fault);
        learnEmptyTexts(email);
        _emptyOnly = _emptyTexts.value(email) - _demoTexts.value(email);
        // The reference passes saw pages; an empty set would make the check below vacuous.
        QVERIFY(!_demoTexts.value(email).isEmpty());
        _email = email;
        _spec = {Pass::failing, fault};
        _problems.clear();
        walkAll();
        for (const QString& problem : std::as_const(_problems))
            qWarning("%s", qPrintable(problem));
        QVERIFY2(_problems.isEmpty(), qPrintable(QStringLiteral("%1 places above").arg(_problems.size())));
    }
};

QTEST_MAIN(FailuresShownTest)
#include "tst_failuresshown.moc"
