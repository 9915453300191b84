// The voice-note recorder with fake plug-ins on its two channels: the state table, clips from
// a recorded file or the synthetic tone, the ticks of the clock and of the simulated preview,
// a pause, discard or upload winning over late events, and the upload against the devserver.
#include "core/audio/CorvaniAudioRecorder.h"
#include "devserver/HttpWire.h"
#include "core/messaging/WhatsAppService.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <memory>
#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;
using runtime::ChannelRegistry;
using runtime::ChannelReply;
using runtime::ChannelResult;
using State = AudioRecordState;

namespace {

// Channel names the recorder talks over. Each FakePlugin installs its handler on one of them, and
// its events go out on the same name followed by "/events".
const QString kRecording = QStringLiteral("corvani/audio_recording");
const QString kPlayback = QStringLiteral("corvani/audio_playback");
// The contact the upload tests send to; the "recorded clip" row shows that the devserver accepts
// it and answers "Media sent.".
const QString kOpenContact = QStringLiteral("ct_51a8e2d9c4");

// One call the fake received: the method name and its arguments converted to a map, so tests can
// read keys such as "path" or "encoder".
struct Call {
    QString method;
    QVariantMap args;
};

// A plug-in stand-in: answers by method, can hold an answer back, remembers every call.
struct FakePlugin {
    QString channel;
    QList<Call> calls;
    QHash<QString, ChannelResult> answers;  // by method; success(null) otherwise
    QString held;                           // the method whose answer waits for release()
    // The answer that waits for release(). While it is set, the held call has not been answered,
    // and tests poll it against nullptr to know the recorder is waiting at that point.
    ChannelReply pending;
    // A hook that runs on every call before the answer is chosen. Because of that order, a hook
    // can write the recorded file or insert answers that this same call, or a later one, then
    // uses.
    std::function<void(const Call&)> onCall;

    // Registers a handler that captures `this`, so the destructor must clear it again. "create"
    // answers 7, the same handle that event() stamps on every event, so the recorder accepts the
    // fake's events as its own.
    explicit FakePlugin(QString name) : channel(std::move(name))
    {
        answers.insert(QStringLiteral("create"), ChannelResult::success(7));
        // Looks up the answer only when the call arrives, so answers inserted after construction
        // count. lateStopAnswer relies on this: it inserts the stop answer from inside the start
        // hook.
        ChannelRegistry::setHandler(channel, [this](const QString& method, const QVariant& args, ChannelReply reply) {
            const Call call{method, args.toMap()};
            calls << call;
            if (onCall)
                onCall(call);
            const ChannelResult answer = answers.value(method, ChannelResult::success());
            // The answer is fixed now, when the call arrives. The lambda ignores whatever
            // release() passes it, so the recorder later receives this stored answer.
            if (method == held)
                pending = [reply, answer](const ChannelResult&) { reply(answer); };
            else
                reply(answer);
        });
    }
    ~FakePlugin() { ChannelRegistry::setHandler(channel, {}); }
    // std::exchange empties `pending` before the reply runs. A second release() then does nothing,
    // and a reply that calls back into the plug-in finds no stale wrapper.
    void release()
    {
        if (auto reply = std::exchange(pending, {}))
            reply({});
    }
    // Method names in call order, so tests can compare whole sequences such as create, stop, play.
    QStringList methods() const
    {
        QStringList out;
        for (const Call& c : calls)
            out << c.method;
        return out;
    }
    // insert() overwrites any "handle" or "event" key a caller put in `extra`, so every event
    // carries handle 7 and the given name.
    void event(const QString& name, QVariantMap extra = {})
    {
        extra.insert(QStringLiteral("handle"), 7);
        extra.insert(QStringLiteral("event"), name);
        ChannelRegistry::sendEvent(channel + QStringLiteral("/events"), extra);
    }
};

// A recording plug-in that writes `bytes` to the path it is started with.
std::unique_ptr<FakePlugin> writingRecorder(QByteArray bytes)
{
    // Permission is granted, so startRecording goes on to send "start". The hook then writes the
    // bytes at the path that start names.
    auto plugin = std::make_unique<FakePlugin>(kRecording);
    plugin->answers.insert(QStringLiteral("hasPermission"), ChannelResult::success(true));
    plugin->onCall = [bytes](const Call& call) {
        if (call.method != QLatin1String("start"))
            return;
        QFile file(call.args.value(QStringLiteral("path")).toString());
        // Opening for writing creates the file even when `bytes` is empty. That is how the "an
        // empty file" row gets a file that exists but holds nothing.
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    };
    return plugin;
}

// The length 12 is given explicitly so the leading zero bytes are kept. A plain C string would end
// at the first NUL. The whole array is 12 + 2000 = 2012 bytes.
const QByteArray kM4a = QByteArray("\0\0\0\x20" "ftypM4A ", 12) + QByteArray(2000, 'a');

std::unique_ptr<CorvaniAudioRecorder> newRecorder()
{
    // Each recorder uploads through WhatsAppService::sendMediaFile, which is the path the upload
    // tests check on the devserver.
    return std::make_unique<CorvaniAudioRecorder>(&WhatsAppService::sendMediaFile);
}

// Starts, lets `ticks` ticks pass, and stops at once from inside the last tick.
std::optional<RecordedAudioClip> record(CorvaniAudioRecorder& r, int ticks)
{
    // The stop task is started from inside the listener and only awaited later. emplace runs once,
    // because the `!stopping` check blocks a second stop on the next notification.
    std::optional<QCoro::Task<std::optional<RecordedAudioClip>>> stopping;
    const quint64 listener = r.addListener([&] {
        // The listener stops as soon as the clock shows `ticks` seconds. With a 15 ms recording
        // tick, 3 ticks take about 45 ms and give elapsed() == 3 s.
        if (ticks > 0 && !stopping && r.state() == State::recording && r.elapsed() == std::chrono::seconds(ticks))
            stopping.emplace(r.stopRecording());
    });
    // The listener captures locals by reference, so it must be removed before they go out of
    // scope; the guard does this on every return path.
    const auto done = qScopeGuard([&] { r.removeListener(listener); });
    if (!QCoro::waitFor(r.startRecording()))
        return std::nullopt;
    // With no ticks, the recording stops at once without waiting for the clock.
    // synthClipOfTheTickedDuration uses this to get the shortest possible clip.
    if (ticks == 0)
        return QCoro::waitFor(r.stopRecording());
    // Gives up with nullopt if the wanted tick never arrives within kEventWaitMs, so a stalled
    // clock fails the test instead of hanging it.
    if (!QTest::qWaitFor([&] { return stopping.has_value(); }, kEventWaitMs))
        return std::nullopt;
    return QCoro::waitFor(std::move(*stopping));
}

quint32 le32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 le16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
// Reads the i-th 16-bit sample after the 44-byte WAV header. For example, i = 10 reads bytes 64
// and 65.
qint16 sample(const QByteArray& b, int i) { return qFromLittleEndian<qint16>(b.constData() + 44 + 2 * i); }

}  // namespace

