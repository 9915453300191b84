#include "AudioRecordingPlugin.h"

#include "runtime/ChannelRegistry.h"
#include "runtime/PluginHandles.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QCoreApplication>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QUrl>
#include <map>
#include <memory>

// Voice-note recording on Qt Multimedia. Each handle owns a capture session, its microphone
// input and a recorder writing AAC-LC in an MPEG-4 audio file. Qt exposes no gain, echo or
// noise switches, so those settings have nothing to switch on.
//
// Methods (arguments are maps; "handle" names the recorder):
//   create -> handle             hasPermission -> bool (a microphone is listed)
//   start {path, encoder} -> true   stop -> the written file's path, or null
//   dispose -> null
// Events on "corvani/audio_recording/events": {"handle", "event": "recording", "durationMs"}
// while audio is being written.
namespace {

const QString kChannel = QStringLiteral("corvani/audio_recording");
const QString kEvents = QStringLiteral("corvani/audio_recording/events");

// One recording's capture objects. A recorder that has written once does not start writing
// again under the media backend used here, so every recording gets fresh ones.
struct Capture {
    QMediaCaptureSession session;
    QAudioInput input;
    QMediaRecorder recorder;
    bool used = false;
};

struct Recorder {
    qint64 handle = 0;
    std::unique_ptr<Capture> capture;
    std::vector<runtime::ChannelReply> pendingStops;
};

runtime::PluginHandles<Recorder>& recorders()
{
    return runtime::PluginHandles<Recorder>::instance();
}

using runtime::ChannelResult;
ChannelResult ok(QVariant value = {}) { return ChannelResult::success(std::move(value)); }
ChannelResult failure(const QString& message) { return ChannelResult::failure(message); }

void answerStops(Recorder& r, const runtime::ChannelResult& result)
{
    for (auto& reply : std::exchange(r.pendingStops, {}))
        reply(result);
}

QVariant writtenFile(const QMediaRecorder& recorder)
{
    const QUrl location = recorder.actualLocation().isEmpty() ? recorder.outputLocation() : recorder.actualLocation();
    const QString path = location.isLocalFile() ? location.toLocalFile() : location.toString();
    return path.isEmpty() ? QVariant() : QVariant(path);
}

// Wires the session, input and recorder, so a start only has to begin writing.
void prepareCapture(Recorder& r)
{
    r.capture = std::make_unique<Capture>();
    Capture* c = r.capture.get();
    c->input.setDevice(QMediaDevices::defaultAudioInput());
    c->session.setAudioInput(&c->input);
    c->session.setRecorder(&c->recorder);
    Recorder* owner = &r;
    QObject::connect(&c->recorder, &QMediaRecorder::recorderStateChanged, &c->recorder,
                     [owner, c](QMediaRecorder::RecorderState state) {
                         if (state == QMediaRecorder::StoppedState)
                             answerStops(*owner, ok(writtenFile(c->recorder)));
                     });
    QObject::connect(&c->recorder, &QMediaRecorder::errorOccurred, &c->recorder,
                     [owner, c](QMediaRecorder::Error, const QString& message) {
                         if (c->recorder.recorderState() == QMediaRecorder::StoppedState)
                             answerStops(*owner, failure(message));
                     });
    QObject::connect(&c->recorder, &QMediaRecorder::durationChanged, &c->recorder, [handle = r.handle](qint64 ms) {
        if (ms > 0)
            runtime::ChannelRegistry::sendEvent(kEvents, QVariantMap{{QStringLiteral("handle"), handle},
                                                                     {QStringLiteral("event"), QStringLiteral("recording")},
                                                                     {QStringLiteral("durationMs"), ms}});
    });
}

qint64 create()
{
    return recorders().create([](qint64 handle) {
        auto r = std::make_unique<Recorder>();
        r->handle = handle;
        prepareCapture(*r);
        return r;
    });
}

runtime::ChannelResult start(Recorder& r, const QVariantMap& args)
{
    const QString path = args.value(QStringLiteral("path")).toString();
    if (path.isEmpty())
        return failure(QStringLiteral("No file path to record to"));
    if (r.capture->recorder.recorderState() != QMediaRecorder::StoppedState)
        return failure(QStringLiteral("Already recording"));
    // Also picks up a microphone plugged in since the last recording.
    if (r.capture->used || r.capture->input.device().isNull())
        prepareCapture(r);
    Capture& c = *r.capture;
    c.used = true;
    const QVariantMap encoder = args.value(QStringLiteral("encoder")).toMap();
    QMediaFormat format(QMediaFormat::Mpeg4Audio);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    c.recorder.setMediaFormat(format);
    c.recorder.setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
    c.recorder.setAudioBitRate(encoder.value(QStringLiteral("bitRate"), 128000).toInt());
    c.recorder.setAudioSampleRate(encoder.value(QStringLiteral("sampleRate"), 44100).toInt());
    c.recorder.setAudioChannelCount(encoder.value(QStringLiteral("numChannels"), 2).toInt());
    c.recorder.setOutputLocation(QUrl::fromLocalFile(path));
    c.recorder.record();
    if (c.recorder.error() != QMediaRecorder::NoError)
        return failure(c.recorder.errorString());
    return ok(true);
}

void stop(Recorder& r, runtime::ChannelReply reply)
{
    if (r.capture->recorder.recorderState() == QMediaRecorder::StoppedState) {
        reply(ok(QVariant()));
        return;
    }
    // Answered once the file is complete.
    r.pendingStops.push_back(std::move(reply));
    r.capture->recorder.stop();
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
        answerStops(*r, failure(QStringLiteral("Recorder released")));
        recorders().release(args);
        reply(ok());
    } else {
        reply(ChannelResult::unknownMethod());
    }
}

}  // namespace

void AudioRecordingPluginRegisterWithRegistrar(CorvaniPluginRegistrarRef registrarRef)
{
    runtime::PluginRegistrar* registrar = runtime::PluginRegistrar::fromRef(registrarRef);
    registrar->setChannelHandler(kChannel, handle);
}
