/*
 * Base for screen tests. initTestCase isolates folders, applies the light theme's style sheet,
 * switches the clipboard to memory, starts the dev server and installs one application-wide
 * OpeningWatch. init resets the session and the server and logs in as the given email. mount
 * places a page under a Navigator in a fresh window, and the helpers click, type, and wait for
 * requests, dialogs, sheets and bars. cleanup closes what is open, tears the window down and fails
 * the test when a dialog or sheet opened with focus on a control that acts on press.
 */
#include "support/ScreenHarness.h"

#include "core/auth/TokenManager.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/Pages.h"
#include "shared/controls/FocusOrigin.h"
#include "shared/controls/MessageBar.h"
#include "shared/dialogs/Sheets.h"
#include "shared/platform/Clipboard.h"
#include "support/TestEnv.h"
#include "ui/theme/AppTheme.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTextEdit>
#include <QVBoxLayout>

// Checks each dialog and sheet once its opening is done (the event loop's next turn): the
// window system's activation, the kit's redirect and the dialog's own choice have all acted.
class OpeningWatch : public QObject {
public:
    // Holds one line per offending opening, kept until cleanup reads and clears it.
    QStringList found;

    // Never consumes the event; it reacts only to a Show of a top-level QDialog or a BottomSheet.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const bool dialog = widget->isWindow() && qobject_cast<QDialog*>(widget);
        if (!dialog && !qobject_cast<BottomSheet*>(widget))
            return false;
        // The check runs on the event loop's next turn, after focus has been placed. The QPointer
        // becomes null if the widget is deleted first, and check then returns.
        QTimer::singleShot(0, this, [this, opened = QPointer<QWidget>(widget)] { check(opened); });
        return false;
    }

private:
    // A control whose press acts at once: one that changes a record, and any other button but
    // one that closes without acting (Cancel, Close) and a question's answer that Return gives
    // anyway (the dialog's default button, which the user's own act asked for).
    static bool actsOnPress(QWidget* opened, QWidget* focus)
    {
        // Checked in this order. A state-changing control always counts and a non-button never
        // does. The default push button of a QDialog is exempt. A button in a QDialogButtonBox
        // counts unless its role is RejectRole. Any other button counts unless its object name
        // contains "cancel" or "close" in any case, so "cancelButton" passes and "deleteButton" is
        // flagged. A default button inside a BottomSheet is not exempt.
        if (FocusOrigin::changesState(focus))
            return true;
        auto* button = qobject_cast<QAbstractButton*>(focus);
        if (!button)
            return false;
        if (auto* push = qobject_cast<QPushButton*>(button); push && push->isDefault() && qobject_cast<QDialog*>(opened))
            return false;
        if (auto* box = qobject_cast<QDialogButtonBox*>(button->parentWidget()))
            return box->buttonRole(button) != QDialogButtonBox::RejectRole;
        static const QRegularExpression closing(QStringLiteral("cancel|close"), QRegularExpression::CaseInsensitiveOption);
        return !closing.match(button->objectName()).hasMatch();
    }

    void check(QWidget* opened)
    {
        QWidget* focus = QApplication::focusWidget();
        // Nothing is reported when the window has closed, nothing has focus, or the focus lies
        // outside the opened window.
        if (!opened || !opened->isVisible() || !focus || !opened->isAncestorOf(focus))
            return;
        if (FocusOrigin::chosenByUser(focus) || !actsOnPress(opened, focus))
            return;
        // The focused control is named by its object name, or by a button's text when it has none.
        // The window is named by its title, or by its object name when the title is empty.
        QString what = focus->objectName();
        if (auto* button = qobject_cast<QAbstractButton*>(focus); button && what.isEmpty())
            what = button->text();
        found << QStringLiteral("%1 \"%2\" opened with the focus on %3 (%4)")
                     .arg(QString::fromLatin1(opened->metaObject()->className()), opened->windowTitle().isEmpty()
                                                                                    ? opened->objectName()
                                                                                    : opened->windowTitle(),
                          what, QString::fromLatin1(focus->metaObject()->className()));
    }
};

QStringList ScreenHarness::openedOnAChange() const { return _openingWatch ? _openingWatch->found : QStringList(); }

void ScreenHarness::initTestCase()
{
    // The guard installs the filter only once, even when initTestCase runs again as
    // initTestCaseWithPages makes it do. Its parent is qApp, so it lives as long as the
    // application.
    if (!_openingWatch) {
        _openingWatch = new OpeningWatch;
        _openingWatch->setParent(qApp);
        qApp->installEventFilter(_openingWatch);
    }
    TestEnv::isolateFolders();
    qApp->setStyleSheet(AppTheme::lightTheme().styleSheet());
    Clipboard::useInMemoryForTests(true);
    QVERIFY(server.listen());
}