class TestAudioRecorder : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServer> server;

    // A new DevServer and a reset session for each test that needs one. It returns false on any
    // failed step so the caller can QVERIFY it. cleanup() destroys the server again.
    bool startSignedIn()
    {
        server = std::make_unique<DevServer>();
        TestEnv::resetSession();
        if (!server->listen())
            return false;
        TestEnv::pointClientAt(*server);
        return TestEnv::signIn(*server, QStringLiteral("vendor@corvani.test"));
    }

private slots:
    // Sets the recording tick to 15 ms and the simulated preview tick to 1 ms. A five-second clip
    // then takes about 75 ms to record and about 50 ms to preview.
    void initTestCase()
    {
        TestEnv::isolateFolders();
        CorvaniAudioRecorder::setTickIntervalsForTesting(15ms, 1ms);
    }
    // Clears both channels, so a test that left a handler installed cannot answer for the next
    // test. A test then has a plug-in only if it installs one itself.
    void cleanup()
    {
        ChannelRegistry::setHandler(kRecording, {});
        ChannelRegistry::setHandler(kPlayback, {});
        server.reset();
    }

    // "answers" lists what each start ("true"/"false") and each stop ("clip"/"none") returned, in
    // order. toggle, pause and discard add nothing. For example, "start stop stop" gives "true
    // clip clip", because a second stop returns the kept clip again.
    void stateTable_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("hasClip");
        QTest::addColumn<QString>("answers");
        QTest::newRow("start") << "start" << State::recording << false << "true";
        QTest::newRow("start twice keeps the recording") << "start start" << State::recording << false << "true false";
        QTest::newRow("stop") << "start stop" << State::stopped << true << "true clip";
        QTest::newRow("stop when idle") << "stop" << State::idle << false << "none";
        QTest::newRow("stop again keeps the clip") << "start stop stop" << State::stopped << true << "true clip clip";
        QTest::newRow("toggle plays") << "start stop toggle" << State::previewing << true << "true clip";
        QTest::newRow("toggle again pauses") << "start stop toggle toggle" << State::stopped << true << "true clip";
        QTest::newRow("toggle when idle") << "toggle" << State::idle << false << "";
        QTest::newRow("pause when idle") << "pause" << State::idle << false << "";
        QTest::newRow("discard a clip") << "start stop discard" << State::idle << false << "true clip";
        QTest::newRow("discard a recording") << "start discard" << State::idle << false << "true";
        QTest::newRow("discard a preview") << "start stop toggle discard" << State::idle << false << "true clip";
        QTest::newRow("start over") << "start stop start" << State::recording << false << "true clip true";
    }
    void stateTable()
    {
        QFETCH(QString, script);
        QFETCH(State, state);
        QFETCH(bool, hasClip);
        QFETCH(QString, answers);
        auto recording = writingRecorder(kM4a);
        FakePlugin player(kPlayback);
        auto r = newRecorder();
        QStringList said;
        // Each op runs to completion, and the loop then processes events. Queued notifications and
        // plug-in replies therefore settle before the next op and before the final checks.
        for (const QString& op : script.split(QLatin1Char(' '))) {
            if (op == u"start")
                said << (QCoro::waitFor(r->startRecording()) ? "true" : "false");
            else if (op == u"stop")
                said << (QCoro::waitFor(r->stopRecording()) ? "clip" : "none");
            else if (op == u"toggle")
                r->togglePreview();
            else if (op == u"pause")
                QCoro::waitFor(r->pausePreview());
            else if (op == u"discard")
                QCoro::waitFor(r->discardRecording());
            QCoreApplication::processEvents();
        }
        QCOMPARE(said.join(QLatin1Char(' ')), answers);
        QCOMPARE(r->state(), state);
        QCOMPARE(r->clip().has_value(), hasClip);
    }

    // The synthetic WAV takes 32000 bytes per second after a 44-byte header. With zero ticks the
    // clip still lasts 1 s, giving 32044 bytes. Three ticks give 3 × 32000 + 44 = 96044 bytes.
    void synthClipOfTheTickedDuration_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("0.4 s: before the first tick") << 0 << qint64(1) << qint64(32044);
        QTest::newRow("3.9 s: three ticks") << 3 << qint64(3) << qint64(3 * 32000 + 44);
    }
    void synthClipOfTheTickedDuration()
    {
        QFETCH(int, ticks);
        QFETCH(qint64, seconds);
        QFETCH(qint64, bytes);
        // With no plug-in on either channel, the clip can only come from the synthetic tone.
        auto r = newRecorder();  // no plug-in on either channel
        const auto clip = record(*r, ticks);
        QVERIFY(clip);
        QCOMPARE(clip->duration.count(), seconds);
        QCOMPARE(clip->sizeBytes, bytes);
        QCOMPARE(clip->bytes.size(), bytes);
        QCOMPARE(clip->mimeType, QStringLiteral("audio/wav"));
        QVERIFY(QRegularExpression(QStringLiteral("^voice_note_\\d{13}\\.wav$")).match(clip->fileName).hasMatch());
        QVERIFY(clip->synthetic);
        QVERIFY(clip->failure.isEmpty());  // no plug-in: the stand-in is all there is, no failure
        // The clock still shows the ticked seconds after the stop, so stopping does not reset
        // elapsed().
        QCOMPARE(r->elapsed().count(), qint64(ticks));
    }

    void wavLayout()
    {
        // Two seconds of 16 kHz mono 16-bit audio hold 2 × 16000 × 2 = 64000 data bytes. The RIFF
        // size at offset 4 is the file length minus 8, which is 64000 + 36.
        const QByteArray wav = CorvaniAudioRecorder::_generateWavBytes(2s);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        QCOMPARE(le32(wav, 4), quint32(64000 + 36));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        // In order: fmt chunk size 16, format 1 (PCM), 1 channel, 16000 Hz, byte rate 16000 × 2 =
        // 32000, block align 2 and 16 bits per sample. The data chunk starts at offset 36.
        QCOMPARE(le32(wav, 16), 16u);
        QCOMPARE(le16(wav, 20), quint16(1));
        QCOMPARE(le16(wav, 22), quint16(1));
        QCOMPARE(le32(wav, 24), 16000u);
        QCOMPARE(le32(wav, 28), 32000u);
        QCOMPARE(le16(wav, 32), quint16(2));
        QCOMPARE(le16(wav, 34), quint16(16));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        QCOMPARE(le32(wav, 40), 64000u);
        // sin(2π·440·i/16000)·8000 truncated: 0, then 1375 at i = 1 and 7901 at i = 10.
        QCOMPARE(sample(wav, 0), qint16(0));
        QCOMPARE(sample(wav, 1), qint16(1375));
        QCOMPARE(sample(wav, 10), qint16(7901));
        // A zero duration still yields one second of audio: 32000 + 44 = 32044 bytes, the same
        // minimum the synthetic clip shows.
        QCOMPARE(CorvaniAudioRecorder::_generateWavBytes(0s).size(), 32044);
    }

    void clipFromTheRecordedFile_data()
    {
        QTest::addColumn<QByteArray>("written");   // what the plug-in writes at the start path
        QTest::addColumn<QString>("stopAnswer");   // "error", "remembered", or a file name to answer
        QTest::addColumn<QString>("mime");         // empty: the synthetic clip
        QTest::addColumn<QString>("startRefusal"); // the plug-in's refusal of the start; empty: none
        QTest::addColumn<QString>("failure");      // what the clip says went wrong
        const QString nothing = CorvaniAudioRecorder::kNothingDeliveredMessage;
        // "remembered" answers the stop with the start path. "error" makes the stop fail, so the
        // recorder reads the start path itself. An answer with an extension, such as "Other.WAV",
        // sets the mime type, and upper case still counts as WAV.
        QTest::newRow("the answered m4a") << kM4a << "remembered" << "audio/m4a" << "" << "";
        QTest::newRow("a failed stop falls back to the start path") << kM4a << "error" << "audio/m4a" << "" << "";
        QTest::newRow("an answered WAV") << kM4a << "Other.WAV" << "audio/wav" << "" << "";
        // An empty file or a directory gives no bytes, so the clip falls back to the synthetic
        // tone and reports kNothingDeliveredMessage. A failed stop with no file reports the stop's
        // own error, "busy". A refused start is reported as such, even after a failed stop.
        QTest::newRow("an empty file") << QByteArray() << "remembered" << "" << "" << nothing;
        QTest::newRow("an unreadable file") << kM4a << "folder" << "" << "" << nothing;
        QTest::newRow("a failed stop and no file") << QByteArray() << "error" << "" << "" << "busy";
        QTest::newRow("a refused start") << QByteArray() << "remembered" << "" << "No AAC encoder" << "No AAC encoder";
        QTest::newRow("a refused start, then a failed stop") << QByteArray() << "error" << "" << "No AAC encoder"
                                                             << "No AAC encoder";
    }
    void clipFromTheRecordedFile()
    {
        QFETCH(QByteArray, written);
        QFETCH(QString, stopAnswer);
        QFETCH(QString, mime);
        QFETCH(QString, startRefusal);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        auto plugin = writingRecorder(written);
        if (!startRefusal.isEmpty())
            plugin->answers.insert(QStringLiteral("start"), ChannelResult::failure(startRefusal));
        QString startPath;
        // Wraps the writing hook instead of replacing it, so the file is still written and the
        // start path is captured as well.
        const auto write = plugin->onCall;
        plugin->onCall = [&](const Call& call) {
            write(call);
            if (call.method == u"start")
                startPath = call.args.value(QStringLiteral("path")).toString();
        };
        auto r = newRecorder();
        // startRecording succeeds even when the plug-in refuses "start". The refusal comes out
        // later, in the clip's failure.
        QVERIFY(QCoro::waitFor(r->startRecording()));
        // The stop answer can only be set after the start, because the path it names is known only
        // once "start" has been called.
        if (stopAnswer == u"error") {
            plugin->answers.insert(QStringLiteral("stop"), ChannelResult::failure(QStringLiteral("busy")));
        } else if (stopAnswer == u"remembered") {
            plugin->answers.insert(QStringLiteral("stop"), ChannelResult::success(startPath));
        } else {
            const QString other = dir.filePath(stopAnswer);
            if (stopAnswer == u"folder")
                QVERIFY(QDir().mkpath(other));  // exists, yet gives no bytes
            else
                QVERIFY(QFile::copy(startPath, other));
            plugin->answers.insert(QStringLiteral("stop"), ChannelResult::success(other));
        }
        const auto clip = QCoro::waitFor(r->stopRecording());
        QVERIFY(clip);
        QCOMPARE(clip->synthetic, mime.isEmpty());
        QCOMPARE(clip->failure, failure);
        QCOMPARE(r->state(), State::stopped);  // the states stay as they are, failure or not
        QCOMPARE(clip->mimeType, mime.isEmpty() ? QStringLiteral("audio/wav") : mime);
        if (!mime.isEmpty()) {
            QCOMPARE(clip->bytes, written);
            // The file name comes from the stop answer when that answer has an extension.
            // Otherwise it is the start path's name, as in the "remembered" and "error" rows.
            QCOMPARE(clip->fileName, stopAnswer.contains(u'.') ? stopAnswer : QFileInfo(startPath).fileName());
        }
        // No tick passes before the stop, so the one-second minimum applies whether the clip is
        // real or synthetic.
        QCOMPARE(clip->duration, 1s);

        // Finds the first "start" call to check the path and encoder settings the recorder asked
        // for.
        const Call start = plugin->calls.at(plugin->methods().indexOf(QStringLiteral("start")));
        QVERIFY(QRegularExpression(QStringLiteral("^%1/voice_note_\\d{13}\\.m4a$").arg(QRegularExpression::escape(QDir::tempPath())))
                    .match(startPath).hasMatch());
        const QVariantMap encoder = start.args.value(QStringLiteral("encoder")).toMap();
        QCOMPARE(encoder.value(QStringLiteral("codec")).toString(), QStringLiteral("aacLc"));
        QCOMPARE(encoder.value(QStringLiteral("bitRate")).toInt(), 128000);
        QCOMPARE(encoder.value(QStringLiteral("sampleRate")).toInt(), 44100);
        QCOMPARE(encoder.value(QStringLiteral("numChannels")).toInt(), 2);
        for (const char* off : {"autoGain", "echoCancel", "noiseSuppress"})
            QCOMPARE(encoder.value(QString::fromLatin1(off)), QVariant(false));
        // The recording lives in the system temp folder, not in `dir`, so it is removed here by
        // hand.
        QFile::remove(startPath);
    }

    void permission_data()
    {
        QTest::addColumn<QString>("plugin");  // how the recording plug-in answers
        QTest::addColumn<bool>("starts");
        // Only an explicit false refuses. A missing plug-in, a "create" the plug-in does not know,
        // a failed question and a text answer "false" all let the recording start.
        QTest::newRow("no plug-in") << "none" << true;
        QTest::newRow("handle refused") << "no handle" << true;
        QTest::newRow("granted") << "true" << true;
        QTest::newRow("refused") << "false" << false;
        QTest::newRow("question fails") << "error" << true;
        QTest::newRow("odd answer") << "text" << true;
    }
    void permission()
    {
        QFETCH(QString, plugin);
        QFETCH(bool, starts);
        std::unique_ptr<FakePlugin> fake;
        if (plugin != u"none") {
            fake = std::make_unique<FakePlugin>(kRecording);
            const QHash<QString, ChannelResult> answers{
                {QStringLiteral("true"), ChannelResult::success(true)},
                {QStringLiteral("false"), ChannelResult::success(false)},
                {QStringLiteral("error"), ChannelResult::failure(QStringLiteral("denied by policy"))},
                {QStringLiteral("text"), ChannelResult::success(QStringLiteral("false"))}};
            if (plugin == u"no handle")
                fake->answers.insert(QStringLiteral("create"), ChannelResult::unknownMethod());
            else
                fake->answers.insert(QStringLiteral("hasPermission"), answers.value(plugin));
        }
        auto r = newRecorder();
        int notified = 0;
        // Counts notifications, so a refused start can be shown to notify nobody.
        r->addListener([&] { ++notified; });
        QCOMPARE(QCoro::waitFor(r->startRecording()), starts);
        QCOMPARE(r->state(), starts ? State::recording : State::idle);
        QCOMPARE(notified > 0, starts);
        if (fake)
            QCOMPARE(fake->methods().contains(QStringLiteral("start")), starts && plugin != u"no handle");
    }

    void simulatedPreviewTicks_data()
    {
        // "ticks" counts the notifications that show movement: previewing with progress above
        // zero, or stopped at full progress.
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("ticks");
        QTest::newRow("1 s") << 1 << 11;
        QTest::newRow("5 s") << 5 << 50;
    }
    void simulatedPreviewTicks()
    {
        QFETCH(int, seconds);
        QFETCH(int, ticks);
        // No plug-in is installed, so both the recording and its preview are simulated, and only
        // the 1 ms preview tick drives the progress.
        auto r = newRecorder();
        QVERIFY(record(*r, seconds));
        int counted = 0;
        r->addListener([&] {
            if (r->state() == State::previewing && r->previewProgress() > 0)
                ++counted;
            else if (r->state() == State::stopped && r->previewProgress() == 1.0)
                ++counted;
        });
        QCoro::waitFor(r->playPreview());
        QTRY_COMPARE_WITH_TIMEOUT(r->state(), State::stopped, kEventWaitMs);
        QCOMPARE(counted, ticks);
        QCOMPARE(r->previewProgress(), 1.0);
    }

    void realPreviewFollowsThePlayer()
    {
        auto recording = writingRecorder(kM4a);
        FakePlugin player(kPlayback);
        auto r = newRecorder();
        QVERIFY(record(*r, 2));
        QCoro::waitFor(r->playPreview());
        // Before playing, the recorder stops the player it created, and play gets the path of the
        // recorded file, which must exist.
        QCOMPARE(player.methods(), QStringList({"create", "stop", "play"}));
        QVERIFY(QFile::exists(player.calls.last().args.value(QStringLiteral("path")).toString()));
        // Progress is position over clip length. For the 2 s clip, 500 ms gives 0.25, and 2600 ms,
        // past the end, is clamped to 1.0.
        player.event(QStringLiteral("position"), {{QStringLiteral("positionMs"), 500}});
        QCOMPARE(r->previewProgress(), 0.25);
        player.event(QStringLiteral("position"), {{QStringLiteral("positionMs"), 2600}});
        QCOMPARE(r->previewProgress(), 1.0);
        player.event(QStringLiteral("completed"));
        QCOMPARE(r->state(), State::stopped);

        // Without a file at the recording path the clip's bytes are played.
        QCoro::waitFor(r->discardRecording());
        // A new recorder starts from idle, and with the recording handler cleared its clip is the
        // synthetic WAV.
        r = newRecorder();
        ChannelRegistry::setHandler(kRecording, {});
        QVERIFY(record(*r, 1));
        QCoro::waitFor(r->playPreview());
        const QVariantMap args = player.calls.last().args;
        // The synthetic clip has no file to point to, so the player receives its bytes and a mime
        // type instead of a path.
        QCOMPARE(args.value(QStringLiteral("bytes")).toByteArray(), r->clip()->bytes);
        QCOMPARE(args.value(QStringLiteral("mimeType")).toString(), QStringLiteral("audio/wav"));
    }

    void interruptionWinsOverLateEvents_data()
    {
        QTest::addColumn<QString>("interruption");
        QTest::addColumn<QString>("late");
        QTest::addColumn<State>("state");
        // Each interruption is paired with each kind of late event. Pause keeps the clip
        // (stopped), while discard and upload both leave the recorder idle.
        for (const char* late : {"position", "completed", "tick"}) {
            QTest::addRow("pause, then %s", late) << "pause" << late << State::stopped;
            QTest::addRow("discard, then %s", late) << "discard" << late << State::idle;
            QTest::addRow("upload, then %s", late) << "upload" << late << State::idle;
        }
    }
    void interruptionWinsOverLateEvents()
    {
        QFETCH(QString, interruption);
        QFETCH(QString, late);
        QFETCH(State, state);
        // Only the upload rows need it, but every row signs in so all rows share one setup.
        QVERIFY(startSignedIn());

        auto recording = writingRecorder(kM4a);
        std::unique_ptr<FakePlugin> player;
        // Without a player the preview is simulated, which is the only preview that has ticks.
        if (late != u"tick")
            player = std::make_unique<FakePlugin>(kPlayback);  // a tick needs the simulated preview
        // A 40 ms preview tick keeps the 1 s preview running long enough to be interrupted in the
        // middle, and keeps the captured progress meaningful.
        CorvaniAudioRecorder::setTickIntervalsForTesting(15ms, 40ms);
        auto r = newRecorder();
        QVERIFY(record(*r, 1));
        QCoro::waitFor(r->playPreview());
        QCOMPARE(r->state(), State::previewing);
        const double progress = r->previewProgress();

        if (interruption == u"pause")
            QCoro::waitFor(r->pausePreview());
        else if (interruption == u"discard")
            QCoro::waitFor(r->discardRecording());
        else
            QVERIFY(QCoro::waitFor(r->uploadAndSend(QStringLiteral("Voice message (00:01)"), kOpenContact)).ok());

        if (late == u"tick")
            QTest::qWait(120);  // three preview ticks' time
        else
            player->event(late, {{QStringLiteral("positionMs"), 900}});
        // Restored before the checks, because a failing QCOMPARE returns at once and would
        // otherwise leave the 40 ms tick in place for later tests.
        CorvaniAudioRecorder::setTickIntervalsForTesting(15ms, 1ms);
        QCOMPARE(r->state(), state);
        // Discard resets progress to zero. Pause and upload keep the value from before the
        // interruption, so the late event or ticks changed nothing.
        QCOMPARE(r->previewProgress(), interruption == u"discard" ? 0.0 : progress);
    }

    void pausedPreviewResumesWhereItStopped_data()
    {
        QTest::addColumn<bool>("player");
        QTest::addColumn<bool>("playerResumes");
        QTest::newRow("simulated") << false << false;
        QTest::newRow("player resumes") << true << true;
        QTest::newRow("player cannot resume: from the start") << true << false;
    }
    void pausedPreviewResumesWhereItStopped()
    {
        QFETCH(bool, player);
        QFETCH(bool, playerResumes);
        auto recording = writingRecorder(kM4a);
        std::unique_ptr<FakePlugin> fake;
        if (player) {
            fake = std::make_unique<FakePlugin>(kPlayback);
            if (!playerResumes)
                fake->answers.insert(QStringLiteral("resume"), ChannelResult::failure(QStringLiteral("Nothing paused")));
        }
        CorvaniAudioRecorder::setTickIntervalsForTesting(15ms, 40ms);
        // Restores the 1 ms preview tick on every exit, including a failed check and the early
        // return below.
        const auto restore = qScopeGuard([] { CorvaniAudioRecorder::setTickIntervalsForTesting(15ms, 1ms); });
        auto r = newRecorder();
        QVERIFY(record(*r, 2));
        QCoro::waitFor(r->playPreview());
        // 800 ms of the 2 s clip is progress 0.4. The simulated preview is instead waited on until
        // it reaches 0.4.
        if (fake)
            fake->event(QStringLiteral("position"), {{QStringLiteral("positionMs"), 800}});
        else
            QTRY_VERIFY(r->previewProgress() >= 0.4);
        QCoro::waitFor(r->pausePreview());
        const double paused = r->previewProgress();
        QVERIFY(paused > 0 && paused < 1);

        if (fake)
            fake->calls.clear();
        QCoro::waitFor(r->playPreview());
        QCOMPARE(r->state(), State::previewing);
        if (!fake) {
            QVERIFY(r->previewProgress() >= paused);
            QTRY_COMPARE(r->state(), State::stopped);  // runs on to the end
            QCOMPARE(r->previewProgress(), 1.0);
            // After the end a new play starts from the beginning.
            CorvaniAudioRecorder::setTickIntervalsForTesting(15ms, 10s);
            QCoro::waitFor(r->playPreview());
            QCOMPARE(r->previewProgress(), 0.0);
            return;
        }
        if (playerResumes) {
            // A successful "resume" is the only call sent and progress stays where it was paused.
            // A later position of 1200 ms then reads 0.6.
            QCOMPARE(fake->methods(), QStringList({"resume"}));
            QCOMPARE(r->previewProgress(), paused);
            fake->event(QStringLiteral("position"), {{QStringLiteral("positionMs"), 1200}});
            QCOMPARE(r->previewProgress(), 0.6);
        } else {
            // When "resume" fails, the recorder stops the player and plays from the start.
            // Progress drops to 0.0, and 200 ms then reads 0.1.
            QCOMPARE(fake->methods(), QStringList({"resume", "stop", "play"}));
            QCOMPARE(r->previewProgress(), 0.0);
            fake->event(QStringLiteral("position"), {{QStringLiteral("positionMs"), 200}});
            QCOMPARE(r->previewProgress(), 0.1);
        }
        fake->event(QStringLiteral("completed"));
        QCOMPARE(r->state(), State::stopped);
        QCOMPARE(r->previewProgress(), 1.0);
    }

    void pauseDuringThePlayersStopPlaysNothing()
    {
        auto recording = writingRecorder(kM4a);
        FakePlugin player(kPlayback);
        // Holds the answer to "stop", so playPreview is left suspended between the player's stop
        // and its play.
        player.held = QStringLiteral("stop");
        auto r = newRecorder();
        QVERIFY(record(*r, 1));
        // The task is kept rather than awaited. QTRY spins the event loop until the held stop call
        // is pending, and only then does the pause arrive.
        auto playing = r->playPreview();
        QTRY_VERIFY(player.pending != nullptr);
        QCoro::waitFor(r->pausePreview());
        player.release();
        QCoro::waitFor(std::move(playing));
        // Once the stop is released, the pause wins: play is never sent and the recorder stays
        // stopped.
        QVERIFY(!player.methods().contains(QStringLiteral("play")));
        QCOMPARE(r->state(), State::stopped);
    }

    void discardDeletesTheRecording()
    {
        auto recording = writingRecorder(kM4a);
        FakePlugin player(kPlayback);
        auto r = newRecorder();
        QString path;
        // The init-capture copies the old hook, so the new lambda calls the writer rather than
        // itself.
        recording->onCall = [&, write = recording->onCall](const Call& c) {
            write(c);
            if (c.method == u"start")
                path = c.args.value(QStringLiteral("path")).toString();
        };
        QVERIFY(QCoro::waitFor(r->startRecording()));
        QVERIFY(QFile::exists(path));
        QCoro::waitFor(r->discardRecording());
        QVERIFY(!QFile::exists(path));
        // The first three calls are create, hasPermission and start. A discard during recording
        // adds only "stop", and the file it wrote is deleted.
        QCOMPARE(recording->methods().mid(3), QStringList({"stop"}));  // create, hasPermission, start, stop
        QCOMPARE(r->elapsed(), 0s);
    }

    // The plug-in answers a stop once the file is complete; a discard or a new start in the
    // meantime wins, and a discard also removes the file that was finished after it.
    void lateStopAnswer_data()
    {
        QTest::addColumn<QString>("interruption");
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("fileKept");
        QTest::newRow("discard") << "discard" << State::idle << false;
        QTest::newRow("start again") << "start" << State::recording << true;
    }
    void lateStopAnswer()
    {
        QFETCH(QString, interruption);
        QFETCH(State, state);
        QFETCH(bool, fileKept);
        FakePlugin recording(kRecording);
        recording.held = QStringLiteral("stop");
        QString path;
        recording.onCall = [&](const Call& c) {
            // Only the first start's path is kept, and the stop answer names it. The second start
            // in the "start again" row therefore cannot change which file the late answer points
            // to.
            if (c.method == u"start" && path.isEmpty()) {
                path = c.args.value(QStringLiteral("path")).toString();
                recording.answers.insert(QStringLiteral("stop"), ChannelResult::success(path));
            }
        };
        auto r = newRecorder();
        QVERIFY(QCoro::waitFor(r->startRecording()));
        auto stopping = r->stopRecording();
        // Waits until the stop call is held, so the interruption happens while the stop is still
        // unanswered.
        QTRY_VERIFY(recording.pending != nullptr);
        if (interruption == u"discard")
            QCoro::waitFor(r->discardRecording());
        else
            QVERIFY(QCoro::waitFor(r->startRecording()));
        // The file is written only after the interruption, the way the plug-in would finish it
        // before answering. A discard must still remove it afterwards, while a new start leaves it
        // alone.
        QFile file(path);  // the plug-in finishes the file, then answers
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kM4a);
        file.close();
        recording.release();
        // The stale stop answer yields no clip, whichever interruption came first.
        QVERIFY(!QCoro::waitFor(std::move(stopping)));
        QCOMPARE(r->state(), state);
        QVERIFY(!r->clip());
        QCOMPARE(QFile::exists(path), fileKept);
        // Removed by hand, because the "start again" row leaves it in the temp folder.
        QFile::remove(path);
    }

    void upload_data()
    {
        QTest::addColumn<QString>("clip");      // "recorded", "synthetic" or "none"
        QTest::addColumn<QString>("contact");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("message");
        QTest::newRow("recorded clip") << "recorded" << kOpenContact << true << "Media sent.";
        // A contact the server does not know still causes a request, and the server's message is
        // passed back. Synthetic clips and a missing clip are never uploaded, and both report
        // kNoRecordingMessage.
        QTest::newRow("refused by the server") << "recorded" << "ct_missing" << true << "Contact not found.";
        QTest::newRow("synthetic clip") << "synthetic" << kOpenContact << false << CorvaniAudioRecorder::kNoRecordingMessage;
        QTest::newRow("no clip") << "none" << kOpenContact << false << CorvaniAudioRecorder::kNoRecordingMessage;
    }
    void upload()
    {
        QFETCH(QString, clip);
        QFETCH(QString, contact);
        QFETCH(bool, sent);
        QFETCH(QString, message);
        QVERIFY(startSignedIn());

        std::unique_ptr<FakePlugin> recording;
        if (clip == u"recorded")
            recording = writingRecorder(kM4a);
        auto r = newRecorder();
        if (clip != u"none")
            QVERIFY(record(*r, 3));
        // Read before the upload, because a finished upload clears the clip.
        const QString fileName = r->clip() ? r->clip()->fileName : QString();
        QList<State> seen;
        r->addListener([&] { seen << r->state(); });

        const Result<WhatsAppSent> response = QCoro::waitFor(r->uploadAndSend(QStringLiteral("Voice message (00:03)"), contact));
        QCOMPARE(response.message(), message);
        QCOMPARE(response.ok(), message == u"Media sent.");
        // After an upload, successful or not, the recorder ends idle with no clip and the clock at
        // zero.
        QCOMPARE(r->state(), State::idle);
        QVERIFY(!r->clip());
        QCOMPARE(r->elapsed(), 0s);
        const auto upload = server->lastRequest("/api/vendor/chat/send-media");
        QCOMPARE(upload.has_value(), sent);
        if (!sent)
            return;
        // The first notification after the upload starts shows the uploading state.
        QCOMPARE(seen.first(), State::uploading);
        const auto parts = devhttp::parseMultipart(upload->header("Content-Type"), upload->body);
        QVERIFY(parts);
        QStringList names;
        for (const auto& p : *parts)
            names << QString::fromUtf8(p.name);
        // The multipart order is contact, media type, file name, caption, then the file part,
        // which carries the file name, audio/m4a and the recorded bytes.
        QCOMPARE(names, QStringList({"contact_uid", "media_type", "file_name", "caption", "file"}));
        QCOMPARE(parts->at(0).bytes, contact.toUtf8());
        QCOMPARE(parts->at(1).bytes, QByteArray("audio"));
        QCOMPARE(parts->at(2).bytes, fileName.toUtf8());
        QCOMPARE(parts->at(3).bytes, QByteArray("Voice message (00:03)"));
        QCOMPARE(parts->at(4).fileName, fileName.toUtf8());
        QCOMPARE(parts->at(4).contentType, QByteArray("audio/m4a"));
        QCOMPARE(parts->at(4).bytes, kM4a);
    }

    void disposeReleasesBothHandles()
    {
        auto recording = writingRecorder(kM4a);
        FakePlugin player(kPlayback);
        auto r = newRecorder();
        int notified = 0;
        r->addListener([&] { ++notified; });
        QVERIFY(record(*r, 1));
        QCoro::waitFor(r->playPreview());
        // dispose sends "dispose" to both plug-ins as their last call.
        r->dispose();
        QCOMPARE(recording->methods().last(), QStringLiteral("dispose"));
        QCOMPARE(player.methods().last(), QStringLiteral("dispose"));
        const int before = notified;
        // After dispose, player events no longer reach the recorder's listeners.
        player.event(QStringLiteral("completed"));
        QCOMPARE(notified, before);
    }

    void waveform()
    {
        // The argument works as a seed: 42 gives 14 bars in [0.15, 1.0], the same bars every time,
        // while 43 gives different ones.
        const QList<double> bars = CorvaniAudioRecorder::generateWaveformSamples(42);
        QCOMPARE(bars.size(), 14);
        for (double b : bars)
            QVERIFY(b >= 0.15 && b <= 1.0);
        QCOMPARE(CorvaniAudioRecorder::generateWaveformSamples(42), bars);
        QVERIFY(CorvaniAudioRecorder::generateWaveformSamples(43) != bars);
    }

    void formattedDuration_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << qint64(59) << "00:59";
        QTest::newRow("61 s") << qint64(61) << "01:01";
        QTest::newRow("75 s") << qint64(75) << "01:15";
        // Minutes do not wrap into hours: 4500 s is 75 minutes and 0 seconds, shown as "75:00".
        QTest::newRow("75 min") << qint64(4500) << "75:00";
    }
    void formattedDuration()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        RecordedAudioClip clip;
        clip.duration = std::chrono::seconds(seconds);
        QCOMPARE(clip.formattedDuration(), text);
    }
};

QTEST_GUILESS_MAIN(TestAudioRecorder)
#include "tst_audiorecorder.moc"
