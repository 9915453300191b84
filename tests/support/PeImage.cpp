/*
 * Makes a byte image of the requested size filled with pseudo-random bytes. It then writes the
 * magic at 0, the header offset at 60, the signature at that offset and the machine type four
 * bytes after it; sha256 hashes the result.
 */
#include "support/PeImage.h"

#include <QCryptographicHash>

namespace PeImage {

QByteArray build(const Options& options)
{
    QByteArray bytes(options.size, '\0');
    // Varied filler, so that a chunk written twice or out of order changes the checksum.
    quint32 state = 0x2545F491u;
    for (qint64 i = 0; i < bytes.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = char(state >> 24);
    }
    // Writes are clipped at the end of the buffer, so a large peOffset or a small size drops
    // fields instead of growing the array.
    const auto put = [&bytes](qint64 at, const QByteArray& value) {
        for (qint64 i = 0; i < value.size() && at + i < bytes.size(); ++i)
            bytes[at + i] = value[i];
    };
    put(0, options.magic);
    if (bytes.size() >= 64) {
        QByteArray offset;
        // The offset is written little-endian: a peOffset of 0x80 gives bytes 80 00 00 00 at
        // offsets 60 to 63.
        for (int shift = 0; shift < 32; shift += 8)
            offset.append(char((options.peOffset >> shift) & 0xFF));
        put(60, offset);
    }
    const qint64 at = qint64(options.peOffset);
    put(at, options.signature);
    QByteArray machine;
    machine.append(char(options.machine & 0xFF)).append(char(options.machine >> 8));
    put(at + 4, machine);
    return bytes;
}

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

}  // namespace PeImage
