#pragma once
#include "core/api/ApiResponse.h"
#include "core/api/QueryText.h"
#include "core/api/ReplyParser.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <qcoro/qcorotask.h>

// The one client of the service's REST interface. Every outcome, transport failures and
// unreadable replies included, comes back as an ApiResponse; nothing is thrown.
class ApiClient {
public:
    // A reply whose body is larger than this is parsed and converted on the reader thread, so the
    // window never waits for it; a smaller one where it arrived. Converters and readers handed to
    // the client must therefore touch nothing but the JSON they are handed.
    static constexpr qint64 kReadHereBytes = 32 * 1024;

    static QCoro::Task<ApiResponse> get(QString endpoint, QueryParams queryParams = {}, Converter fromJson = {});
    // A GET whose data `read` reads in place from the reply's document.
    static QCoro::Task<ApiResponse> getRead(QString endpoint, QueryParams queryParams, ViewReader read);
    static QCoro::Task<ApiResponse> post(QString endpoint, std::optional<Json> body = std::nullopt,
                                         Converter fromJson = {});
    static QCoro::Task<ApiResponse> uploadMultipartFile(QueryParams fields, QByteArray fileBytes, QString fileName,
                                                        QString mimeType = {});
    // The base address, or empty with `error` set when the stored override cannot be used.
    static QString getBaseUrl(QString* error = nullptr);
    static QString canonicalizeEndpointForSigning(const QString& endpoint, const QueryParams& queryParams = {});

    using RawReply = ::RawReply;
    // Reads the reply and applies what it says to the session it was made under.
    static ApiResponse _handleResponse(const RawReply& reply, const Converter& fromJson,
                                       quint64 sessionGeneration);
    static ApiResponse _applyToSession(ParsedReply parsed, quint64 sessionGeneration);
    // Header set of a JSON request; `allowBearer` is false when the token must not travel.
    static HeaderList _buildHeaders(const QByteArray& body, const QString& canonicalPath, const QString& method,
                                    bool allowBearer = true);
    static QByteArray signature(const QString& token, const QString& method, const QString& canonicalPath,
                                const QByteArray& timestamp, const QByteArray& nonce, const QByteArray& body);

    // Parameters of an endpoint's own query merged with `queryParams`.
    static QueryParams mergedQuery(const QString& endpoint, const QueryParams& queryParams);
    static QString wireQuery(const QueryParams& params);

    // The largest reply body read for a JSON request or an upload; a bigger one is a failure.
    static constexpr qint64 kMaxReplyBytes = qint64(16) << 20;
    // The failure text of a reply that the network marked with `error` (net::Error), or nothing
    // when the reply is there to be read (an HTTP error status with its body).
    static std::optional<QString> transportFailure(int error, bool hasStatus, const QString& errorText,
                                                   const QString& failurePrefix);

    // Test seams: shorter limits than the service's 20 s and 60 s.
    static void setTimeoutsForTesting(int jsonMs, int uploadMs);
    // Ends the exchanges still under way as failures and drops the process-wide connection
    // pool (also done when the application object goes).
    static void shutdown();
};
