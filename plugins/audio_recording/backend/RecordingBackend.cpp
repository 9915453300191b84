#include "AacEncoder.h"
#include "WavWriter.h"
#include "runtime/BackendLibrary.h"
#include "runtime/ChannelRegistry.h"
#include "runtime/PluginHandles.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QCoreApplication>
#include <QMediaDevices>
#include <memory>

// Voice-note recording. The microphone is captured as plain samples from the moment a
// recording starts (the media recorder's own pipeline takes far longer to deliver its first
// audio) and is closed when it stops; the samples are then encoded to AAC-LC in an MPEG-4
// audio file. Qt exposes no gain, echo or noise switches, so those settings have nothing to
// switch on. The microphone is open only while a recording runs. The recording plug-in loads
// this library when a voice note is first recorded.
//
// Methods (arguments are maps; "handle" names the recorder):
//   create -> handle             hasPermission -> bool (a microphone is listed)
//   start {path, encoder} -> true   stop -> the written file's path, or null
//   dispose -> null
// Events on "corvani/audio_recording/events": {"handle", "event": "recording", "durationMs"}
// while audio is being captured.
namespace {

const QString kEvents = QStringLiteral("corvani/audio_recording/events");

// One recording under way. The source goes first, so the microphone closes before the
// samples' file does.
struct Capture {
    QString path;
    aacencoder::Settings settings;
    std::unique_ptr<WavWriter> samples;
    std::unique_ptr<QAudioSource> source;
};

struct Recorder {
    qint64 handle = 0;
    std::unique_ptr<Capture> capture;
};

runtime::PluginHandles<Recorder>& recorders()
{
    return runtime::PluginHandles<Recorder>::instance();
}

using runtime::ChannelResult;
ChannelResult ok(QVariant value = {}) { return ChannelResult::success(std::move(value)); }
ChannelResult failure(const QString& message) { return ChannelResult::failure(message); }

aacencoder::Settings settingsOf(const QVariantMap& encoder)
{
    aacencoder::Settings s;
    s.bitRate = encoder.value(QStringLiteral("bitRate"), s.bitRate).toInt();
    s.sampleRate = encoder.value(QStringLiteral("sampleRate"), s.sampleRate).toInt();
    s.channels = encoder.value(QStringLiteral("numChannels"), s.channels).toInt();
    return s;
}

// The encoder's own rate and channels when the microphone offers them, so nothing is
// resampled; otherwise what the microphone prefers, converted while encoding.
QAudioFormat captureFormat(const QAudioDevice& device, const aacencoder::Settings& settings)
{
    QAudioFormat format;
    format.setSampleRate(settings.sampleRate);
    format.setChannelCount(settings.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return device.isFormatSupported(format) ? format : device.preferredFormat();
}

qint64 create()
{
    return recorders().create([](qint64 handle) {
        auto r = std::make_unique<Recorder>();
        r->handle = handle;
        return r;
    });
}

runtime::ChannelResult start(Recorder& r, const QVariantMap& args)
{
    const QString path = args.value(QStringLiteral("path")).toString();
    if (path.isEmpty())
        return failure(QStringLiteral("No file path to record to"));
    if (r.capture)
        return failure(QStringLiteral("Already recording"));
    // Asked at every start: picks up a microphone plugged in since the last recording.
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return failure(QStringLiteral("No microphone"));

    auto capture = std::make_unique<Capture>();
    capture->path = path;
    capture->settings = settingsOf(args.value(QStringLiteral("encoder")).toMap());
    const QAudioFormat format = captureFormat(device, capture->settings);
    capture->samples = std::make_unique<WavWriter>(format, [handle = r.handle](qint64 ms) {
        runtime::ChannelRegistry::sendEvent(kEvents, QVariantMap{{QStringLiteral("handle"), handle},
                                                                 {QStringLiteral("event"), QStringLiteral("recording")},
                                                                 {QStringLiteral("durationMs"), ms}});
    });
    if (!capture->samples->create())
        return failure(QStringLiteral("The recording could not be written: ") + capture->samples->errorString());
    capture->source = std::make_unique<QAudioSource>(device, format);
    capture->source->start(capture->samples.get());
    if (capture->source->error() != QAudio::NoError)
        return failure(QStringLiteral("The microphone could not be opened"));
    r.capture = std::move(capture);
    return ok(true);
}

void stop(Recorder& r, runtime::ChannelReply reply)
{
    std::unique_ptr<Capture> capture = std::move(r.capture);
    if (!capture) {
        reply(ok(QVariant()));
        return;
    }
    capture->source.reset();  // the microphone closes here
    std::shared_ptr<WavWriter> samples = std::move(capture->samples);
    if (!samples->finish()) {
        reply(failure(QStringLiteral("The recording could not be written")));
        return;
    }
    if (samples->dataBytes() == 0) {
        reply(failure(QStringLiteral("The microphone delivered no audio")));
        return;
    }
    // Answered once the file is complete; the samples' file goes with the last copy of `samples`.
    aacencoder::encode(samples->fileName(), capture->path, capture->settings,
                       [samples, reply = std::move(reply), path = capture->path](const QString& error) {
                           reply(error.isEmpty() ? ok(path) : failure(error));
                       });
}

void handle(const QString& method, const QVariant& arguments, runtime::ChannelReply reply)
{
    if (method == QLatin1String("create")) {
        reply(ok(create()));
        return;
    }
    const QVariantMap args = arguments.toMap();
    Recorder* r = recorders().find(args);
    if (method == QLatin1String("hasPermission")) {
        // Qt 6.4 has no permission API: a computer that lists a microphone may record.
        reply(ok(!QMediaDevices::audioInputs().isEmpty()));
        return;
    }
    if (!r) {
        reply(failure(QStringLiteral("Unknown recorder handle")));
        return;
    }
    if (method == QLatin1String("start")) {
        reply(start(*r, args));
    } else if (method == QLatin1String("stop")) {
        stop(*r, std::move(reply));
    } else if (method == QLatin1String("dispose")) {
        // Closes the microphone of a recording under way; nothing of it is kept.
        recorders().release(args);
        reply(ok());
    } else {
        reply(ChannelResult::unknownMethod());
    }
}

}  // namespace

extern "C" Q_DECL_EXPORT void CorvaniAudioRecordingBackend(const QString& method, const QVariant& arguments,
                                                            runtime::ChannelReply reply)
{
    handle(method, arguments, std::move(reply));
}
static_assert(std::is_same_v<decltype(&CorvaniAudioRecordingBackend), runtime::BackendHandler>);
