#pragma once
// The voice-note recorder behind both composers: records through the audio-recording plug-in,
// previews through the audio-playback plug-in and uploads the clip as an audio message. It
// never fails its callers: without a recording plug-in the clock still runs and stopping
// gives a synthetic clip; without a player the preview's progress is simulated.
#include "core/api/Result.h"
#include "core/audio/PluginChannel.h"
#include "core/messaging/WhatsAppRecords.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QTimer;

enum class AudioRecordState { idle, recording, stopped, previewing, uploading };

struct RecordedAudioClip {
    QByteArray bytes;
    std::chrono::seconds duration{1};
    QString fileName;
    QString mimeType;
    qint64 sizeBytes = 0;
    // The stand-in tone made when nothing was recorded; it is never uploaded.
    bool synthetic = false;
    // Why the recording plug-in delivered nothing (its own words when it gave any); empty when
    // it recorded, or when there is no plug-in and the stand-in is all there ever is.
    QString failure;

    QString formattedDuration() const;
};

class CorvaniAudioRecorder : public QObject {
    Q_OBJECT

public:
    // Sends a clip: caption, contact uid, bytes, file name, media type, MIME type. The
    // composers hand in the WhatsApp service's file send (tests their own).
    using MediaUploader = std::function<QCoro::Task<Result<WhatsAppSent>>(
        std::optional<QString>, QString, QByteArray, QString, QString, std::optional<QString>)>;
    using Listener = std::function<void()>;

    explicit CorvaniAudioRecorder(MediaUploader uploader, QObject* parent = nullptr);
    ~CorvaniAudioRecorder() override;

    AudioRecordState state() const { return _state; }
    std::chrono::seconds elapsed() const { return _elapsed; }
    const std::optional<RecordedAudioClip>& clip() const { return _clip; }
    double previewProgress() const { return _previewProgress; }

    // Listeners are called in the order added; the id removes one.
    quint64 addListener(Listener listener);
    void removeListener(quint64 id);

    QCoro::Task<bool> requestPermission();
    QCoro::Task<bool> startRecording();
    QCoro::Task<std::optional<RecordedAudioClip>> stopRecording();
    // The composers' stop: a clip the plug-in failed to record is discarded rather than
    // previewed, and the answer is the text their bar shows for it; empty when there is a clip
    // to preview or nothing was recording.
    QCoro::Task<QString> stopForPreview();
    void togglePreview();
    QCoro::Task<void> playPreview();
    QCoro::Task<void> pausePreview();
    QCoro::Task<void> discardRecording();
    // The send's outcome; a failure without a clip to send says kNoRecordingMessage.
    QCoro::Task<Result<WhatsAppSent>> uploadAndSend(QString caption, QString contactUid);
    void dispose();

    static QList<double> generateWaveformSamples(qint64 seed);
    // A 16 kHz mono 16-bit WAV of a 440 Hz tone, whole seconds (at least one).
    static QByteArray _generateWavBytes(std::chrono::seconds duration);
    static const QString kNoRecordingMessage;
    // The failure of a recording the plug-in did not deliver, when it gave no words of its own.
    static const QString kNothingDeliveredMessage;

    // Test seam: shorter ticks than one second and 100 ms.
    static void setTickIntervalsForTesting(std::chrono::milliseconds recording, std::chrono::milliseconds preview);

private:
    void _notify();
    QCoro::Task<std::optional<qint64>> _recorder();
    QCoro::Task<std::optional<qint64>> _player();
    QCoro::Task<std::optional<qint64>> _handle(const QString& channel, std::optional<qint64>& handle,
                                               bool& unavailable);
    void _stopTimers();
    void _cancelSubscriptions();
    void _startSimulatedPreview();
    void _clearAfterUpload();

    MediaUploader _uploader;
    AudioRecordState _state = AudioRecordState::idle;
    std::chrono::seconds _elapsed{0};
    std::optional<RecordedAudioClip> _clip;
    double _previewProgress = 0;
    std::optional<QString> _recordingPath;
    QString _failure;  // the plug-in's refusal of this recording's start or stop
    quint64 _discards = 0;  // a stop still finishing the file notices a discard by it

    QTimer* _ticker = nullptr;
    QTimer* _previewTimer = nullptr;
    audiochannel::Subscription _positionSubscription;
    audiochannel::Subscription _completionSubscription;

    std::optional<qint64> _recorderHandle;
    bool _recorderUnavailable = false;
    std::optional<qint64> _playerHandle;
    bool _playerUnavailable = false;

    QList<QPair<quint64, Listener>> _listeners;
    quint64 _lastListenerId = 0;
};
