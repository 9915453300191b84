/*
 * Implements WavWriter. create() opens the temporary file with a 44-byte header whose data size is
 * zero. QAudioSource then pushes samples through writeData, which appends them and reports the
 * recorded length. finish() rewrites the header with the real size.
 */
#include "WavWriter.h"

#include <QDir>
#include <QtEndian>

namespace {

// Fewer reports than the audio source's periods: a listener only needs to see it grow.
constexpr qint64 kReportEveryMs = 100;

}  // namespace

// QTemporaryFile replaces the XXXXXX with unique characters, so each recording gets its own file.
WavWriter::WavWriter(const QAudioFormat& format, std::function<void(qint64 ms)> onAudio)
    : _format(format), _onAudio(std::move(onAudio)),
      _file(QDir::tempPath() + QStringLiteral("/corvani_capture_XXXXXX.wav"))
{
}

WavWriter::~WavWriter()
{
    close();
}

bool WavWriter::create()
{
    if (!_file.open() || _file.write(header(_format, 0)) != 44)
        return false;
    // The device opens only after the header is written; Unbuffered hands each write straight to
    // writeData.
    return open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool WavWriter::finish()
{
    close();
    // close() comes first so no more samples arrive. The header is then overwritten in place with
    // the final data size.
    const bool written = _file.flush() && _file.seek(0) && _file.write(header(_format, _dataBytes)) == 44;
    _file.close();
    return written;
}

qint64 WavWriter::writeData(const char* data, qint64 length)
{
    const qint64 written = _file.write(data, length);
    if (written <= 0)
        return written;
    _dataBytes += written;
    // Bytes in one second of audio. At 44100 Hz stereo 16-bit this is 176400, so 17640 bytes count
    // as 100 ms.
    const qint64 perSecond = _format.bytesForDuration(1000000);
    const qint64 ms = perSecond > 0 ? _dataBytes * 1000 / perSecond : 0;
    // The first report comes at the first whole millisecond, and later reports only after another
    // 100 ms.
    if (ms > 0 && (_reportedMs == 0 || ms - _reportedMs >= kReportEveryMs)) {
        _reportedMs = ms;
        _onAudio(ms);
    }
    return written;
}

QByteArray WavWriter::header(const QAudioFormat& format, qint64 dataBytes)
{
    // Capped so that the RIFF size, data + 36, still fits in 32 bits.
    const auto data = quint32(std::min<qint64>(dataBytes, 0xFFFFFFFFLL - 36));
    const bool isFloat = format.sampleFormat() == QAudioFormat::Float;
    const auto channels = quint16(format.channelCount());
    const auto bits = quint16(format.bytesPerSample() * 8);
    const auto rate = quint32(format.sampleRate());
    QByteArray out(44, Qt::Uninitialized);
    char* p = out.data();
    const auto put32 = [&p](quint32 v) { qToLittleEndian(v, p); p += 4; };
    const auto put16 = [&p](quint16 v) { qToLittleEndian(v, p); p += 2; };
    const auto tag = [&p](const char* t) { memcpy(p, t, 4); p += 4; };
    tag("RIFF");
    put32(data + 36);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    // Format tag 3 marks float samples and 1 marks integer PCM.
    put16(isFloat ? 3 : 1);
    put16(channels);
    put32(rate);
    put32(rate * channels * bits / 8);
    put16(quint16(channels * bits / 8));
    put16(bits);
    tag("data");
    put32(data);
    return out;
}
