// The installer checks: a downloaded file's first bytes and the release's checksum text.
// Nothing may crash or read outside the bytes; what passes must really be a complete
// Windows executable of a supported machine, and an accepted checksum 64 lower-case hex digits.
#include "core/update/InstallerCheck.h"

#include <cstdint>
#include <cstring>

namespace {

quint32 at(const QByteArray& b, qint64 i) { return quint32(quint8(b.at(i))); }

// The rules the check promises, spelt out again independently.
bool looksExecutable(const QByteArray& b, qint64 size)
{
    if (size < installercheck::kMinimumInstallerSize || b.size() < 512 || !b.startsWith("MZ"))
        return false;
    const quint64 p = at(b, 60) | (at(b, 61) << 8) | (at(b, 62) << 16) | (quint64(at(b, 63)) << 24);
    if (p + 24 > quint64(size) || p + 24 > quint64(b.size()))
        return false;
    if (std::memcmp(b.constData() + p, "PE\0\0", 4) != 0)
        return false;
    const quint32 machine = at(b, qint64(p) + 4) | (at(b, qint64(p) + 5) << 8);
    return machine == 0x014C || machine == 0x8664 || machine == 0xAA64;
}

bool isLowerHex(const QString& text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

}  // namespace

// Input: the file size claimed (8 bytes, little-endian), then the file's first bytes. The same
// bytes, read as text, are also tried as a checksum.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    qint64 fileSize = 0;
    std::memcpy(&fileSize, data, 8);
    // Copied, so that reading past the end is caught by the sanitizer.
    const QByteArray header(reinterpret_cast<const char*>(data + 8), qsizetype(size - 8));

    bool accepted = true;
    try {
        installercheck::validateWindowsPeExecutable(header, fileSize);
    } catch (const AppUpdateError& e) {
        accepted = false;
        if (e.message().isEmpty())
            __builtin_trap();
    }
    if (accepted != looksExecutable(header, fileSize))
        __builtin_trap();

    const QString text = QString::fromUtf8(header);
    try {
        const QString checksum = installercheck::validateExpectedSha256(text);
        if (!isLowerHex(checksum) || checksum != text.trimmed().toLower())
            __builtin_trap();
        if (installercheck::validateExpectedSha256(checksum) != checksum)
            __builtin_trap();
    } catch (const AppUpdateError& e) {
        if (e.message().isEmpty())
            __builtin_trap();
    }
    return 0;
}
