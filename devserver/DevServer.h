#pragma once
// The local stand-in of the Corvani service: a small HTTP/1.1 server on 127.0.0.1 that checks
// the request markers and the V2 request signature the way the real service does, keeps its
// data in memory (loaded from a JSON seed), logs every request and can misbehave on demand.
// Tests run it in-process; the `devserver` program runs it for demos.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

using Json = nlohmann::ordered_json;

class QTcpServer;
class QTcpSocket;

class DevServer : public QObject {
    Q_OBJECT

public:
    // One request as it arrived, for tests to inspect.
    struct LoggedRequest {
        QByteArray method;
        QByteArray path; // as received, still percent-encoded, without the query
        QByteArray rawQuery; // as received, without the "?"
        QList<QPair<QByteArray, QByteArray>> headers; // as received: original case and order
        QByteArray body;
        bool hadBearer = false; // an "Authorization: Bearer ..." header was sent
        bool signatureValid = false; // "X-Corvani-Signature-V2" was present and matched
        // Value of the first header of that name (case-insensitive), or empty.
        QByteArray header(const QByteArray& nameCaseInsensitive) const;
    };

    enum class Fault {
        None,
        Stall, // accept the request and never answer; the client must give up
        HtmlOk, // 200 text/html page
        HtmlServerError, // 500 text/html page
        HtmlUnauthorized, // 401 text/html page
        JsonList, // 200 application/json [1,2]
        JsonListUnauthorized, // 401 application/json list
        JsonServerError, // 500 {"reaction":2,"message":"Server Error"}
        Unauthorized, // 401 {"reaction":2,"message":"Unauthenticated."}
        ReactionNine, // 200 {"reaction":9,"message":"Session expired"}
        NoContent, // 204 without body
        RefreshedTokenHeader, // the normal reply plus "X-Refreshed-Token: <new token>"
        RefreshedTokenBody, // the normal reply plus "additional":{"token_refreshed":"<new token>"}
        DeepJson, // 200 {"reaction":1,...,"data": 20,000 nested lists} (about 40 KB)
        HugeBody, // 200 JSON reply of 50 MB
        LongMessage, // 200 {"reaction":2,"message": 2 MB of text}
        OverBound, // 200 JSON reply of 17 MB, just over what the client reads
        CutBody, // 200 JSON whose body stops half way and the connection closes
        BrokenJson, // 200 application/json that is no JSON
        MillionDeep, // 200 {"reaction":1,...,"data": 1,000,000 nested lists} (about 2 MB)
        EmptyData, // 200 {"reaction":1,"message":"","data":[]}: a success with nothing in it
    };

    // The fault named as on the devserver's command line ("deep-json", "huge-body", ...).
    static std::optional<Fault> faultNamed(const QString& name);

    // What a route handler gets.
    struct Request {
        struct File {
            QString name; // form field name
            QString fileName;
            QString contentType;
            QByteArray bytes;
        };
        QByteArray method; // upper case
        QByteArray path; // percent-decoded path without the query
        QMap<QString, QString> query; // decoded ("+" and %20 are spaces); a repeated key keeps its last value
        Json body; // the parsed JSON body, or null
        QList<QPair<QByteArray, QByteArray>> headers;
        QMap<QString, QString> formFields; // multipart form fields
        QList<File> files; // multipart file parts
        std::optional<Json> sessionUser; // public record of the signed-in user when a live bearer was sent
        QString token; // the bearer token as sent, or empty
        QStringList pathArgs; // the segments captured by <...> in the route pattern, in order

        QByteArray header(const QByteArray& nameCaseInsensitive) const;
        // A body key as text (texts as they are, numbers and booleans in text form), else the
        // multipart field of that name, else `fallback`.
        QString text(const char* key, const QString& fallback = {}) const;
        // True when the body has the key with a non-null value or a form field of that name exists.
        bool has(const char* key) const;
    };

