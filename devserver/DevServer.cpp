/*
 * Runs an HTTP/1.1 server on the loopback address for tests and development, answering from an
 * in-memory JSON store loaded from a bundled demo seed. Bytes collect per socket in a Connection
 * buffer, and processBuffer takes one complete request at a time and marks the connection busy.
 * handle logs it, applies holds, delays and injected faults, checks the marker headers, request
 * signature and session, and calls dispatch, which runs the most specific matching route. send
 * writes the Reply, then either closes the connection or frees it and queues processing of
 * requests already buffered. Loading a seed clears all sessions.
 */
#include "DevServer.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include "HttpWire.h"
#include "RequestSignature.h"
#include "Routes.h"

#ifndef DEVSERVER_DEFAULT_MARKER
// The value that both marker headers must equal on every /api/ request; a build may define its
// own, and setRequestMarker replaces it at run time.
#define DEVSERVER_DEFAULT_MARKER "cv-desktop-7f3a9c21"
#endif

// Q_INIT_RESOURCE cannot be used inside a namespace, so the call sits in this file-scope function;
// it registers the compiled-in seed files read through the ":/devserver/seed" paths.
static void initSeedResource()
{
    Q_INIT_RESOURCE(devserver_seed);
}

namespace {

const char* const kDemoSeed = ":/devserver/seed/demo.json";

// Gives nullopt when the file cannot be opened, when parsing fails (the parse is told not to throw
// and returns a discarded value instead) or when the top level is not an object, so callers only
// ever see a JSON object.
std::optional<Json> readJsonFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Json parsed = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

// The service keeps a text holding half a surrogate pair (`\ud800`) as it was sent and writes it
// back as the same escape; the JSON library refuses such a text. So on the way in each half
// becomes a stand-in character of the top of plane 16 (U+10F800 + its offset from U+D800),
// and on the way out each stand-in is written as its escape again. No client text uses those.
constexpr char32_t kStandInBase = 0x10F800;

// Reads exactly four hex digits from p and gives their value, or -1 at the first other byte. The
// lookup text holds the lower-case digits followed by the upper-case ones, so an index modulo 16
// is the digit's value: 'B' is found at 27, and 27 % 16 = 11. The caller must make sure four bytes
// follow p.
int hex4(const char* p)
{
    int code = 0;
    for (int i = 0; i < 4; ++i) {
        const qsizetype digit = QByteArrayView("0123456789abcdef0123456789ABCDEF").indexOf(p[i]);
        if (digit < 0)
            return -1;
        code = code * 16 + int(digit % 16);
    }
    return code;
}

QByteArray withStandIns(const QByteArray& body)
{
    if (!body.contains("\\u"))
        return body;
    QByteArray out;
    out.reserve(body.size());
    const char* p = body.constData();
    const char* end = p + body.size();
    const auto halfAt = [end](const char* at) {
        if (end - at < 6 || at[0] != '\\' || at[1] != 'u')
            return -1;
        const int code = hex4(at + 2);
        return code >= 0xD800 && code <= 0xDFFF ? code : -1;
    };
    while (p != end) {
        // Ordinary bytes are copied as they are, and so is a backslash that is the body's last
        // byte.
        if (*p != '\\' || end - p < 2) {
            out += *p++;
            continue;
        }
        const int code = halfAt(p);
        if (code < 0) {
            out.append(p, 2);  // any other escape, a whole one's first two bytes
            p += 2;
            continue;
        }
        const int next = halfAt(p + 6);
        if (code < 0xDC00 && next >= 0xDC00) {
            out.append(p, 12);  // a whole pair
            p += 12;
            continue;
        }
        // The offset from D800 keeps the half's exact value, so withoutStandIns can write back the
        // same escape.
        const char32_t standIn = kStandInBase + char32_t(code - 0xD800);
        out += QString::fromUcs4(&standIn, 1).toUtf8();
        p += 6;
    }
    return out;
}

QByteArray withoutStandIns(QByteArray text)
{
    // A stand-in is F4 8F A0..BF 80..BF in UTF-8; those bytes only occur inside texts.
    for (qsizetype at = text.indexOf("\xF4\x8F"); at >= 0; at = text.indexOf("\xF4\x8F", at + 1)) {
        if (text.size() - at < 4 || uchar(text[at + 2]) < 0xA0)
            continue;
        const int code = 0xD800 + ((uchar(text[at + 2]) & 0x1F) << 6) + (uchar(text[at + 3]) & 0x3F);
        text.replace(at, 4, "\\u" + QByteArray::number(code, 16));
    }
    return text;
}

QByteArray dumpJson(const Json& value)
{
    return withoutStandIns(QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

// Fills 24 bytes as six 32-bit words from the system generator and gives "cv_" followed by 48 hex
// digits.
QByteArray randomToken()
{
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return "cv_" + bytes.toHex();
}

bool isCapture(const QString& segment)
{
    // A segment written as <name> captures whatever text sits at that place in a request path.
    return segment.size() >= 2 && segment.startsWith(QLatin1Char('<')) && segment.endsWith(QLatin1Char('>'));
}

// Splits a raw path into its segments, each percent-decoded; empty segments are dropped.
QStringList pathSegments(const QByteArray& rawPath)
{
    QStringList out;
    for (const QByteArray& s : rawPath.split('/'))
        if (!s.isEmpty())
            out.append(QString::fromUtf8(QByteArray::fromPercentEncoding(s)));
    return out;
}

// A small HTML page in place of the JSON envelope, used by the faults that test how clients cope
// with a non-JSON answer.
QByteArray htmlPage(int status, const char* title)
{
    return "<!DOCTYPE html>\n<html><head><title>" + QByteArray::number(status) + " " + title +
        "</title></head><body><h1>" + title + "</h1><p>nginx</p></body></html>\n";
}

} // namespace

// --- small types -----------------------------------------------------------------------

QByteArray DevServer::LoggedRequest::header(const QByteArray& name) const
{
    return devhttp::headerValue(headers, name);
}

QByteArray DevServer::Request::header(const QByteArray& name) const
{
    return devhttp::headerValue(headers, name);
}

// Reads a field from a JSON object body first and from multipart form fields second. Strings come
// back as they are, booleans as "true" or "false", and numbers as their JSON text (3 gives "3",
// 2.5 gives "2.5"). A null, missing, array or object value falls through to the form fields and
// then to fallback.
QString DevServer::Request::text(const char* key, const QString& fallback) const
{
    if (body.is_object()) {
        auto it = body.find(key);
        if (it != body.end() && !it->is_null()) {
            if (it->is_string())
                return QString::fromStdString(it->get<std::string>());
            if (it->is_boolean())
                return it->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
            if (it->is_number())
                return QString::fromStdString(it->dump());
        }
    }
    const auto field = formFields.constFind(QString::fromLatin1(key));
    if (field != formFields.cend())
        return *field;
    return fallback;
}

// A JSON key counts only when its value is not null; a form field counts even when it is empty.
bool DevServer::Request::has(const char* key) const
{
    if (body.is_object()) {
        auto it = body.find(key);
        if (it != body.end() && !it->is_null())
            return true;
    }
    return formFields.contains(QString::fromLatin1(key));
}

// Wraps data in the standard envelope with reaction 1. fail builds the same envelope without data
// and with the given status and reaction, while json sends a body exactly as given.
DevServer::Reply DevServer::Reply::ok(Json data, QString message)
{
    Reply r;
    r.body = Json{{"reaction", 1}, {"message", message.toStdString()}, {"data", std::move(data)}};
    return r;
}

DevServer::Reply DevServer::Reply::fail(QString message, int status, int reaction)
{
    Reply r;
    r.status = status;
    r.body = Json{{"reaction", reaction}, {"message", message.toStdString()}};
    return r;
}

DevServer::Reply DevServer::Reply::json(int status, Json body)
{
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// An empty content type becomes application/octet-stream here, so send always takes its raw-bytes
// branch for these replies.
DevServer::Reply DevServer::Reply::bytes(QByteArray body, QByteArray contentType, int status)
{
    Reply r;
    r.status = status;
    r.rawBody = std::move(body);
    r.contentType = contentType.isEmpty() ? QByteArray("application/octet-stream") : std::move(contentType);
    return r;
}

// A registered endpoint holds its upper-case method and its pattern split into segments.
// literalCount is the number of non-capture segments, which dispatch uses to prefer the most
// specific of several matching patterns.
struct DevServer::Route {
    QByteArray method;
    QStringList segments;
    bool needsSession = false;
    Handler handler;
    int literalCount = 0;
};

struct DevServer::Connection {
    QByteArray buffer;
    bool busy = false; // a request of this connection is being answered (or stalled)
};

// One request as devhttp::takeRequest cuts it out of a connection's buffer.
struct DevServer::Parsed {
    devhttp::RequestHead head;
    QByteArray body;
};

// --- lifecycle -------------------------------------------------------------------------

DevServer::DevServer(QObject* parent)
    : QObject(parent)
    , _marker(QStringLiteral(DEVSERVER_DEFAULT_MARKER))
{
    // The seed is read from the compiled resource, so the resource must be registered before the
    // first load. A missing seed stops debug builds through the assert in resetToDemoSeed.
    initSeedResource();
    resetToDemoSeed();
    _server = new QTcpServer(this);
    connect(_server, &QTcpServer::newConnection, this, &DevServer::onNewConnection);
    registerAllRoutes(*this);
}

DevServer::~DevServer()
{
    // Each socket's signals to this object are cut before abort, so its disconnected handler does
    // not remove entries from _connections while this loop walks it.
    for (auto it = _connections.cbegin(); it != _connections.cend(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
    }
    _connections.clear();
}

bool DevServer::listen(quint16 port)
{
    // Binds to the loopback address only; a port of 0 lets the system choose one, which port()
    // then reports.
    return _server->listen(QHostAddress::LocalHost, port);
}

quint16 DevServer::port() const
{
    return _server->serverPort();
}

QString DevServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

namespace {

// "@now", "@now-30m", "@now-2d+3h30m" -> seconds from now; nullopt for any other text.
std::optional<qint64> relativeSeconds(const std::string& text)
{
    // Terms after "@now" are a number and a unit letter, each optionally led by a sign that stays
    // in force for the terms after it. So "@now-2d+3h30m" is -172800 + 10800 + 1800 = -160200
    // seconds, and "@now-1h30m" is -5400. A bare "@now" is 0. A number with no unit, or with an
    // unknown unit, makes the whole text invalid.
    if (text.rfind("@now", 0) != 0)
        return std::nullopt;
    qint64 total = 0;
    size_t i = 4;
    int sign = 1;
    while (i < text.size()) {
        if (text[i] == '+' || text[i] == '-') {
            sign = text[i] == '-' ? -1 : 1;
            ++i;
        }
        size_t start = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        if (start == i || i >= text.size())
            return std::nullopt;
        const qint64 n = std::stoll(text.substr(start, i - start));
        qint64 unit = 0;
        switch (text[i]) {
        case 's': unit = 1; break;
        case 'm': unit = 60; break;
        case 'h': unit = 3600; break;
        case 'd': unit = 86400; break;
        default: return std::nullopt;
        }
        ++i;
        total += sign * n * unit;
    }
    return total;
}

// "@today+1h" -> DevServer::laterToday of one hour; nullopt for any other text.
std::optional<QDateTime> laterToday(const std::string& text, const QDateTime& now, const QTimeZone& zone)
{
    // Reuses relativeSeconds on the text after "@today", so "@today+1h" is read as "@now+1h"; a
    // negative offset is rejected and leaves the text untouched.
    if (text.rfind("@today", 0) != 0)
        return std::nullopt;
    const std::optional<qint64> ahead = relativeSeconds("@now" + text.substr(6));
    if (!ahead || *ahead < 0)
        return std::nullopt;
    return DevServer::laterToday(now, *ahead, zone);
}

// Walks every string in objects and arrays alike, replacing only those that parse as "@today"
// times.
void resolveLaterToday(Json& value, const QDateTime& now, const QTimeZone& zone)
{
    if (value.is_string()) {
        if (const auto at = laterToday(value.get_ref<const std::string&>(), now, zone))
            value = DevServer::isoTime(*at);
    } else if (value.is_structured()) {
        for (auto& child : value)
            resolveLaterToday(child, now, zone);
    }
}

// Each workspace's "@today" times, by the zone of its vendor record (UTC when it names none).
void resolveWorkspaceDays(Json& seed, const QDateTime& now)
{
    // Vendor ids are matched by their dumped JSON text against the workspace key, so a numeric id
    // 12 matches the key "12". When several vendors match, the last one with a valid zone wins; an
    // unknown zone name keeps UTC.
    if (!seed.is_object() || !seed.contains("workspaces") || !seed["workspaces"].is_object())
        return;
    for (auto& [vendorId, workspace] : seed["workspaces"].items()) {
        QTimeZone zone = QTimeZone::utc();
        for (const Json& vendor : seed.value("vendors", Json::array())) {
            if (vendor.is_object() && vendor.contains("id") && vendor["id"].dump() == vendorId
                && vendor.value("timezone", Json()).is_string()) {
                const QTimeZone named(QByteArray::fromStdString(vendor["timezone"].get<std::string>()));
                if (named.isValid())
                    zone = named;
            }
        }
        resolveLaterToday(workspace, now, zone);
    }
}

// Replaces every "@now..." string anywhere in the document with the ISO text of now shifted by
// that many seconds.
void resolveRelativeTimes(Json& value, const QDateTime& now)
{
    if (value.is_string()) {
        if (const auto seconds = relativeSeconds(value.get_ref<const std::string&>()))
            value = DevServer::isoTime(now.addSecs(*seconds));
    } else if (value.is_structured()) {
        for (auto& child : value)
            resolveRelativeTimes(child, now);
    }
}

// Area seeds add to the demo seed: objects merge key by key, lists append.
void mergeSeed(Json& into, Json&& from)
{
    // Merging {"users":[b],"x":1} into {"users":[a]} gives users [a, b] and x 1. A key missing
    // from into is created as null by into[key] and then takes the incoming value. Any other mix
    // of kinds, or two scalars, lets the incoming value replace the old one.
    if (into.is_object() && from.is_object()) {
        for (auto& [key, value] : from.items())
            mergeSeed(into[key], std::move(value));
    } else if (into.is_array() && from.is_array()) {
        for (auto& value : from)
            into.push_back(std::move(value));
    } else {
        into = std::move(from);
    }
}

} // namespace

namespace {
// The built-in demo seed, split by area (seed/areas/<area>.json beside seed/demo.json), read and
// merged once per process: tests go back to it before every case, and a copy costs less than
// parsing it again.
const std::optional<Json>& demoSeed()
{
    // Built on first use only. A missing or unparsable area file makes the whole cached seed
    // empty, so every later load of the demo seed fails. Area files merge in name order, so when
    // scalars conflict the later name wins.
    static const std::optional<Json> merged = []() -> std::optional<Json> {
        auto seed = readJsonFile(QString::fromLatin1(kDemoSeed));
        if (!seed)
            return std::nullopt;
        QDir areas(QStringLiteral(":/devserver/seed/areas"));
        for (const QString& name : areas.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            auto area = readJsonFile(areas.filePath(name));
            if (!area)
                return std::nullopt;
            mergeSeed(*seed, std::move(*area));
        }
        return seed;
    }();
    return merged;
}
}  // namespace

bool DevServer::loadSeed(const QString& path)
{
    // The cached demo seed is copied into seed, so resolving times below never changes the cache.
    std::optional<Json> seed = path == QLatin1String(kDemoSeed) ? demoSeed() : readJsonFile(path);
    if (!seed)
        return false;
    // A single instant serves every relative time of this load, so all seeded times agree with
    // each other and with seedTime().
    _seedTime = QDateTime::currentDateTimeUtc();
    resolveWorkspaceDays(*seed, _seedTime);
    resolveRelativeTimes(*seed, _seedTime);
    _data = std::move(*seed);
    // Loading a seed ends every session and forgets every ended-session message; a load that fails
    // earlier changes none of this state.
    _sessions.clear();
    _endedSessions.clear();
    return true;
}

// Maps an offset of ahead seconds from now to a time before the next local midnight in zone,
// keeping the order of times. With 10 hours left in the day, half is 5 hours: an offset of 1 hour
// stays now + 1 hour, while 10 hours gives 5 + 5 × 5/10 = 7.5 hours. As the offset grows, the
// result approaches midnight without reaching it.
QDateTime DevServer::laterToday(const QDateTime& now, qint64 ahead, const QTimeZone& zone)
{
    const QDateTime local = now.toTimeZone(zone);
    // left is the number of milliseconds from now to midnight at the start of the next local date,
    // so a day made shorter or longer by a clock change is measured as it really is.
    const double left = double(now.msecsTo(QDateTime(local.date().addDays(1), QTime(0, 0), zone)));
    const double wanted = double(ahead) * 1000.0;
    // Up to half of what is left of the day a time is kept as it is; beyond, the later times are
    // squeezed, in their order, into the other half.
    const double half = left / 2;
    if (wanted <= half)
        return now.addSecs(ahead);
    return now.addMSecs(qint64(half + half * (wanted - half) / wanted));
}

QDateTime DevServer::seedTime() const
{
    return _seedTime;
}

std::string DevServer::isoTime(const QDateTime& utc)
{
    // Milliseconds are followed by three literal zeros, so the text carries six fraction digits,
    // as in ...ss.123000Z; a time in any zone is converted to UTC first.
    return utc.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000Z")).toStdString();
}

// Workspaces are keyed by the decimal text of the vendor id. A missing or non-object entry is
// replaced by an empty object, so the returned reference is always an object inside _data.
Json& DevServer::workspace(qint64 vendorId)
{
    Json& all = _data["workspaces"];
    if (!all.is_object())
        all = Json::object();
    Json& ws = all[std::to_string(vendorId)];
    if (!ws.is_object())
        ws = Json::object();
    return ws;
}

// The same on-demand creation for a named list inside the workspace, which becomes an empty array
// when it is not one.
Json& DevServer::collection(qint64 vendorId, const std::string& name)
{
    Json& list = workspace(vendorId)[name];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// Gives 0 when there is no session user or its vendor_id is not an integer, so all such requests
// share workspace "0".
qint64 DevServer::vendorOf(const Request& req)
{
    if (!req.sessionUser)
        return 0;
    const auto it = req.sessionUser->find("vendor_id");
    return it != req.sessionUser->end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

Json& DevServer::collection(const Request& req, const std::string& name)
{
    return collection(vendorOf(req), name);
}

// Gives the first object in the array whose key equals value. Strings are compared directly and
// integers by their decimal text, so "7" finds both 7 and "7". Gives null when the collection is
// not an array or nothing matches.
Json* DevServer::findRecord(Json& collection, const char* key, const QString& value)
{
    if (!collection.is_array())
        return nullptr;
    const std::string wanted = value.toStdString();
    for (Json& record : collection) {
        if (!record.is_object())
            continue;
        const auto it = record.find(key);
        if (it == record.end())
            continue;
        if ((it->is_string() && it->get_ref<const std::string&>() == wanted)
            || (it->is_number_integer() && std::to_string(it->get<qint64>()) == wanted))
            return &record;
    }
    return nullptr;
}

// Gives one more than the largest integer id. An empty collection gives 1, and ids freed by
// deletion are not reused while a larger one exists.
qint64 DevServer::nextId(const Json& collection)
{
    qint64 top = 0;
    if (collection.is_array())
        for (const Json& record : collection)
            if (record.is_object() && record.contains("id") && record["id"].is_number_integer())
                top = std::max(top, record["id"].get<qint64>());
    return top + 1;
}

QString DevServer::newUid(const QString& prefix)
{
    const quint64 bits = QRandomGenerator::global()->generate64();
    // Keeps the low 40 bits as hex, padded with zeros to ten digits, as in prefix_00000a1b2c.
    return prefix + QLatin1Char('_') + QString::number(bits & 0xFFFFFFFFFFull, 16).rightJustified(10, QLatin1Char('0'));
}

// A filler registered again for the same area replaces the old one in its place, keeping
// registration order.
void DevServer::registerBulkFiller(const QString& area, BulkFiller filler)
{
    for (auto& entry : _bulkFillers)
        if (entry.first == area) {
            entry.second = std::move(filler);
            return;
        }
    _bulkFillers.append({area, std::move(filler)});
}

QStringList DevServer::bulkAreas() const
{
    QStringList out;
    for (const auto& entry : _bulkFillers)
        out << entry.first;
    return out;
}

// An empty area runs every filler in order and reports success even when none is registered; a
// named area that has no filler gives false.
bool DevServer::fillBulk(int rows, const QString& area, qint64 vendorId)
{
    bool found = false;
    for (const auto& entry : _bulkFillers)
        if (area.isEmpty() || entry.first == area) {
            entry.second(*this, vendorId, rows);
            found = true;
        }
    return found || area.isEmpty();
}

void DevServer::resetToDemoSeed()
{
    const bool loaded = loadSeed(QString::fromLatin1(kDemoSeed));
    Q_ASSERT_X(loaded, "DevServer", "built-in demo seed is missing or broken");
    // Release builds, where the assert does nothing, go on with an empty store rather than stale
    // data.
    if (!loaded)
        _data = Json::object();
}

void DevServer::setRequestMarker(const QString& marker)
{
    _marker = marker;
}
QString DevServer::requestMarker() const
{
    return _marker;
}

Json& DevServer::data()
{
    return _data;
}
const Json& DevServer::data() const
{
    return _data;
}

// --- sessions and users ----------------------------------------------------------------

QString DevServer::issueToken(const QString& email)
{
    // Finds the account by login alone, with no password check, and gives an empty text when none
    // matches; a user without an id gets a token for id 0.
    const Json* user = findUserByLogin(email);
    if (!user)
        return {};
    return issueTokenForUser(user->value("id", qint64(0)));
}

QString DevServer::issueTokenForUser(qint64 userId)
{
    const QString token = QString::fromLatin1(randomToken());
    _sessions.insert(token, userId);
    return token;
}

// A token is live only while its user id still appears in the users list, so removing a user ends
// that user's sessions without touching _sessions.
bool DevServer::isLiveSession(const QString& token) const
{
    const auto it = _sessions.constFind(token);
    if (it == _sessions.cend() || !_data.contains("users") || !_data["users"].is_array())
        return false;
    for (const Json& user : _data["users"])
        if (user.value("id", qint64(-1)) == *it)
            return true;
    return false;
}

// Because the token is also dropped from _endedSessions, a later request with it gets the generic
// expired reply with reaction 9 instead of the stored refusal.
void DevServer::revokeSession(const QString& token)
{
    _sessions.remove(token);
    _endedSessions.remove(token);
}
void DevServer::revokeAllSessions()
{
    _sessions.clear();
    _endedSessions.clear();
}

// Tries email and username case-insensitively, then the phone by exact text; the first user
// matching any of them wins. Every leading plus is stripped for the phone test, so "+91" followed
// by digits finds the same digits stored without it.
Json* DevServer::findUserByLogin(const QString& login)
{
    const QString wanted = login.trimmed();
    if (wanted.isEmpty() || !_data.contains("users") || !_data["users"].is_array())
        return nullptr;
    // A phone may be typed with its international "+"; the store keeps digits only.
    QString phone = wanted;
    while (phone.startsWith(QLatin1Char('+')))
        phone.remove(0, 1);
    for (Json& user : _data["users"]) {
        auto field = [&](const char* key) {
            const auto it = user.find(key);
            return it != user.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
        };
        if (field("email").compare(wanted, Qt::CaseInsensitive) == 0)
            return &user;
        if (field("username").compare(wanted, Qt::CaseInsensitive) == 0)
            return &user;
        // The empty check stops a login made only of plus signs from matching every account that
        // has no phone.
        if (!field("phone").isEmpty() && field("phone") == phone)
            return &user;
    }
    return nullptr;
}

Json* DevServer::findUserById(qint64 id)
{
    if (!_data.contains("users") || !_data["users"].is_array())
        return nullptr;
    for (Json& user : _data["users"])
        if (user.value("id", qint64(-1)) == id)
            return &user;
    return nullptr;
}

// Copies the user without its password entry and attaches the vendor whose id equals vendor_id, or
// null when there is none.
Json DevServer::publicUser(const Json& user) const
{
    Json out = user;
    out.erase("password");
    out["vendor"] = nullptr;
    const Json vendorId = user.value("vendor_id", Json());
    if (!vendorId.is_null() && _data.contains("vendors") && _data["vendors"].is_array()) {
        for (const Json& vendor : _data["vendors"])
            if (vendor.value("id", Json()) == vendorId)
                out["vendor"] = vendor;
    }
    return out;
}

// Takes 8 random bytes as the salt, keeps them as 16 hex digits, and hashes that hex text followed
// by the UTF-8 password with SHA-256. checkPassword repeats exactly these steps with the stored
// salt.
Json DevServer::hashPassword(const QString& password)
{
    QByteArray salt(8, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    const QByteArray saltHex = salt.toHex();
    const QByteArray digest = QCryptographicHash::hash(saltHex + password.toUtf8(), QCryptographicHash::Sha256).toHex();
    return Json{{"salt", saltHex.toStdString()}, {"sha256", digest.toStdString()}};
}

bool DevServer::checkPassword(const Json& user, const QString& password)
{
    const auto it = user.find("password");
    if (it == user.end() || !it->is_object())
        return false;
    const QByteArray salt = QByteArray::fromStdString(it->value("salt", std::string()));
    const QByteArray expected = QByteArray::fromStdString(it->value("sha256", std::string()));
    if (expected.isEmpty())
        return false;
    const QByteArray digest = QCryptographicHash::hash(salt + password.toUtf8(), QCryptographicHash::Sha256).toHex();
    // The stored digest is lower-cased first because toHex always yields lower case; a record
    // without a digest never matches.
    return digest == expected.toLower();
}

// --- releases and downloads ------------------------------------------------------------

void DevServer::publishRelease(const Json& record)
{
    // Releases are kept one per platform, and a record that names none counts as windows;
    // publishing again for a platform replaces the earlier record.
    const std::string platform = record.is_object() && record.contains("platform") && record["platform"].is_string()
        ? record["platform"].get<std::string>()
        : std::string("windows");
    _data["releases"][platform] = record;
}

Json& DevServer::release(const QString& platform)
{
    // operator[] creates a null entry, and the releases object itself, when they are missing, so
    // callers must check for null.
    return _data["releases"][platform.toStdString()];
}

void DevServer::setDownloadFile(const QString& name, const QByteArray& bytes)
{
    _downloads.insert(name, bytes);
}

std::optional<QByteArray> DevServer::downloadFile(const QString& name) const
{
    const auto it = _downloads.constFind(name);
    if (it == _downloads.cend())
        return std::nullopt;
    return *it;
}

// --- log and faults --------------------------------------------------------------------

QList<DevServer::LoggedRequest> DevServer::requests() const
{
    return _log;
}
void DevServer::clearRequests()
{
    _log.clear();
}

std::optional<DevServer::LoggedRequest> DevServer::lastRequest(const QByteArray& pathPrefix) const
{
    // Searches from the newest entry, so the most recent request under the prefix is returned.
    for (auto it = _log.crbegin(); it != _log.crend(); ++it)
        if (it->path.startsWith(pathPrefix))
            return *it;
    return std::nullopt;
}

// A times of 0 adds nothing. A negative times is never counted down by takeFault, so that fault
// stays until clearFaults. An empty method matches any method.
void DevServer::injectFault(Fault fault, const QByteArray& pathPrefix, int times, const QByteArray& method)
{
    if (fault == Fault::None || times == 0)
        return;
    _faults.append({fault, pathPrefix, times, method.toUpper()});
}

// A reply kept back by a hold prefix, with a guarded socket pointer so that releaseHeld can tell
// whether the client is still connected.
struct DevServer::HeldReply {
    QPointer<QTcpSocket> socket;
    Reply reply;
    bool keepAlive = false;
};

// Held replies are sent, not dropped, so clients still waiting get their answers when faults are
// cleared.
void DevServer::clearFaults()
{
    _faults.clear();
    _holdPrefixes.clear();
    while (!_held.isEmpty())
        releaseHeld(0);
}

void DevServer::holdReplies(const QByteArray& pathPrefix)
{
    if (!_holdPrefixes.contains(pathPrefix))
        _holdPrefixes.append(pathPrefix);
}

int DevServer::heldCount() const
{
    return int(_held.size());
}

// Gives true for any index in range, even when the socket has gone and the reply is dropped.
bool DevServer::releaseHeld(int index)
{
    if (index < 0 || index >= _held.size())
        return false;
    const std::shared_ptr<HeldReply> held = _held.takeAt(index);
    if (held->socket && _connections.contains(held->socket.data()))
        send(held->socket.data(), held->reply, held->keepAlive);
    return true;
}

void DevServer::setResponseDelayMs(int ms)
{
    _delayMs = qMax(0, ms);
}

// Any earlier delay for the same prefix is dropped first; a delay of 0 or less only removes it.
void DevServer::setPathDelayMs(const QByteArray& pathPrefix, int ms)
{
    _pathDelays.removeIf([&](const auto& entry) { return entry.first == pathPrefix; });
    if (ms > 0)
        _pathDelays.append({pathPrefix, ms});
}

// Takes the first pending fault, in insertion order, whose prefix and method fit; the list entry
// goes away when its count reaches 0.
DevServer::Fault DevServer::takeFault(const QByteArray& method, const QByteArray& path)
{
    for (qsizetype i = 0; i < _faults.size(); ++i) {
        PendingFault& f = _faults[i];
        if (!path.startsWith(f.prefix) || (!f.method.isEmpty() && f.method != method))
            continue;
        const Fault fault = f.fault;
        if (f.remaining > 0 && --f.remaining == 0)
            _faults.removeAt(i);
        return fault;
    }
    return Fault::None;
}

// Builds the reply for each fault kind. These include HTML pages, wrong JSON shapes and a 204 with
// no body. Others nest arrays 20000 or 1000000 deep, send a 50 MiB or 17 MiB body, or send a 2 MiB
// message. One cuts the body in half and closes the connection, and one sends text that is not
// valid JSON.
DevServer::Reply DevServer::faultReply(Fault fault)
{
    switch (fault) {
    case Fault::HtmlOk: return Reply::bytes(htmlPage(200, "Welcome"), "text/html; charset=UTF-8", 200);
    case Fault::HtmlServerError:
        return Reply::bytes(htmlPage(500, "Internal Server Error"), "text/html; charset=UTF-8", 500);
    case Fault::HtmlUnauthorized: return Reply::bytes(htmlPage(401, "Unauthorized"), "text/html; charset=UTF-8", 401);
    case Fault::JsonList: return Reply::json(200, Json::array({1, 2}));
    case Fault::JsonListUnauthorized: return Reply::json(401, Json::array({"Unauthenticated."}));
    case Fault::JsonServerError: return Reply::fail(QStringLiteral("Server Error"), 500);
    case Fault::Unauthorized: return Reply::fail(QStringLiteral("Unauthenticated."), 401);
    case Fault::ReactionNine: return Reply::fail(QStringLiteral("Session expired"), 200, 9);
    case Fault::NoContent: {
        Reply r;
        r.status = 204;
        // Setting a content type sends this reply down send's raw branch, so its null JSON body is
        // never dumped; the 204 status drops the body and the length header in any case.
        r.contentType = "application/json";
        return r;
    }
    case Fault::DeepJson: {
        constexpr int depth = 20000;
        return Reply::bytes(R"({"reaction":1,"message":"ok","data":)" + QByteArray(depth, '[') + QByteArray(depth, ']') + '}',
                            "application/json");
    }
    case Fault::HugeBody:
        return Reply::bytes(R"({"reaction":1,"message":"ok","data":")" + QByteArray(50 << 20, 'x') + "\"}",
                            "application/json");
    case Fault::LongMessage:
        return Reply::bytes(R"({"reaction":2,"message":")" + QByteArray(2 << 20, 'm') + "\"}", "application/json");
    case Fault::OverBound:
        return Reply::bytes(R"({"reaction":1,"message":"ok","data":")" + QByteArray(17 << 20, 'x') + "\"}",
                            "application/json");
    case Fault::CutBody: {
        Reply r = Reply::bytes(R"({"reaction":1,"message":"ok","data":[{"id":1,"name":"Half a row","more":")"
                                   + QByteArray(4096, 'x') + "\"}]}",
                               "application/json");
        // send writes the head and only this many body bytes, then disconnects.
        r.cutAfter = r.rawBody.size() / 2;
        return r;
    }
    case Fault::BrokenJson:
        return Reply::bytes(R"({"reaction":1,"message":"ok","data":[{"id":1,"name":"x",}{]})", "application/json");
    case Fault::EmptyData: return Reply::ok(Json::array());
    case Fault::MillionDeep: {
        constexpr int depth = 1000000;
        return Reply::bytes(R"({"reaction":1,"message":"ok","data":)" + QByteArray(depth, '[') + QByteArray(depth, ']') + '}',
                            "application/json");
    }
    // Any kind without its own case gets a plain 500; handle never asks this function for Stall or
    // the two refreshed-token kinds.
    default: return Reply::fail(QStringLiteral("Server Error"), 500);
    }
}

// Maps the text names used to request faults. Kinds missing from the table, such as
// HtmlUnauthorized, cannot be chosen by name.
std::optional<DevServer::Fault> DevServer::faultNamed(const QString& name)
{
    static const QHash<QString, Fault> names{
        {QStringLiteral("stall"), Fault::Stall},
        {QStringLiteral("html"), Fault::HtmlOk},
        {QStringLiteral("html-500"), Fault::HtmlServerError},
        {QStringLiteral("json-list"), Fault::JsonList},
        {QStringLiteral("json-500"), Fault::JsonServerError},
        {QStringLiteral("unauthorized"), Fault::Unauthorized},
        {QStringLiteral("reaction-9"), Fault::ReactionNine},
        {QStringLiteral("no-content"), Fault::NoContent},
        {QStringLiteral("deep-json"), Fault::DeepJson},
        {QStringLiteral("huge-body"), Fault::HugeBody},
        {QStringLiteral("long-message"), Fault::LongMessage},
        {QStringLiteral("over-bound"), Fault::OverBound},
        {QStringLiteral("cut-body"), Fault::CutBody},
        {QStringLiteral("broken-json"), Fault::BrokenJson},
        {QStringLiteral("million-deep"), Fault::MillionDeep},
        {QStringLiteral("empty-data"), Fault::EmptyData},
    };
    const auto it = names.constFind(name);
    return it == names.constEnd() ? std::nullopt : std::optional<Fault>(*it);
}

// --- routing ---------------------------------------------------------------------------

void DevServer::route(QByteArray method, QString pattern, bool needsSession, Handler handler)
{
    // The method and the split pattern are normalised here so that dispatch can compare them
    // directly: "get" becomes GET, and "/api//users/" becomes [api, users].
    auto r = std::make_shared<Route>();
    r->method = method.toUpper();
    r->segments = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    r->needsSession = needsSession;
    r->handler = std::move(handler);
    for (const QString& s : r->segments)
        if (!isCapture(s))
            ++r->literalCount;
    // The same method and pattern (capture names aside) again: the newer handler takes over,
    // so a test can replace a built-in endpoint.
    const auto same = [&r](const std::shared_ptr<Route>& other) {
        if (other->method != r->method || other->segments.size() != r->segments.size())
            return false;
        for (qsizetype i = 0; i < r->segments.size(); ++i) {
            const QString& a = r->segments[i];
            const QString& b = other->segments[i];
            if (isCapture(a) != isCapture(b) || (!isCapture(a) && a != b))
                return false;
        }
        return true;
    };
    // Two patterns are the same when they share the method and length and agree on every literal,
    // with captures in the same places; "/api/users/<id>" and "/api/users/<uid>" are the same
    // route.
    const auto existing = std::find_if(_routes.begin(), _routes.end(), same);
    if (existing != _routes.end())
        *existing = std::move(r);
    else
        _routes.append(std::move(r));
}

// A pattern must have as many segments as the path. When several match with the right method, the
// one with the most literal segments wins, and ties go to the earlier route. For /api/users/me,
// the pattern /api/users/me (3 literals) beats /api/users/<id> (2). A path that matches only under
// other methods gives 405, and one that matches nothing gives 404; both come before the session
// check's 401.
DevServer::Reply DevServer::dispatch(Request& request, const QByteArray& rawPath, bool hasLiveSession)
{
    // Segments are split before decoding so that an encoded "/" stays inside its segment.
    const QStringList segments = pathSegments(rawPath);
    std::shared_ptr<Route> best;
    QStringList bestArgs;
    bool pathKnown = false;
    for (const auto& r : _routes) {
        if (r->segments.size() != segments.size())
            continue;
        QStringList args;
        bool match = true;
        for (qsizetype i = 0; i < segments.size() && match; ++i) {
            const QString& p = r->segments[i];
            if (isCapture(p))
                args.append(segments[i]);
            else
                match = p == segments[i];
        }
        if (!match)
            continue;
        pathKnown = true;
        if (r->method != request.method)
            continue;
        if (!best || r->literalCount > best->literalCount) {
            best = r;
            bestArgs = args;
        }
    }
    if (!best)
        return pathKnown ? Reply::fail(QStringLiteral("Method not allowed"), 405)
                         : Reply::fail(QStringLiteral("Not found"), 404);
    if (best->needsSession && !hasLiveSession)
        return Reply::fail(QStringLiteral("Unauthenticated."), 401);

    request.pathArgs = bestArgs;
    // A handler that throws a std::exception is logged and answered with a 500, so the connection
    // is not left without a reply.
    try {
        return best->handler(request);
    } catch (const std::exception& e) {
        qWarning(
            "devserver: handler for %s %s failed: %s", request.method.constData(), request.path.constData(), e.what());
        return Reply::fail(QStringLiteral("Server Error"), 500);
    }
}

// --- HTTP ------------------------------------------------------------------------------

void DevServer::onNewConnection()
{
    // Each accepted socket gets its own buffer and busy flag. On disconnect the entry is removed
    // and the socket is deleted later, so every later lookup of that socket finds nothing and
    // returns quietly.
    while (QTcpSocket* socket = _server->nextPendingConnection()) {
        _connections.insert(socket, std::make_shared<Connection>());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            _connections.remove(socket);
            socket->deleteLater();
        });
    }
}

void DevServer::onReadyRead(QTcpSocket* socket)
{
    auto it = _connections.find(socket);
    if (it == _connections.end())
        return;
    (*it)->buffer.append(socket->readAll());
    processBuffer(socket);
}

// Answers one request at a time per connection: while the connection is busy, bytes only
// accumulate, and send clears busy and calls back here for any request already buffered. An
// unparsable request empties the buffer and is answered with 400 and a close, with busy left set.
void DevServer::processBuffer(QTcpSocket* socket)
{
    const auto conn = _connections.value(socket);
    if (!conn || conn->busy)
        return;
    Parsed parsed;
    switch (devhttp::takeRequest(conn->buffer, parsed.head, parsed.body)) {
    case devhttp::Take::Incomplete: return;
    case devhttp::Take::Bad:
        conn->buffer.clear();
        conn->busy = true;
        send(socket, Reply::fail(QStringLiteral("Bad request"), 400), false);
        return;
    case devhttp::Take::Complete:
        conn->busy = true;
        handle(socket, std::move(parsed));
        return;
    }
}

void DevServer::handle(QTcpSocket* socket, Parsed&& parsed)
{
    const devhttp::RequestHead& head = parsed.head;
    const QByteArray connectionHeader = devhttp::headerValue(head.headers, "Connection").toLower();
    // An HTTP/1.0 connection is kept only when it asks for keep-alive; later versions keep it
    // unless it asks to close.
    const bool keepAlive =
        head.version == "HTTP/1.0" ? connectionHeader.contains("keep-alive") : !connectionHeader.contains("close");

    // Origin-form is what clients send; tolerate absolute-form too.
    QByteArray target = head.target;
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const qsizetype slash = target.indexOf('/', target.indexOf("//") + 2);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    if (const qsizetype hash = target.indexOf('#'); hash >= 0)
        target.truncate(hash);
    const qsizetype q = target.indexOf('?');

    LoggedRequest logged;
    logged.method = head.method;
    logged.path = q < 0 ? target : target.left(q);
    logged.rawQuery = q < 0 ? QByteArray() : target.mid(q + 1);
    logged.headers = head.headers;
    logged.body = parsed.body;

    // The logged path keeps its percent escapes. Handlers get this decoded form, while routing
    // splits the raw one.
    const QByteArray decodedPath = QByteArray::fromPercentEncoding(logged.path);
    const QByteArray contentType = logged.header("Content-Type");
    const bool multipart = contentType.trimmed().toLower().startsWith("multipart/form-data");

    const QByteArray authorization = logged.header("Authorization").trimmed();
    QByteArray token;
    // A header of only "Bearer " has nothing after it and is not treated as a bearer token.
    if (authorization.size() > 7 && authorization.left(7).compare("Bearer ", Qt::CaseInsensitive) == 0) {
        logged.hadBearer = true;
        token = authorization.mid(7).trimmed();
    }
    const QByteArray givenSignature = logged.header("X-Corvani-Signature-V2").trimmed().toLower();
    // The signature covers the method, the canonical path with the raw query, the timestamp and
    // nonce headers and the raw body, keyed by the presented token. Only the result is stored
    // here; the checks further down decide what it means.
    if (logged.hadBearer && !givenSignature.isEmpty()) {
        const auto matches = [&](const QByteArray& path) {
            const QByteArray text = devsig::signedText(logged.method, devsig::canonicalPath(path, logged.rawQuery),
                logged.header("X-Corvani-Timestamp"), logged.header("X-Corvani-Nonce"), logged.body);
            return devsig::sign(token, text) == givenSignature;
        };
        // The signer covers the path as its caller wrote it; whether that text was already
        // percent-encoded cannot be told from the wire, so both readings are accepted.
        logged.signatureValid = matches(decodedPath) || (decodedPath != logged.path && matches(logged.path));
    }

    // Every request is logged and announced before any fault, hold or check, so a test sees even
    // the requests that are rejected or never answered.
    _log.append(logged);
    emit requestReceived();
    if (!_connections.contains(socket))
        return; // a slot closed it

    // The longest matching path prefix decides the delay; when none matches, the global delay
    // applies.
    int delayMs = _delayMs;
    qsizetype matched = -1;
    for (const auto& [prefix, ms] : _pathDelays)
        if (logged.path.startsWith(prefix) && prefix.size() > matched) {
            matched = prefix.size();
            delayMs = ms;
        }
    const bool hold = std::any_of(_holdPrefixes.cbegin(), _holdPrefixes.cend(),
        [&](const QByteArray& prefix) { return logged.path.startsWith(prefix); });
    // Holding wins over delaying. A delayed reply is sent only if its socket still exists and is
    // still tracked when the timer fires.
    const auto answer = [&, delayMs, hold](Reply reply) {
        if (hold) {
            _held.append(std::make_shared<HeldReply>(HeldReply{QPointer<QTcpSocket>(socket), std::move(reply), keepAlive}));
            return;
        }
        if (delayMs <= 0) {
            send(socket, reply, keepAlive);
            return;
        }
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(delayMs, this, [this, guard, reply = std::move(reply), keepAlive] {
            if (guard && _connections.contains(guard.data()))
                send(guard.data(), reply, keepAlive);
        });
    };

    // Faults are taken before the marker, signature and session checks, so an injected fault
    // answers even a request those checks would refuse; only the two refreshed-token kinds let the
    // request run normally.
    const Fault fault = takeFault(logged.method, logged.path);
    if (fault == Fault::Stall)
        return; // the connection stays busy until the client gives up
    if (fault != Fault::None && fault != Fault::RefreshedTokenHeader && fault != Fault::RefreshedTokenBody) {
        answer(faultReply(fault));
        return;
    }

    // The markers guard the REST interface; downloads and media are plain GETs.
    if (logged.path.startsWith("/api/")) {
        // Both headers must carry exactly the current marker text.
        const QByteArray marker = _marker.toUtf8();
        if (logged.header("Api-Request-Signature") != marker || logged.header("X-Corvani-Mobile-Signature") != marker) {
            answer(Reply::fail(QStringLiteral("Invalid request signature"), 403));
            return;
        }
    }

    const QString tokenText = QString::fromUtf8(token);
    bool liveSession = false;
    // Without a bearer token the request goes on with no session, and routes that need one answer
    // 401 in dispatch.
    if (logged.hadBearer) {
        // Uploads are not signed; everything else must be, with the token that is presented.
        if (!multipart && !logged.signatureValid) {
            answer(Reply::fail(QStringLiteral("Invalid request signature"), 401));
            return;
        }
        // A token that is not live gets the refusal stored when its session was ended, or else the
        // generic expiry with reaction 9.
        if (!isLiveSession(tokenText)) {
            const auto ended = _endedSessions.constFind(tokenText);
            answer(ended != _endedSessions.cend()
                       ? Reply::fail(*ended, 401)
                       : Reply::fail(QStringLiteral("Session expired. Please sign in again."), 401, 9));
            return;
        }
        liveSession = true;
    }

    Request request;
    request.method = logged.method;
    request.path = decodedPath;
    for (const auto& [key, value] : devsig::parseQuery(logged.rawQuery))
        request.query.insert(key, value);
    request.headers = logged.headers;
    request.token = tokenText;
    // sessionRefusal decides whether the signed-in account may still be served. A non-empty answer
    // moves the token to _endedSessions, so every later request with it gets the same message.
    if (liveSession) {
        if (const Json* user = findUserById(_sessions.value(tokenText)))
            request.sessionUser = publicUser(*user);
        // A session whose account may no longer work ends here, for good.
        if (const QString refusal = request.sessionUser ? sessionRefusal(*request.sessionUser) : QString();
            !refusal.isEmpty()) {
            _sessions.remove(tokenText);
            _endedSessions.insert(tokenText, refusal);
            answer(Reply::fail(refusal, 401));
            return;
        }
    }
    if (multipart) {
        // A multipart body fills files and form fields, never the JSON body, so Request::text
        // reads form fields for such requests.
        const auto parts = devhttp::parseMultipart(contentType, logged.body);
        if (!parts) {
            answer(Reply::fail(QStringLiteral("Malformed multipart body"), 400));
            return;
        }
        for (const devhttp::Part& part : *parts) {
            if (part.isFile)
                request.files.append({QString::fromUtf8(part.name), QString::fromUtf8(part.fileName),
                    QString::fromUtf8(part.contentType), part.bytes});
            else
                request.formFields.insert(QString::fromUtf8(part.name), QString::fromUtf8(part.bytes));
        }
    } else if (!logged.body.trimmed().isEmpty()) {
        Json body = Json::parse(withStandIns(logged.body).toStdString(), nullptr, false);
        if (body.is_discarded()) {
            answer(Reply::fail(QStringLiteral("Malformed JSON body"), 400));
            return;
        }
        request.body = std::move(body);
    }

    // dispatch gets the raw path, so an encoded slash stays inside its segment.
    Reply reply = dispatch(request, logged.path, liveSession);

    if (fault == Fault::RefreshedTokenHeader || fault == Fault::RefreshedTokenBody) {
        // The new token signs the same user in; the old one keeps working for requests in flight.
        const QString fresh = request.sessionUser ? issueTokenForUser(request.sessionUser->value("id", qint64(0)))
                                                  : QString::fromLatin1(randomToken());
        // The fresh token goes either into a header or into an "additional" object of a JSON
        // reply; a raw-bytes reply gets no token in its body.
        if (fault == Fault::RefreshedTokenHeader)
            reply.headers.append({"X-Refreshed-Token", fresh.toUtf8()});
        else if (reply.body.is_object() && reply.rawBody.isEmpty())
            reply.body["additional"] = Json{{"token_refreshed", fresh.toStdString()}};
    }
    answer(std::move(reply));
}

// Replies only on a tracked socket, so a reply whose connection closed in the meantime is dropped.
void DevServer::send(QTcpSocket* socket, const Reply& reply, bool keepAlive)
{
    const auto conn = _connections.value(socket);
    if (!conn)
        return;

    QByteArray body;
    QByteArray contentType;
    if (!reply.rawBody.isEmpty() || !reply.contentType.isEmpty()) {
        body = reply.rawBody;
        contentType = reply.contentType.isEmpty() ? QByteArray("application/octet-stream") : reply.contentType;
    } else {
        body = dumpJson(reply.body);
        contentType = "application/json";
    }
    // 1xx, 204 and 304 replies never carry a body, so they also get no Content-Type or
    // Content-Length.
    const bool noBody = reply.status == 204 || reply.status == 304 || (reply.status >= 100 && reply.status < 200);

    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + devhttp::reasonPhrase(reply.status) + "\r\n";
    out += "Server: corvani-devserver\r\n";
    if (!noBody) {
        out += "Content-Type: " + contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    if (reply.cutAfter >= 0 && !noBody) {
        // The announced length never arrives: the client sees the connection end mid-body.
        socket->write(out + body.left(reply.cutAfter));
        // The connection stays busy, so nothing else is read from it before it closes.
        socket->disconnectFromHost();
        return;
    }
    if (!noBody)
        out += body;
    socket->write(out);

    // Without keep-alive the connection closes after the write and stays busy, so any requests
    // still buffered are never answered.
    if (!keepAlive) {
        socket->disconnectFromHost();
        return;
    }
    conn->busy = false;
    // A client may already have sent its next request on this connection.
    QPointer<QTcpSocket> guard(socket);
    // The call is queued rather than made directly, so the next buffered request is taken after
    // this call returns; the guard skips it if the socket has been deleted in the meantime.
    QMetaObject::invokeMethod(
        this,
        [this, guard] {
            if (guard)
                processBuffer(guard.data());
        },
        Qt::QueuedConnection);
}
