/*
 * Drives one voice note through idle, recording, stopped, previewing and uploading. It talks to
 * the recording and playback plug-ins through awaitable channel calls. When a plug-in is missing
 * or refuses, it falls back to a timer-driven clock, a generated 440 Hz WAV and simulated preview
 * progress. Plug-in objects are created lazily on first use, and a failed create marks that side
 * unavailable for the recorder's life. Every visible change ends in _notify, which runs the
 * listeners. Each coroutine keeps a QPointer to itself and rechecks it and _state after every
 * await, because a discard, restart or destruction can happen while a call is pending.
 */
#include "core/audio/CorvaniAudioRecorder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtEndian>
#include <cmath>
#include <numbers>
#include <random>

using namespace std::chrono_literals;
using audiochannel::failed;

const QString CorvaniAudioRecorder::kNoRecordingMessage = QStringLiteral("No voice recording available to upload.");
const QString CorvaniAudioRecorder::kNothingDeliveredMessage = QStringLiteral("No audio was recorded.");

namespace {

// Read only when a timer is created, so setTickIntervalsForTesting affects timers started after
// it, in every recorder instance.
std::chrono::milliseconds g_recordingTick = 1000ms;
std::chrono::milliseconds g_previewTick = 100ms;

// Milliseconds since the epoch as decimal text, used in the temp recording path and in generated
// clip names.
QString nowMs()
{
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

// Every plug-in call names its object through this map.
QVariantMap handleArgs(qint64 handle)
{
    return {{QStringLiteral("handle"), handle}};
}

// The fixed encoder settings of every voice note.
QVariantMap encoderSettings()
{
    return {{QStringLiteral("codec"), QStringLiteral("aacLc")},
            {QStringLiteral("bitRate"), 128000},
            {QStringLiteral("sampleRate"), 44100},
            {QStringLiteral("numChannels"), 2},
            {QStringLiteral("autoGain"), false},
            {QStringLiteral("echoCancel"), false},
            {QStringLiteral("noiseSuppress"), false}};
}

// The file's bytes when it exists and holds any; nothing otherwise (unreadable included).
std::optional<QByteArray> recordedBytes(const QString& path)
{
    QFile file(path);
    // An empty path, which means no plug-in recording was started, short-circuits before any file
    // access.
    if (path.isEmpty() || !file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// A refusal in the plug-in's own words, when it gave any.
QString reasonOf(const runtime::ChannelResult& refused)
{
    // Whitespace-only words count as none, so an error of "  " falls back to
    // kNothingDeliveredMessage.
    const QString words = refused.error.trimmed();
    return words.isEmpty() ? CorvaniAudioRecorder::kNothingDeliveredMessage : words;
}

QString lastPathComponent(const QString& path)
{
    // Splits on whichever separator appears last, so both slash styles work; with neither, the cut
    // is -1 and mid(0) returns the whole path.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

}  // namespace

// Minutes and seconds, each padded to two digits: 75 s gives "01:15", and minutes past 99 widen,
// so 6000 s gives "100:00".
QString RecordedAudioClip::formattedDuration() const
{
    const qint64 total = duration.count();
    return QStringLiteral("%1:%2")
        .arg(total / 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

CorvaniAudioRecorder::CorvaniAudioRecorder(MediaUploader uploader, QObject* parent)
    : QObject(parent), _uploader(std::move(uploader))
{
}

// Releases the plug-in objects and drops the listeners through dispose; a second dispose after an
// explicit one finds nothing left to release.
CorvaniAudioRecorder::~CorvaniAudioRecorder()
{
    dispose();
}

void CorvaniAudioRecorder::setTickIntervalsForTesting(std::chrono::milliseconds recording,
                                                      std::chrono::milliseconds preview)
{
    g_recordingTick = recording;
    g_previewTick = preview;
}

// Ids start at 1 and only grow, so a removed id is never handed out again.
quint64 CorvaniAudioRecorder::addListener(Listener listener)
{
    _listeners.append({++_lastListenerId, std::move(listener)});
    return _lastListenerId;
}

void CorvaniAudioRecorder::removeListener(quint64 id)
{
    _listeners.removeIf([id](const auto& entry) { return entry.first == id; });
}

// Iterates a copy, so a listener removed by an earlier one in the same pass is still called this
// time.
void CorvaniAudioRecorder::_notify()
{
    const auto listeners = _listeners;  // a listener may remove itself
    for (const auto& entry : listeners)
        entry.second();
}

// Creates the plug-in object for the channel once and caches its id in `handle`. A failed or
// non-numeric create sets `unavailable`, after which every call returns nothing without asking
// again.
QCoro::Task<std::optional<qint64>> CorvaniAudioRecorder::_handle(const QString& channel,
                                                                 std::optional<qint64>& handle, bool& unavailable)
{
    if (unavailable || handle)
        co_return unavailable ? std::nullopt : std::optional<qint64>(handle);
    QPointer<CorvaniAudioRecorder> self(this);
    const runtime::ChannelResult created = co_await audiochannel::call(channel, QStringLiteral("create"));
    // After destruction, `handle` and `unavailable` refer to freed members, so nothing is written.
    if (!self)
        co_return std::nullopt;
    bool isNumber = false;
    const qint64 id = created.value.toLongLong(&isNumber);
    // A create answering "7" caches 7, while an error, a not-implemented answer or a non-number
    // such as "abc" marks the side unavailable.
    if (failed(created) || !isNumber) {
        unavailable = true;
        co_return std::nullopt;
    }
    handle = id;
    co_return id;
}

QCoro::Task<std::optional<qint64>> CorvaniAudioRecorder::_recorder()
{
    return _handle(audiochannel::kRecording, _recorderHandle, _recorderUnavailable);
}

QCoro::Task<std::optional<qint64>> CorvaniAudioRecorder::_player()
{
    return _handle(audiochannel::kPlayback, _playerHandle, _playerUnavailable);
}

// Answers true whenever permission cannot be asked: no plug-in, a failed call, a non-boolean
// answer or a destroyed recorder. Only an explicit false from hasPermission refuses.
QCoro::Task<bool> CorvaniAudioRecorder::requestPermission()
{
    QPointer<CorvaniAudioRecorder> self(this);
    const std::optional<qint64> handle = co_await _recorder();
    if (!self || !handle)
        co_return true;
    const runtime::ChannelResult r =
        co_await audiochannel::call(audiochannel::kRecording, QStringLiteral("hasPermission"), handleArgs(*handle));
    if (failed(r) || r.value.typeId() != QMetaType::Bool)
        co_return true;
    co_return r.value.toBool();
}

// False when already recording, when permission is refused or when the recorder goes away.
// Otherwise it clears the previous clip and preview, starts the plug-in when there is one, and
// starts the clock.
QCoro::Task<bool> CorvaniAudioRecorder::startRecording()
{
    if (_state == AudioRecordState::recording)
        co_return false;
    QPointer<CorvaniAudioRecorder> self(this);
    const bool permitted = co_await requestPermission();
    // A second start that came in while the permission was asked has already begun.
    if (!self || !permitted || _state == AudioRecordState::recording)
        co_return false;

    _state = AudioRecordState::recording;
    _elapsed = 0s;
    _clip.reset();
    _previewProgress = 0;
    if (_previewTimer)
        _previewTimer->stop();
    _recordingPath.reset();
    _failure.clear();

    // The handle can only exist after the create inside requestPermission succeeded; without it no
    // path is made, and stopping later finds no file.
    if (_recorderHandle && !_recorderUnavailable) {
        const QString path = QDir::tempPath() + QStringLiteral("/voice_note_") + nowMs() + QStringLiteral(".m4a");
        _recordingPath = path;
        QVariantMap args = handleArgs(*_recorderHandle);
        args.insert(QStringLiteral("path"), path);
        args.insert(QStringLiteral("encoder"), encoderSettings());
        // A refused start records nothing; the clock still runs, and stopping gives the synthetic
        // clip with the plug-in's reason.
        const runtime::ChannelResult started =
            co_await audiochannel::call(audiochannel::kRecording, QStringLiteral("start"), args);
        // A discard or stop during the start call has already changed the state; the start still
        // reports true while the recorder exists.
        if (!self || _state != AudioRecordState::recording)
            co_return self != nullptr;
        if (failed(started))
            _failure = reasonOf(started);
    }

    // The previous ticker is deleted first, so a restart never leaves two clocks running.
    delete _ticker;
    _ticker = new QTimer(this);
    _ticker->setInterval(g_recordingTick);
    // The tick count lives in the lambda and restarts at 0 with each ticker. _elapsed is therefore
    // ticks times one second whatever the interval: with a 50 ms test tick, the third tick reads 3
    // s.
    connect(_ticker, &QTimer::timeout, this, [this, ticks = 0]() mutable {
        _elapsed = std::chrono::seconds(++ticks);
        _notify();
    });
    _ticker->start();
    _notify();
    co_return true;
}

// Stops the clock and asks the plug-in to finish the file. It builds the clip from the path the
// plug-in answers, else the start path, else a generated WAV.
QCoro::Task<std::optional<RecordedAudioClip>> CorvaniAudioRecorder::stopRecording()
{
    if (_state != AudioRecordState::recording)
        co_return std::optional<RecordedAudioClip>(_clip);  // a copy: QCoro moves what co_return names
    if (_ticker)
        _ticker->stop();
    // A stop before the first tick still gives a one-second clip: 0 s elapsed becomes 1 s.
    const std::chrono::seconds duration = std::max(_elapsed, std::chrono::seconds(1));
    // Set before the await, so the check after it can tell that a discard (idle) or a new start
    // (recording) happened meanwhile.
    _state = AudioRecordState::stopped;

    QString path = _recordingPath.value_or(QString());
    if (_recorderHandle && !_recorderUnavailable) {
        QPointer<CorvaniAudioRecorder> self(this);
        // Compared after the await: a different count means discardRecording ran while the plug-in
        // was stopping.
        const quint64 discards = _discards;
        const runtime::ChannelResult r =
            co_await audiochannel::call(audiochannel::kRecording, QStringLiteral("stop"), handleArgs(*_recorderHandle));
        if (!self)
            co_return std::nullopt;
        // The plug-in's answer is the path it actually wrote; a failed stop contributes no path.
        const QString answered = failed(r) ? QString() : r.value.toString();
        // Discarded or started again while the plug-in finished the file. A discard also throws
        // away the file the plug-in wrote after it.
        if (_state != AudioRecordState::stopped) {
            // Only a discard removes files; a restart leaves the old file, since the new recording
            // has its own timestamped path.
            if (_discards != discards) {
                QFile::remove(path);
                if (!answered.isEmpty())
                    QFile::remove(answered);
            }
            // Whatever the newer state holds, which is no clip after either a discard or a
            // restart.
            co_return std::optional<RecordedAudioClip>(_clip);
        }
        if (!answered.isEmpty())
            path = answered;
        // A refusal at start is kept over one at stop, so the reported reason is the earliest.
        if (failed(r) && _failure.isEmpty())
            _failure = reasonOf(r);
    }
    // With no plug-in, the generated clip carries no failure text, because nothing was expected to
    // be recorded.
    const bool pluginRecorded = _recorderHandle && !_recorderUnavailable;

    RecordedAudioClip clip;
    clip.duration = duration;
    // A readable non-empty file becomes the clip; its MIME type follows the extension
    // case-insensitively, so ".WAV" gives audio/wav and anything else gives audio/m4a.
    if (const std::optional<QByteArray> bytes = recordedBytes(path)) {
        clip.bytes = *bytes;
        clip.fileName = lastPathComponent(path);
        clip.mimeType = clip.fileName.toLower().endsWith(QLatin1String(".wav")) ? QStringLiteral("audio/wav")
                                                                               : QStringLiteral("audio/m4a");
    } else {
        // Otherwise a tone of the same whole-second duration is generated and flagged synthetic,
        // which uploadAndSend refuses to send.
        clip.bytes = _generateWavBytes(duration);
        clip.fileName = QStringLiteral("voice_note_") + nowMs() + QStringLiteral(".wav");
        clip.mimeType = QStringLiteral("audio/wav");
        clip.synthetic = true;
        if (pluginRecorded)
            clip.failure = _failure.isEmpty() ? kNothingDeliveredMessage : _failure;
    }
    clip.sizeBytes = clip.bytes.size();
    _clip = std::move(clip);
    _notify();
    co_return std::optional<RecordedAudioClip>(_clip);
}

// Returns text only when the clip just built carries a plug-in failure and is still the current
// clip. That clip is then discarded, so the composer goes back to idle instead of previewing it.
QCoro::Task<QString> CorvaniAudioRecorder::stopForPreview()
{
    QPointer<CorvaniAudioRecorder> self(this);
    const std::optional<RecordedAudioClip> clip = co_await stopRecording();
    if (!self || !clip || clip->failure.isEmpty() || !_clip || _clip->failure.isEmpty())
        co_return QString();
    co_await discardRecording();
    co_return QStringLiteral("Recording failed: ") + clip->failure;
}

// The preview coroutines are started without being awaited; in idle, recording or uploading the
// toggle does nothing.
void CorvaniAudioRecorder::togglePreview()
{
    if (_state == AudioRecordState::previewing)
        pausePreview();
    else if (_state == AudioRecordState::stopped)
        playPreview();
}

QCoro::Task<void> CorvaniAudioRecorder::playPreview()
{
    if (!_clip)
        co_return;
    // A preview paused part-way continues from there; one that ran to its end starts over.
    const bool resuming = _previewProgress > 0 && _previewProgress < 1;
    // Set before any await, so a pause or discard during the plug-in calls is caught by the state
    // checks below.
    _state = AudioRecordState::previewing;
    if (!resuming)
        _previewProgress = 0;
    _notify();

    QPointer<CorvaniAudioRecorder> self(this);
    const std::optional<qint64> handle = co_await _player();
    if (!self)
        co_return;
    bool playing = false;
    // Resume is tried only when an earlier play left its position listener active. A pause keeps
    // the listeners, while a discard or a failed play cancels them.
    if (resuming && handle && _state == AudioRecordState::previewing && _positionSubscription.active()) {
        // The player holds the clip at the paused position, its subscriptions still live.
        const runtime::ChannelResult resumed =
            co_await audiochannel::call(audiochannel::kPlayback, QStringLiteral("resume"), handleArgs(*handle));
        if (!self)
            co_return;
        // A successful resume leaves the existing listeners to drive progress from the paused
        // position.
        if (!failed(resumed))
            co_return;
        _cancelSubscriptions();
        _previewProgress = 0;  // the player starts the clip again below
        _notify();
    }
    if (handle && _state == AudioRecordState::previewing) {
        // The player is stopped first so the clip is loaded fresh; a failed stop skips straight to
        // the simulated preview.
        const runtime::ChannelResult stopped =
            co_await audiochannel::call(audiochannel::kPlayback, QStringLiteral("stop"), handleArgs(*handle));
        if (!self || _state != AudioRecordState::previewing)
            co_return;
        if (!failed(stopped) && _clip) {
            QVariantMap args = handleArgs(*handle);
            // The recorded file is played by path while it exists; otherwise the clip's bytes and
            // MIME type go to the player, which covers the generated WAV.
            if (_recordingPath && QFile::exists(*_recordingPath)) {
                args.insert(QStringLiteral("path"), *_recordingPath);
            } else {
                args.insert(QStringLiteral("bytes"), _clip->bytes);
                args.insert(QStringLiteral("mimeType"), _clip->mimeType);
            }
            // Listeners are attached before play so early events are not missed; assigning cancels
            // any earlier listener for the same event.
            _positionSubscription =
                audiochannel::Subscription(audiochannel::kPlayback, *handle, QStringLiteral("position"),
                                           [this](const QVariantMap& event) {
                                               if (_state != AudioRecordState::previewing || !_clip)
                                                   return;
                                               // The divisor has a 1 ms floor, and progress is
                                               // capped at 1: 1500 ms into a 3 s clip gives 0.5.
                                               const double durationMs =
                                                   std::max<double>(1.0, double(_clip->duration.count()) * 1000.0);
                                               const double position =
                                                   event.value(QStringLiteral("positionMs")).toDouble();
                                               _previewProgress = std::min(1.0, position / durationMs);
                                               _notify();
                                           });
            _completionSubscription = audiochannel::Subscription(
                audiochannel::kPlayback, *handle, QStringLiteral("completed"), [this](const QVariantMap&) {
                    if (_state != AudioRecordState::previewing)
                        return;
                    _state = AudioRecordState::stopped;
                    _previewProgress = 1;
                    _notify();
                });
            const runtime::ChannelResult played =
                co_await audiochannel::call(audiochannel::kPlayback, QStringLiteral("play"), args);
            if (!self)
                co_return;
            playing = !failed(played);
            // Dropped on a failed play so no listener outlives the attempt; the simulated preview
            // below takes over.
            if (!playing)
                _cancelSubscriptions();
        }
    }
    // A missing player, a failed stop or a failed play all end here, unless the preview was paused
    // or discarded meanwhile.
    if (!playing && _clip && _state == AudioRecordState::previewing)
        _startSimulatedPreview();
}

// Each tick adds 0.1 / duration, continuing from the current progress. With the default 100 ms
// tick, a 5 s clip steps 0.02 and ends after about 50 ticks, close to its real length. Callers
// must have a clip.
void CorvaniAudioRecorder::_startSimulatedPreview()
{
    const double step = 0.1 / double(std::max<qint64>(1, _clip->duration.count()));
    delete _previewTimer;
    _previewTimer = new QTimer(this);
    _previewTimer->setInterval(g_previewTick);
    QTimer* timer = _previewTimer;
    // The lambda stops its own timer once the state leaves previewing, for example after a pause
    // or a discard.
    connect(timer, &QTimer::timeout, this, [this, timer, step] {
        if (_state != AudioRecordState::previewing) {
            timer->stop();
            return;
        }
        _previewProgress += step;
        if (_previewProgress >= 1) {
            _previewProgress = 1;
            _state = AudioRecordState::stopped;
            timer->stop();
        }
        _notify();
    });
    timer->start();
}

QCoro::Task<void> CorvaniAudioRecorder::pausePreview()
{
    // Only a running preview pauses: a recorder without a clip must not end up "stopped".
    if (_state != AudioRecordState::previewing)
        co_return;
    // Progress is kept, so the next playPreview continues the simulated preview from the same
    // fraction.
    if (_previewTimer)
        _previewTimer->stop();
    _state = AudioRecordState::stopped;
    _notify();
    // The plug-in pause is sent after the state and listeners are updated, so the bar reacts
    // without waiting for the player.
    if (_playerHandle && !_playerUnavailable)
        co_await audiochannel::call(audiochannel::kPlayback, QStringLiteral("pause"), handleArgs(*_playerHandle));
}

void CorvaniAudioRecorder::_stopTimers()
{
    if (_ticker)
        _ticker->stop();
    if (_previewTimer)
        _previewTimer->stop();
}

void CorvaniAudioRecorder::_cancelSubscriptions()
{
    _positionSubscription.cancel();
    _completionSubscription.cancel();
}

// Resets to idle at once, then stops the plug-ins and deletes the file of the start path.
QCoro::Task<void> CorvaniAudioRecorder::discardRecording()
{
    _stopTimers();
    _cancelSubscriptions();
    const bool wasRecording = _state == AudioRecordState::recording;
    // Taking the path out means a stop still finishing cannot use it; the counter bump tells that
    // stop to remove the files itself.
    const std::optional<QString> path = std::exchange(_recordingPath, std::nullopt);
    ++_discards;
    // Idle at once, so a late tick, position or completion finds nothing to change.
    _state = AudioRecordState::idle;
    _elapsed = 0s;
    _clip.reset();
    _previewProgress = 0;

    QPointer<CorvaniAudioRecorder> self(this);
    // The recorder is stopped only if a recording was in progress. The player is stopped whenever
    // it exists, which covers a discard during preview.
    if (wasRecording && _recorderHandle && !_recorderUnavailable)
        co_await audiochannel::call(audiochannel::kRecording, QStringLiteral("stop"), handleArgs(*_recorderHandle));
    if (self && _playerHandle && !_playerUnavailable)
        co_await audiochannel::call(audiochannel::kPlayback, QStringLiteral("stop"), handleArgs(*_playerHandle));
    // Removed even if the recorder was destroyed during the awaits, since `path` is a local copy.
    if (path)
        QFile::remove(*path);
    if (self)
        _notify();
}

// Returns to idle after any send, whatever the outcome; unlike discardRecording, it keeps
// _recordingPath and leaves the file on disk.
void CorvaniAudioRecorder::_clearAfterUpload()
{
    _state = AudioRecordState::idle;
    _clip.reset();
    _elapsed = 0s;
    _notify();
}

// The clip is copied before the await, so a discard or new recording during the upload cannot
// change what is sent. The recorder still returns to idle afterwards, even if a new recording
// began meanwhile.
QCoro::Task<Result<WhatsAppSent>> CorvaniAudioRecorder::uploadAndSend(QString caption, QString contactUid)
{
    if (!_clip)
        co_return Result<WhatsAppSent>::failure(kNoRecordingMessage);
    // A stand-in tone never reaches a customer.
    if (_clip->synthetic) {
        // A synthetic clip is cleared without any upload, and the caller sees the same failure as
        // when there is no clip.
        _cancelSubscriptions();
        _stopTimers();
        _clearAfterUpload();
        co_return Result<WhatsAppSent>::failure(kNoRecordingMessage);
    }
    _state = AudioRecordState::uploading;
    _notify();
    const RecordedAudioClip clip = *_clip;
    QPointer<CorvaniAudioRecorder> self(this);
    Result<WhatsAppSent> response = co_await _uploader(caption, contactUid, clip.bytes, clip.fileName,
                                              QStringLiteral("audio"), clip.mimeType);
    if (self)
        _clearAfterUpload();
    co_return response;
}

// The handles are cleared but the unavailable flags are not, so a later use creates fresh plug-in
// objects only for sides that did not fail before.
void CorvaniAudioRecorder::dispose()
{
    _stopTimers();
    _cancelSubscriptions();
    // Released without waiting: nothing of the answers is needed.
    if (_recorderHandle)
        runtime::ChannelRegistry::invoke(audiochannel::kRecording, QStringLiteral("dispose"),
                                         handleArgs(*std::exchange(_recorderHandle, std::nullopt)), {});
    if (_playerHandle)
        runtime::ChannelRegistry::invoke(audiochannel::kPlayback, QStringLiteral("dispose"),
                                         handleArgs(*std::exchange(_playerHandle, std::nullopt)), {});
    _listeners.clear();
}

// Fourteen bar heights from a sine shape plus seeded jitter of ±0.1, clamped to [0.15, 1] and
// repeatable for a given seed. Bar 1 is |sin 0.4|·0.65 + 0.25 ≈ 0.50 before jitter.
QList<double> CorvaniAudioRecorder::generateWaveformSamples(qint64 seed)
{
    std::mt19937_64 generator(static_cast<std::uint64_t>(seed));
    std::uniform_real_distribution<double> next(0.0, 1.0);
    QList<double> bars;
    bars.reserve(14);
    for (int k = 1; k <= 14; ++k) {
        const double height = std::abs(std::sin(0.4 * k)) * 0.65 + 0.25 + (next(generator) - 0.5) * 0.2;
        bars << std::clamp(height, 0.15, 1.0);
    }
    return bars;
}

// Writes a 44-byte PCM header, then little-endian samples: 3 s gives dataLength 3·16000·2 = 96000
// bytes in a 96044-byte array.
QByteArray CorvaniAudioRecorder::_generateWavBytes(std::chrono::seconds duration)
{
    constexpr quint32 kRate = 16000;
    const quint32 seconds = quint32(std::max<qint64>(1, duration.count()));
    const quint32 dataLength = seconds * kRate * 2;
    QByteArray wav(44 + qsizetype(dataLength), Qt::Uninitialized);
    char* p = wav.data();
    const auto put32 = [&p](quint32 v) { qToLittleEndian(v, p); p += 4; };
    const auto put16 = [&p](quint16 v) { qToLittleEndian(v, p); p += 2; };
    const auto tag = [&p](const char* t) { memcpy(p, t, 4); p += 4; };
    tag("RIFF");
    // The RIFF size counts everything after its own field: 36 header bytes plus the data.
    put32(dataLength + 36);
    tag("WAVE");
    tag("fmt ");
    // A 16-byte fmt chunk, format 1 (PCM), one channel.
    put32(16);
    put16(1);
    put16(1);
    put32(kRate);
    // Byte rate 32000, which is the rate times 2 bytes per sample, followed by block align 2 and
    // 16 bits per sample.
    put32(kRate * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(dataLength);
    for (quint32 i = 0; i < seconds * kRate; ++i) {
        // An amplitude of 8000 out of 32767 is about a quarter of full scale; casting through
        // qint16 stores negative samples as two's complement.
        const double sample = std::sin(2 * std::numbers::pi * 440.0 * double(i) / kRate) * 8000.0;
        put16(quint16(qint16(std::trunc(sample))));
    }
    return wav;
}
