// The audio plug-ins for real, through their channels, on a private PulseAudio daemon whose
// only microphone hears what is played into its null sink: a recording of a known tone comes
// back as an MPEG-4 file that decodes to that tone, and playback of a file and of a WAV
// buffer reports rising positions, one completion, and honours pause and stop. The microphone
// is open only while a recording runs.
#include "audio_playback/AudioPlaybackPlugin.h"
#include "audio_recording/AudioRecordingPlugin.h"
#include "core/audio/CorvaniAudioRecorder.h"
#include "core/audio/PluginChannel.h"
#include "support/PulseAudioFixture.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <gst/gst.h>
#include <qcoro/qcorotask.h>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using audiochannel::kPlayback;
using audiochannel::kRecording;

namespace {

QCoro::Task<Result<WhatsAppSent>> noUpload(std::optional<QString>, QString, QByteArray, QString, QString, std::optional<QString>)
{
    co_return Result<WhatsAppSent>::failure(QStringLiteral("not sent"));
}

runtime::ChannelResult call(const QString& channel, const QString& method, QVariantMap args = {})
{
    return QCoro::waitFor(audiochannel::call(channel, method, std::move(args)));
}

qint64 create(const QString& channel)
{
    const runtime::ChannelResult r = call(channel, QStringLiteral("create"));
    return r.error.isEmpty() ? r.value.toLongLong() : 0;
}

QVariantMap withHandle(qint64 handle, QVariantMap args = {})
{
    args.insert(QStringLiteral("handle"), handle);
    return args;
}

// Events of one handle, in order.
struct EventLog {
    QList<qint64> positions;
    int completions = 0;
    qint64 recordedMs = 0;
    audiochannel::Subscription position, completion, recording;

    EventLog(const QString& channel, qint64 handle)
    {
        position = audiochannel::Subscription(channel, handle, QStringLiteral("position"), [this](const QVariantMap& e) {
            positions << e.value(QStringLiteral("positionMs")).toLongLong();
        });
        completion = audiochannel::Subscription(channel, handle, QStringLiteral("completed"),
                                                [this](const QVariantMap&) { ++completions; });
        recording = audiochannel::Subscription(channel, handle, QStringLiteral("recording"), [this](const QVariantMap& e) {
            recordedMs = e.value(QStringLiteral("durationMs")).toLongLong();
        });
    }
    bool rising() const { return positions.size() >= 2 && std::is_sorted(positions.begin(), positions.end()) && positions.last() > positions.first(); }
};

// Largest absolute sample of a decoded file, its length in ms, its format, and the pitch of
// its first channel counted from zero crossings where it is not silent. The pitch is the median
// over spans of 2,048 sounding samples: a dropout in the played tone (a busy machine) adds
// crossings to the span it falls in, not to the whole.
struct Decoded {
    static constexpr int kSpan = 2048;
    qint64 durationMs = 0;
    double peak = 0;
    int sampleRate = 0;
    int channels = 0;
    std::vector<int> spanCrossings;
    int crossings = 0;
    int spanFrames = 0;
    double lastSample = 0;
    bool ok = false;

    void add(double sample)
    {
        peak = std::max(peak, std::abs(sample));
        if (std::abs(sample) < 0.01)
            return;
        if ((sample > 0) != (lastSample > 0))
            ++crossings;
        lastSample = sample;
        if (++spanFrames == kSpan) {
            spanCrossings.push_back(crossings);
            crossings = 0;
            spanFrames = 0;
        }
    }
    double pitchHz() const
    {
        if (spanCrossings.empty())
            return 0;
        std::vector<int> sorted = spanCrossings;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        return sorted[sorted.size() / 2] / 2.0 * sampleRate / double(kSpan);
    }
};

Decoded decode(const QString& path)
{
    Decoded out;
    QAudioDecoder decoder;
    decoder.setSource(QUrl::fromLocalFile(path));
    bool finished = false;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, [&] {
        const QAudioBuffer buffer = decoder.read();
        const QAudioFormat f = buffer.format();
        out.sampleRate = f.sampleRate();
        out.channels = f.channelCount();
        const int step = std::max(1, f.channelCount());
        if (f.sampleFormat() == QAudioFormat::Int16) {
            const qint16* s = buffer.constData<qint16>();
            for (qsizetype i = 0; i < buffer.sampleCount(); i += step)
                out.add(double(s[i]) / 32768.0);
        } else if (f.sampleFormat() == QAudioFormat::Float) {
            const float* s = buffer.constData<float>();
            for (qsizetype i = 0; i < buffer.sampleCount(); i += step)
                out.add(double(s[i]));
        }
        out.durationMs = std::max<qint64>(out.durationMs, (buffer.startTime() + buffer.duration()) / 1000);
    });
    QObject::connect(&decoder, &QAudioDecoder::finished, [&] { finished = out.ok = true; });
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), [&] { finished = true; });
    decoder.start();
    (void)QTest::qWaitFor([&] { return finished; }, kEventWaitMs);
    return out;
}

}  // namespace