void ScreenHarness::initTestCaseWithPages()
{
    initTestCase();
    registerAllPages();
}

void ScreenHarness::init(const char* email)
{
    // Order matters: the session is cleared and the server reseeded before the client is pointed
    // at it and the token is saved. Requests are cleared last, so the setup's own traffic never
    // shows in a test's request checks.
    TestEnv::resetSession();
    server.resetToDemoSeed();
    server.clearFaults();
    server.setResponseDelayMs(0);
    TestEnv::pointClientAt(server);
    token = server.issueToken(QString::fromLatin1(email));
    QVERIFY2(!token.isEmpty(), email);
    Json* user = server.findUserByLogin(QString::fromLatin1(email));
    QVERIFY(user);
    TokenManager::saveSession(token, server.publicUser(*user)).waitForFinished();
    QVERIFY(TokenManager::isAuthenticated());
    server.clearRequests();
}

void ScreenHarness::cleanup()
{
    // This must run before the dialogs are closed, because a check queued by the last opening
    // returns early once its window is hidden.
    QCoreApplication::processEvents();  // a check queued by the last opening
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            d->done(QDialog::Rejected);
    // The navigator root is cleared before the window that holds the navigator is destroyed.
    Navigator::setRoot(nullptr);
    window.reset();
    navigator = nullptr;
    // The list is copied and cleared before the verdict, so a failure here does not carry into the
    // next test.
    const QStringList found = openedOnAChange();
    if (_openingWatch)
        _openingWatch->found.clear();
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void ScreenHarness::cleanup(void (*restore)(DevServer&))
{
    cleanup();
    // After the plain cleanup and the caller's restore of the server, the formatter goes back to
    // the live clock and the Asia/Kolkata workspace zone.
    restore(server);
    CorvaniTimezoneFormatter::setNowForTesting(std::nullopt);
    CorvaniTimezoneFormatter::setWorkspaceTimezone(QStringLiteral("Asia/Kolkata"));
}

void ScreenHarness::replyWith(const QByteArray& method, const QString& path, const DevServer::Reply& reply)
{
    // The reply is captured by value, so every request on this method and path gets the same reply
    // while the route stands.
    server.route(method, path, true, [reply](const DevServer::Request&) { return reply; });
}

QWidget* ScreenHarness::mount(QWidget* page, int width, int height)
{
    window = std::make_unique<QWidget>();
    // A named root with WA_StyledBackground lets style sheet rules for that name paint its
    // background.
    window->setObjectName(QStringLiteral("CorvaniApp"));
    window->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    navigator = new Navigator;
    layout->addWidget(navigator);
    Navigator::setRoot(navigator);
    // The window is sized before the page is pushed, so the page first lays out at the requested
    // size. A window that is never exposed only produces a warning.
    window->resize(width, height);
    navigator->push(page);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("the test window was not exposed");
    return page;
}

QWidget* ScreenHarness::mountRoute(const QString& route, const Routes::Args& args, int width, int height)
{
    return mount(Routes::create(route, args), width, height);
}

QStringList ScreenHarness::pagesOf(const char* email)
{
    namespace n = Routes::name;
    static const QStringList skipped{n::splash, n::login, n::registerVendor, n::forgotPassword, n::mandatoryUpdate};
    static const QStringList shared{n::settings, n::about, n::notifications};
    // For example, the admin email gets every "admin/" route plus settings, about and
    // notifications, while any other email gets every route outside "admin/". The skipped routes
    // are left out for both.
    const bool admin = QByteArray(email) == kAdminEmail;
    QStringList pages;
    for (const QString& route : Routes::registered()) {
        const bool console = route.startsWith(QLatin1String("admin/"));
        if (!skipped.contains(route) && (admin ? console || shared.contains(route) : !console))
            pages << route;
    }
    return pages;
}

Routes::Args ScreenHarness::demoArgs(const QString& route)
{
    if (route == Routes::name::leadDetail) {
        // Arguments come from the first record of collection 1, and a record without a uid gives
        // an empty string. An empty collection, or any other route, gives no arguments.
        const Json& leads = server.collection(1, "leads");
        if (!leads.empty())
            return {{QStringLiteral("leadUid"), QString::fromStdString(leads[0].value("uid", std::string()))}};
    }
    if (route == Routes::name::whatsAppChat) {
        const Json& contacts = server.collection(1, "contacts");
        if (!contacts.empty())
            return Routes::whatsAppChatArgs(QString::fromStdString(contacts[0].value("uid", std::string())),
                                            QString::fromStdString(contacts[0].value("name", std::string())),
                                            QString::fromStdString(contacts[0].value("phone_number", std::string())), true);
    }
    return {};
}

void ScreenHarness::resize(int width, int height)
{
    if (window) {
        window->resize(width, height);
        // Events are processed so the layouts follow the new size before the caller measures.
        QCoreApplication::processEvents();
    }
}

QList<QWidget*> ScreenHarness::tops() const
{
    QList<QWidget*> out;
    if (window)
        out << window.get();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window.get() && w->isVisible())
            out << w;
    return out;
}

