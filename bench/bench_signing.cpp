// Cost of building the header set of one signed request (timestamp, nonce, body hash and
// HMAC-SHA-256), the work every request of the client does.
#include "core/api/ApiClient.h"
#include "core/auth/SessionFile.h"
#include "core/auth/TokenManager.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestEnv::isolateFolders();
    TokenManager::saveSession(QStringLiteral("cv_5771afbf6cf3ac2930b0fecebfe1027d26161e6cad17a897"),
                              Json{{"role_id", 2}})
        .waitForFinished();
    const QByteArray body = R"({"contact_uid":"c_1001","message":"Your order has shipped and will arrive tomorrow."})";
    const QString path = ApiClient::canonicalizeEndpointForSigning(QStringLiteral("/api/vendor/chat/send-message?x=1"));
    constexpr int rounds = 20000;
    size_t sink = 0;
    for (int i = 0; i < 1000; ++i)  // warm-up
        sink += ApiClient::_buildHeaders(body, path, QStringLiteral("POST")).size();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        sink += ApiClient::_buildHeaders(body, path, QStringLiteral("POST")).size();
    const double micros = double(timer.nsecsElapsed()) / 1000.0 / rounds;
    std::printf("sign-us %.2f\n", micros);
    SessionFile::waitForPending();
    return sink > 0 ? 0 : 1;
}