    struct Reply {
        int status = 200;
        Json body; // sent as application/json unless rawBody or contentType is set
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray rawBody;
        QByteArray contentType;
        // Sends only this many bytes of the body (its full length announced), then closes.
        qsizetype cutAfter = -1;

        // {"reaction":1,"message":message,"data":data}
        static Reply ok(Json data = nullptr, QString message = {});
        // {"reaction":reaction,"message":message}
        static Reply fail(QString message, int status = 200, int reaction = 2);
        // Any JSON value with any status.
        static Reply json(int status, Json body);
        // Bytes as they are (downloads, HTML pages).
        static Reply bytes(QByteArray body, QByteArray contentType, int status = 200);
    };

    using Handler = std::function<Reply(const Request&)>;

    explicit DevServer(QObject* parent = nullptr);
    ~DevServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString origin() const; // "http://127.0.0.1:<port>"

    // Replaces the data store with a JSON seed file (the built-in demo seed is loaded by the
    // constructor). Ends every session. False, and nothing changed, when the file is unreadable.
    bool loadSeed(const QString& path);
    // Back to the built-in demo seed; ends every session.
    void resetToDemoSeed();

    void setRequestMarker(const QString& marker);
    QString requestMarker() const;

    // Registers a handler. `pattern` is a path whose segments may be "<name>" captures, e.g.
    // "/api/vendor/crm/contact/<uid>". A pattern with more literal segments wins over one with
    // captures; among equals the first registered wins. Registering the same method and pattern
    // again replaces the handler. `needsSession` answers 401 unless a live bearer token was sent.
    void route(QByteArray method, QString pattern, bool needsSession, Handler handler);

    // The in-memory store loaded from the seed; tests may read and change it freely.
    Json& data();
    const Json& data() const;

    // The workspace store: each vendor workspace's records by collection, kept in
    // data()["workspaces"]["<vendor id>"]["<collection>"] as an array of objects. What a route
    // creates, edits or deletes there is what the next read returns. In the seed, a text of the
    // form "@now", "@now-30m", "@now-2d+3h" (units s, m, h, d) anywhere in a record becomes an
    // ISO-8601 UTC time relative to the moment the seed was loaded, so windows and "minutes
    // ago" stay true whenever the server runs. "@today+1h" in a workspace is the same while it
    // is still today in the workspace's zone, and a time later today in the evening.
    Json& workspace(qint64 vendorId);
    Json& collection(qint64 vendorId, const std::string& name);
    // The signed-in caller's workspace (vendor 0 when the caller has none).
    Json& collection(const Request& req, const std::string& name);
    static qint64 vendorOf(const Request& req);
    // The record whose `key` equals `value` (text or number compared as text), or nullptr.
    static Json* findRecord(Json& collection, const char* key, const QString& value);
    // One more than the largest integer "id" in the collection (1 when empty).
    static qint64 nextId(const Json& collection);
    // A fresh identifier "<prefix>_<10 hex digits>".
    static QString newUid(const QString& prefix);
    // "2026-01-31T09:15:00.000000Z", the service's time format.
    static std::string isoTime(const QDateTime& utc);
    // The moment the seed was loaded: the "now" of relative seed times and generated records.
    // `ahead` seconds after `now` while that is still today in `zone`; else a time between now
    // and the day's end, later for a larger `ahead`. A task the demo has due later today is
    // then due today at any hour, not only before the evening.
    static QDateTime laterToday(const QDateTime& now, qint64 ahead, const QTimeZone& zone);
    QDateTime seedTime() const;

    // Bulk mode: each area registers a filler that adds N generated records of its lists to a
    // workspace, for benchmarks and for trying a big workspace by hand (`devserver --rows N`).
    using BulkFiller = std::function<void(DevServer& server, qint64 vendorId, int rows)>;
    void registerBulkFiller(const QString& area, BulkFiller filler);
    QStringList bulkAreas() const;
    // Fills one area (or every area when `area` is empty); false for an unknown area.
    bool fillBulk(int rows, const QString& area = {}, qint64 vendorId = 1);