bool ScreenHarness::click(const QString& objectName)
{
    auto* button = find<QAbstractButton>(objectName);
    if (!button) {
        qWarning("no visible button named %s", qPrintable(objectName));
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

bool ScreenHarness::type(const QString& objectName, const QString& text, bool clearFirst)
{
    QWidget* field = find(objectName);
    if (!field) {
        qWarning("no visible field named %s", qPrintable(objectName));
        return false;
    }
    // A composite field takes its first editor.
    if (!qobject_cast<QLineEdit*>(field) && !qobject_cast<QTextEdit*>(field) && !qobject_cast<QPlainTextEdit*>(field))
        if (auto* inner = field->findChild<QLineEdit*>())
            field = inner;
    field->setFocus();
    if (clearFirst) {
        if (auto* line = qobject_cast<QLineEdit*>(field))
            line->clear();
        else if (auto* edit = qobject_cast<QPlainTextEdit*>(field))
            edit->clear();
        else if (auto* rich = qobject_cast<QTextEdit*>(field))
            rich->clear();
    }
    QTest::keyClicks(field, text);
    return true;
}

bool ScreenHarness::key(const QString& objectName, Qt::Key keyCode, Qt::KeyboardModifiers modifiers)
{
    // An empty name sends the key to whatever has focus. Returns false when there is neither a
    // named widget nor a focused one.
    QWidget* target = objectName.isEmpty() ? QApplication::focusWidget() : find(objectName);
    if (!target)
        return false;
    QTest::keyClick(target, keyCode, modifiers);
    return true;
}

namespace {
bool matches(const DevServer::LoggedRequest& r, const QByteArray& method, const QByteArray& prefix)
{
    // An empty method matches any method, and the path matches by prefix.
    return (method.isEmpty() || r.method == method) && r.path.startsWith(prefix);
}
}  // namespace

std::optional<DevServer::LoggedRequest> ScreenHarness::waitForRequest(const QByteArray& method,
                                                                      const QByteArray& pathPrefix,
                                                                      int timeoutMs) const
{
    std::optional<DevServer::LoggedRequest> found;
    (void)QTest::qWaitFor(
        [&] {
            for (const auto& r : server.requests())
                if (matches(r, method, pathPrefix)) {
                    found = r;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

int ScreenHarness::countRequests(const QByteArray& method, const QByteArray& pathPrefix) const
{
    int n = 0;
    for (const auto& r : server.requests())
        n += matches(r, method, pathPrefix) ? 1 : 0;
    return n;
}

Json ScreenHarness::bodyOf(const DevServer::LoggedRequest& request)
{
    return Json::parse(request.body.toStdString(), nullptr, false);
}

bool ScreenHarness::waitForFace(DataPage* page, DataPage::Face face, int timeoutMs) const
{
    // The guard makes a page deleted during the wait count as not reaching the face, instead of
    // being read after deletion.
    QPointer<DataPage> guard(page);
    return QTest::qWaitFor([&] { return guard && guard->face() == face; }, timeoutMs);
}

MessageBar* ScreenHarness::bar(int timeoutMs) const
{
    return firstOnTop<MessageBar>(&MessageBar::current, timeoutMs);
}

QString ScreenHarness::barText(int timeoutMs) const
{
    MessageBar* b = bar(timeoutMs);
    // Returns empty text when no bar appears within the timeout.
    return b ? b->text() : QString();
}

QDialog* ScreenHarness::dialog(int timeoutMs) const
{
    QDialog* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            // Each poll keeps the last visible dialog in topLevelWidgets order; the result is null
            // after the timeout.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                    found = d;
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

BottomSheet* ScreenHarness::sheet(int timeoutMs) const
{
    return firstOnTop<BottomSheet>(&BottomSheet::current, timeoutMs);
}
