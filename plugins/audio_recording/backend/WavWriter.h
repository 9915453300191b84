#pragma once
// The microphone's samples, as they arrive, into a temporary WAV file that is removed with the
// writer. A QAudioSource writes into it; the header's sizes are set by finish().
#include <QAudioFormat>
#include <QIODevice>
#include <QTemporaryFile>
#include <functional>

class WavWriter : public QIODevice {
public:
    // `onAudio` gets the recorded length in milliseconds as it grows.
    WavWriter(const QAudioFormat& format, std::function<void(qint64 ms)> onAudio);
    ~WavWriter() override;

    bool create();
    bool finish();
    QString fileName() const { return _file.fileName(); }
    qint64 dataBytes() const { return _dataBytes; }

    static QByteArray header(const QAudioFormat& format, qint64 dataBytes);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    QAudioFormat _format;
    std::function<void(qint64)> _onAudio;
    QTemporaryFile _file;
    qint64 _dataBytes = 0;
    qint64 _reportedMs = 0;
};