    // Sessions. A token is live until it is revoked, logged out or the seed is reloaded; one
    // whose vendor was suspended ends at its next request, and every later request of it gets
    // the same refusal (requests that left together all say why).
    QString issueToken(const QString& email); // signs a seeded user in; empty when unknown
    QString issueTokenForUser(qint64 userId);
    bool isLiveSession(const QString& token) const;
    void revokeSession(const QString& token);
    void revokeAllSessions();
    // The stored user record (password data included) or nullptr.
    Json* findUserByLogin(const QString& emailUsernameOrPhone);
    Json* findUserById(qint64 id);
    // The user record as the service hands it out ("auth_info"): no password data, the vendor
    // record attached under "vendor".
    Json publicUser(const Json& user) const;
    // Salted SHA-256 password record {"salt":..., "sha256":...} and its check.
    static Json hashPassword(const QString& password);
    static bool checkPassword(const Json& user, const QString& password);

    // Releases, per platform ("windows" unless the record names another).
    void publishRelease(const Json& release);
    Json& release(const QString& platform = QStringLiteral("windows"));
    // Bytes served at "/download/app/<name>".
    void setDownloadFile(const QString& name, const QByteArray& bytes);
    std::optional<QByteArray> downloadFile(const QString& name) const;

    // Request log.
    QList<LoggedRequest> requests() const;
    void clearRequests();
    std::optional<LoggedRequest> lastRequest(const QByteArray& pathPrefix = {}) const;

    // Fault injection: the next `times` requests whose path starts with `pathPrefix` (every
    // path when empty) get the fault; -1 means until cleared. Faults are matched in the order
    // they were injected. A `method` ("GET") limits the fault to requests of that method.
    void injectFault(Fault fault, const QByteArray& pathPrefix = {}, int times = 1, const QByteArray& method = {});
    void clearFaults();
    // Every answer is held back this long (0 = none).
    void setResponseDelayMs(int ms);
    // Answers to paths that start with `pathPrefix` are held back this long (0 removes it);
    // the longest matching prefix wins over the global delay. Lets a test make an earlier
    // request answer after a later one.
    void setPathDelayMs(const QByteArray& pathPrefix, int ms);
    // Answers to paths that start with `pathPrefix` wait until a test releases them, so a test
    // decides which of two overlapping requests answers first. clearFaults() stops holding and
    // sends whatever is still held.
    void holdReplies(const QByteArray& pathPrefix);
    int heldCount() const;
    // Sends the held answer at `index` (arrival order among those still held); false if none.
    bool releaseHeld(int index = 0);

signals:
    // Emitted after a request has been logged, before it is answered.
    void requestReceived();

private:
    struct Route;
    struct Connection;
    struct PendingFault {
        Fault fault;
        QByteArray prefix;
        int remaining;
        QByteArray method;  // empty: any
    };
    struct Parsed;

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void processBuffer(QTcpSocket* socket);
    void handle(QTcpSocket* socket, Parsed&& parsed);
    Reply dispatch(Request& request, const QByteArray& rawPath, bool hasLiveSession);
    void send(QTcpSocket* socket, const Reply& reply, bool keepAlive);
    Fault takeFault(const QByteArray& method, const QByteArray& path);
    static Reply faultReply(Fault fault);

    QTcpServer* _server = nullptr;
    QHash<QTcpSocket*, std::shared_ptr<Connection>> _connections;
    QList<std::shared_ptr<Route>> _routes;
    Json _data;
    QHash<QString, qint64> _sessions; // token -> user id
    QHash<QString, QString> _endedSessions; // token -> the refusal that ended it
    QString _marker;
    QList<LoggedRequest> _log;
    QList<PendingFault> _faults;
    int _delayMs = 0;
    QList<QPair<QByteArray, int>> _pathDelays;
    struct HeldReply;
    QList<QByteArray> _holdPrefixes;
    QList<std::shared_ptr<HeldReply>> _held;
    QList<QPair<QString, BulkFiller>> _bulkFillers;
    QDateTime _seedTime;
    QHash<QString, QByteArray> _downloads;
};
