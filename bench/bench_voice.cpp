// Voice notes and chats: the time from startRecording to the first recorded audio, for the
// first and a later recording of one process (on a private PulseAudio daemon whose microphone
// hears a tone), the time from stopRecording to the clip of a 10-second recording, and the
// time to read a 10,000-message chat reply into records.
#include "audio_recording/AudioRecordingPlugin.h"
#include "core/api/ApiClient.h"
#include "core/audio/CorvaniAudioRecorder.h"
#include "core/audio/PluginChannel.h"
#include "core/messaging/WhatsAppModels.h"
#include "support/PulseAudioFixture.h"
#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QCoro::Task<Result<WhatsAppSent>> noUpload(std::optional<QString>, QString, QByteArray, QString, QString, std::optional<QString>)
{
    co_return Result<WhatsAppSent>::failure(QStringLiteral("not sent"));
}

// Milliseconds from startRecording to the recording plug-in's first report of written audio;
// negative when none came.
double firstAudioMs(CorvaniAudioRecorder& recorder)
{
    bool heard = false;
    const quint64 listener = runtime::ChannelRegistry::addEventListener(
        audiochannel::eventsOf(audiochannel::kRecording), [&](const QVariant& e) {
            if (e.toMap().value(QStringLiteral("durationMs")).toLongLong() > 0)
                heard = true;
        });
    QElapsedTimer timer;
    timer.start();
    const bool started = QCoro::waitFor(recorder.startRecording());
    const bool ok = started && QTest::qWaitFor([&] { return heard; }, 10000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    runtime::ChannelRegistry::removeEventListener(listener);
    const auto clip = QCoro::waitFor(recorder.stopRecording());
    if (clip && !clip->synthetic)
        QFile::remove(QDir::tempPath() + QLatin1Char('/') + clip->fileName);
    return ok ? ms : -1;
}

// Milliseconds from stopRecording to the clip of a recording of `length`; negative when no
// recorded clip came.
double stopMs(CorvaniAudioRecorder& recorder, std::chrono::milliseconds length)
{
    if (!QCoro::waitFor(recorder.startRecording()))
        return -1;
    QTest::qWait(int(length.count()));
    QElapsedTimer timer;
    timer.start();
    const auto clip = QCoro::waitFor(recorder.stopRecording());
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!clip || clip->synthetic)
        return -1;
    QFile::remove(QDir::tempPath() + QLatin1Char('/') + clip->fileName);
    return ms;
}

void benchRecordingStart()
{
    PulseAudioFixture pulse;
    QString why;
    if (!pulse.start(&why)) {
        std::printf("record-start skipped: %s\n", qPrintable(why));
        return;
    }
    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    QFile f(tone);
    f.open(QIODevice::WriteOnly);
    f.write(CorvaniAudioRecorder::_generateWavBytes(60s));
    f.close();
    pulse.playIntoSink(tone);

    runtime::PluginRegistrar registrar(QStringLiteral("AudioRecordingPlugin"));
    AudioRecordingPluginRegisterWithRegistrar(registrar.ref());
    std::vector<double> later;
    double first = 0;
    // One recorder, as one chat screen keeps it: its first recording, then later ones.
    CorvaniAudioRecorder recorder(noUpload);
    for (int i = 0; i < 6; ++i) {
        const double ms = firstAudioMs(recorder);
        if (i == 0)
            first = ms;
        else
            later.push_back(ms);
    }
    std::printf("record-start-first-ms %.0f\n", first);
    std::printf("record-start-later-ms %.0f\n", median(later));
    std::vector<double> stops;
    for (int i = 0; i < 3; ++i)
        stops.push_back(stopMs(recorder, 10s));
    std::printf("record-stop-10s-ms %.0f\n", median(stops));
}

void benchChatRead()
{
    DevServer server;
    server.fillBulk(10000, QStringLiteral("whatsapp-messages"));
    server.listen();
    TestEnv::pointClientAt(server);
    TestEnv::signIn(server, QStringLiteral("vendor@corvani.test"));
    Json data;
    const ApiResponse r = QCoro::waitFor(ApiClient::get(QStringLiteral("/api/vendor/chat/ct_bulk_chat/messages"), {},
                                                        [&data](const Json& d) {
                                                            data = d;
                                                            return Json();
                                                        }));
    const QByteArray bytes = cjson::dump(Json{{"reaction", 1}, {"data", data}});
    // Read as the client reads it: in place from the reply's document.
    const std::optional<cjson::Document> document = cjson::Document::parse(bytes);
    if (!document) {
        std::printf("chat reply unreadable\n");
        return;
    }
    std::vector<double> records, whole;
    size_t sink = 0;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        sink += size_t(ConversationChatData::fromJson(document->root()["data"]).messages.size());
        records.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        const auto parsed = cjson::Document::parse(bytes);
        sink += size_t(ConversationChatData::fromJson(parsed->root()["data"]).messages.size());
        whole.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("chat-read-ms %.1f\n", median(records));
    std::printf("chat-parse-and-read-ms %.1f\n", median(whole));
    if (!r.success() || sink != 300000)
        std::printf("chat-read failed: %s\n", qPrintable(r.message));
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestEnv::isolateFolders();
    benchChatRead();
    benchRecordingStart();
    return 0;
}