class TestAudioPlugins : public QObject {
    Q_OBJECT

    PulseAudioFixture pulse;
    QTemporaryDir folder;
    QString toneWav;      // 4 s of 440 Hz
    QString recordedFile; // from the recording test

private slots:
    void initTestCase()
    {
        QString why;
        if (!pulse.start(&why))
            QSKIP(qPrintable(QStringLiteral("No PulseAudio daemon could be started: ") + why));
        // On a machine without GStreamer's plug-in registry the media stack's first use scans
        // every installed plug-in on the calling thread, the UI thread: tens of seconds on two
        // busy cores. Done once here on a thread of its own, so no row is charged with it.
        std::atomic_bool scanned = false;
        std::thread scan([&scanned] {
            gst_init(nullptr, nullptr);
            scanned = true;
        });
        const bool inTime = QTest::qWaitFor([&scanned] { return scanned.load(); }, 240000);
        scan.join();
        QVERIFY(inTime);
        runtime::PluginRegistrar recording(QStringLiteral("AudioRecordingPlugin"));
        runtime::PluginRegistrar playback(QStringLiteral("AudioPlaybackPlugin"));
        AudioRecordingPluginRegisterWithRegistrar(recording.ref());
        AudioPlaybackPluginRegisterWithRegistrar(playback.ref());

        // A private temporary folder, so leftovers of a recording are this test's own.
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("tmp")));
        qputenv("TMPDIR", QFile::encodeName(folder.filePath(QStringLiteral("tmp"))));

        toneWav = folder.filePath(QStringLiteral("tone.wav"));
        QFile f(toneWav);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(CorvaniAudioRecorder::_generateWavBytes(4s));
    }

    void cleanupTestCase() { pulse.stop(); }

    void recordsTheMicrophoneToAnMpeg4File_data()
    {
        QTest::addColumn<int>("ms");
        QTest::newRow("first recording") << 3000;
        QTest::newRow("again on the same handle") << 1000;
    }
    void recordsTheMicrophoneToAnMpeg4File()
    {
        QFETCH(int, ms);
        static qint64 handle = 0;  // shared by the rows: the second records on the same handle
        if (!handle)
            handle = create(kRecording);
        QVERIFY(handle > 0);
        EventLog events(kRecording, handle);
        QCOMPARE(call(kRecording, QStringLiteral("hasPermission"), withHandle(handle)).value, QVariant(true));

        const QString path = folder.filePath(QStringLiteral("voice_note_%1.m4a").arg(ms));
        QVERIFY(pulse.playIntoSink(toneWav));
        const QVariantMap encoder{{QStringLiteral("codec"), QStringLiteral("aacLc")},
                                  {QStringLiteral("bitRate"), 128000},
                                  {QStringLiteral("sampleRate"), 44100},
                                  {QStringLiteral("numChannels"), 2}};
        const auto started = call(kRecording, QStringLiteral("start"),
                                  withHandle(handle, {{QStringLiteral("path"), path}, {QStringLiteral("encoder"), encoder}}));
        QVERIFY2(started.error.isEmpty(), qPrintable(started.error));
        QTRY_VERIFY_WITH_TIMEOUT(events.recordedMs >= ms, kEventWaitMs);
        const auto stopped = call(kRecording, QStringLiteral("stop"), withHandle(handle));
        QVERIFY2(stopped.error.isEmpty(), qPrintable(stopped.error));
        QCOMPARE(stopped.value.toString(), path);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(8).mid(4), QByteArray("ftyp"));  // an MPEG-4 container
        const Decoded decoded = decode(path);
        QVERIFY(decoded.ok);
        QVERIFY2(decoded.durationMs >= ms * 5 / 6, qPrintable(QString::number(decoded.durationMs)));
        QVERIFY2(decoded.peak > 0.05, qPrintable(QString::number(decoded.peak)));  // the tone, not silence
        // The encoder's settings, and samples played at the rate they were captured at.
        QCOMPARE(decoded.sampleRate, 44100);
        QCOMPARE(decoded.channels, 2);
        QVERIFY2(std::abs(decoded.pitchHz() - 440) < 25, qPrintable(QString::number(decoded.pitchHz())));
        if (ms == 3000)
            recordedFile = path;
        else
            QVERIFY(call(kRecording, QStringLiteral("dispose"), withHandle(handle)).error.isEmpty());
    }

    // The microphone is open only while a recording runs: not for a recorder that merely
    // exists, and not after its recording is stopped, discarded or released.
    void microphoneOpenOnlyWhileRecording_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("stop") << "stop";
        QTest::newRow("discard") << "discard";
        QTest::newRow("dispose") << "dispose";
    }
    void microphoneOpenOnlyWhileRecording()
    {
        QFETCH(QString, end);
        QVERIFY(pulse.playIntoSink(toneWav));
        bool flowing = false;
        const quint64 heard = runtime::ChannelRegistry::addEventListener(
            audiochannel::eventsOf(kRecording), [&](const QVariant& e) {
                if (e.toMap().value(QStringLiteral("durationMs")).toLongLong() >= 300)
                    flowing = true;
            });
        const auto forget = qScopeGuard([heard] { runtime::ChannelRegistry::removeEventListener(heard); });
        CorvaniAudioRecorder recorder(noUpload);
        QVERIFY(QCoro::waitFor(recorder.requestPermission()));  // the plug-in's handle exists now
        QCOMPARE(pulse.microphoneUsers(), 0);
        QVERIFY(QCoro::waitFor(recorder.startRecording()));
        QCOMPARE(pulse.microphoneUsers(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(flowing, kEventWaitMs);

        if (end == u"stop") {
            const auto clip = QCoro::waitFor(recorder.stopRecording());
            QVERIFY(clip && !clip->synthetic);
            QCOMPARE(clip->mimeType, QStringLiteral("audio/m4a"));
            QFile::remove(QDir::tempPath() + QLatin1Char('/') + clip->fileName);
        } else if (end == u"discard") {
            QCoro::waitFor(recorder.discardRecording());
        } else {
            recorder.dispose();
        }
        // The daemon learns of the closed stream over its own socket; give it a moment.
        QTRY_COMPARE_WITH_TIMEOUT(pulse.microphoneUsers(), 0, kEventWaitMs);
        QCOMPARE(QDir(QDir::tempPath()).entryList({QStringLiteral("corvani_capture_*")}), QStringList());
    }

    void playsToTheEnd_data()
    {
        QTest::addColumn<bool>("fromBytes");
        QTest::newRow("recorded file") << false;
        QTest::newRow("WAV buffer") << true;
    }
    void playsToTheEnd()
    {
        QFETCH(bool, fromBytes);
        if (!fromBytes && recordedFile.isEmpty())
            QSKIP("needs the recording test's file");
        const qint64 handle = create(kPlayback);
        EventLog events(kPlayback, handle);
        const QVariantMap source = fromBytes
            ? QVariantMap{{QStringLiteral("bytes"), CorvaniAudioRecorder::_generateWavBytes(2s)},
                          {QStringLiteral("mimeType"), QStringLiteral("audio/wav")}}
            : QVariantMap{{QStringLiteral("path"), recordedFile}};
        const auto played = call(kPlayback, QStringLiteral("play"), withHandle(handle, source));
        QVERIFY2(played.error.isEmpty(), qPrintable(played.error));
        QTRY_COMPARE_WITH_TIMEOUT(events.completions, 1, kEventWaitMs);
        QVERIFY(events.rising());
        QVERIFY(events.positions.last() >= 1500);
        call(kPlayback, QStringLiteral("dispose"), withHandle(handle));
        QCOMPARE(events.completions, 1);
    }

    void pauseAndStopEndThePositions_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("resumable");
        QTest::newRow("pause") << QStringLiteral("pause") << true;
        QTest::newRow("stop") << QStringLiteral("stop") << false;
    }
    void pauseAndStopEndThePositions()
    {
        QFETCH(QString, method);
        QFETCH(bool, resumable);
        const qint64 handle = create(kPlayback);
        EventLog events(kPlayback, handle);
        QVERIFY(call(kPlayback, QStringLiteral("play"), withHandle(handle, {{QStringLiteral("path"), toneWav}})).error.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!events.positions.isEmpty() && events.positions.last() >= 300, kEventWaitMs);
        QVERIFY(call(kPlayback, method, withHandle(handle)).error.isEmpty());
        const qsizetype seen = events.positions.size();
        QTest::qWait(600);  // long enough for several position reports had it kept playing
        QCOMPARE(events.positions.size(), seen);
        QCOMPARE(events.completions, 0);
        // A paused clip goes on from where it stopped; a stopped one has nothing to resume.
        const qint64 pausedAt = events.positions.last();
        const auto resumed = call(kPlayback, QStringLiteral("resume"), withHandle(handle));
        QCOMPARE(resumed.error.isEmpty(), resumable);
        if (resumable) {
            QTRY_VERIFY_WITH_TIMEOUT(events.positions.size() > seen, kEventWaitMs);
            QVERIFY2(events.positions.at(seen) >= pausedAt - 50, "the clip started over");
        }
        call(kPlayback, QStringLiteral("dispose"), withHandle(handle));
    }

    // Last: it takes the microphone away.
    void noInputMeansNoPermission()
    {
        const qint64 handle = create(kRecording);
        QVERIFY(pulse.removeMicrophone());
        QTRY_COMPARE_WITH_TIMEOUT(call(kRecording, QStringLiteral("hasPermission"), withHandle(handle)).value,
                                  QVariant(false), kEventWaitMs);
        call(kRecording, QStringLiteral("dispose"), withHandle(handle));
    }
};

QTEST_MAIN(TestAudioPlugins)
#include "tst_audioplugins.moc"
