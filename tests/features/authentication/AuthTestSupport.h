#pragma once
// Shared by the sign-in and registration tests: a root view like the application's, the
// fixture both start from, field helpers, and a tiny server that answers every request with one
// fixed reply (for replies the devserver never gives, such as a refusal without a message).
#include "core/api/ApiClient.h"
#include "ui/navigation/Navigator.h"
#include "ui/theme/AppTheme.h"
#include "devserver/DevServer.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/KeyboardHabits.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

// The application's root without its splash screen: the app-wide style sheet and a page
// stack that starts with `first`.
class AppRoot {
public:
    explicit AppRoot(QWidget* first, QSize size = {1280, 720})
    {
        window.setObjectName(QStringLiteral("CorvaniApp"));
        window.setAttribute(Qt::WA_StyledBackground);
        qApp->setStyleSheet(AppTheme::lightTheme().styleSheet());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator;
        layout->addWidget(nav);
        Navigator::setRoot(nav);
        nav->push(first);
        window.resize(size);
        window.show();
        window.activateWindow();
        exposed = QTest::qWaitForWindowActive(&window);
    }
    ~AppRoot()
    {
        if (Navigator::root() == nav)
            Navigator::setRoot(nullptr);
    }
    QWidget window;
    Navigator* nav = nullptr;
    bool exposed = false;
};

// The in-process devserver and, for each test, a fresh root view over it.
class AuthFixture {
public:
    std::unique_ptr<DevServer> server;
    std::unique_ptr<AppRoot> root;

    void initTestCase()
    {
        TestEnv::isolateFolders();
        KeyboardHabits::install();  // as the application does
        server = std::make_unique<DevServer>();
        QVERIFY(server->listen());
    }

    // No session, the demo data without faults, delay or logged requests, and `first` as the
    // only page.
    void init(QWidget* first)
    {
        // The client's own limits: a reply a busy machine sends late still arrives. A test
        // shortens them only for a request that is never answered.
        ApiClient::setTimeoutsForTesting(20000, 60000);
        TestEnv::resetSession();
        server->resetToDemoSeed();
        server->clearFaults();
        server->setResponseDelayMs(0);
        TestEnv::pointClientAt(*server);
        server->clearRequests();
        root = std::make_unique<AppRoot>(first);
        QVERIFY(root->exposed);
    }
};

// Pictures of the root window for looking at a page by eye, wide and narrow:
// "<CORVANI_SCREENSHOT_DIR>/<name>-<width>x<height>.png".
inline void saveScreenshots(AppRoot& root, const QString& name)
{
    const QDir dir(qEnvironmentVariable("CORVANI_SCREENSHOT_DIR"));
    QVERIFY(QDir().mkpath(dir.path()));
    for (QSize size : {QSize(1280, 720), QSize(700, 720)}) {
        root.window.resize(size);
        QTRY_COMPARE(root.window.size(), size);
        QCoreApplication::processEvents();
        QVERIFY(root.window.grab().save(
            dir.filePath(QStringLiteral("%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height()))));
    }
}

inline CorvaniTextField* fieldIn(const QWidget* screen, const char* name)
{
    return screen->findChild<CorvaniTextField*>(QLatin1String(name));
}

// Replaces the field's text by typing, as a user would.
inline void typeInto(CorvaniTextField* field, const QString& text)
{
    field->controller()->clear();
    QTest::keyClicks(field->controller(), text);
}

// The message shown under a field, or empty. A field has two labels of its own: its title
// first, its message second.
inline QString shownError(const CorvaniTextField* field)
{
    const auto labels = field->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    if (labels.size() != 2)
        return QStringLiteral("<field has %1 labels>").arg(labels.size());
    return labels.last()->isVisibleTo(field) ? labels.last()->text() : QString();
}

// The text of a page's error panel, or empty while the panel is hidden.
inline QString panelText(const QWidget* screen)
{
    const QWidget* panel = screen->findChild<QWidget*>(QStringLiteral("errorPanel"));
    const QLabel* text = screen->findChild<QLabel*>(QStringLiteral("errorText"));
    if (!panel || !text)
        return QStringLiteral("<no error panel>");
    return panel->isVisibleTo(screen) ? text->text() : QString();
}

// Requests to the account endpoints; pages opened after a sign-in may call others meanwhile.
inline QList<DevServer::LoggedRequest> authRequests(const DevServer& server, const QByteArray& path = "/api/user/")
{
    QList<DevServer::LoggedRequest> found;
    for (const auto& request : server.requests())
        if (request.path.startsWith(path))
            found << request;
    return found;
}

inline Json bodyOf(const DevServer::LoggedRequest& request)
{
    return Json::parse(request.body.toStdString(), nullptr, false);
}

inline QStringList keysOf(const Json& object)
{
    QStringList keys;
    if (object.is_object())
        for (auto it = object.begin(); it != object.end(); ++it)
            keys << QString::fromStdString(it.key());
    return keys;
}

// Answers every request with `status` and `body`, then closes the connection.
class CannedServer : public QObject {
public:
    CannedServer(int status, QByteArray body) : _status(status), _body(std::move(body))
    {
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        _server.listen(QHostAddress::LocalHost);
    }
    // Aims the client at this server through the stored base-address override.
    void pointClientHere() const
    {
        TestEnv::writePreferences(QStringLiteral("{\"cv.cv_base_url\": \"http://127.0.0.1:%1\"}")
                                      .arg(_server.serverPort())
                                      .toUtf8());
    }
    int served() const { return _served; }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = _buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray& line : buffer.left(headEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < headEnd + 4 + length)
            return;
        _buffers.remove(socket);
        ++_served;
        socket->write("HTTP/1.1 " + QByteArray::number(_status) + " X\r\nContent-Type: application/json\r\n"
                      "Content-Length: " + QByteArray::number(_body.size()) + "\r\nConnection: close\r\n\r\n" + _body);
        socket->disconnectFromHost();
    }
    QTcpServer _server;
    int _status;
    QByteArray _body;
    int _served = 0;
    QHash<QTcpSocket*, QByteArray> _buffers;
};

// A CannedServer answering `reply`, with the client aimed at it; none for an empty `reply`.
inline std::unique_ptr<CannedServer> cannedServerFor(const QByteArray& reply)
{
    if (reply.isEmpty())
        return nullptr;
    auto canned = std::make_unique<CannedServer>(200, reply);
    canned->pointClientHere();
    return canned;
}
