/*
 * Gates a downloaded installer with two independent checks that throw AppUpdateError with
 * user-facing text on failure. validateExpectedSha256 normalises the release checksum text,
 * rejects anything but 64 hex digits and returns the form to compare against.
 * validateWindowsPeExecutable works on the first bytes of the file plus its total size. It rejects
 * small files and short buffers, names common wrong payloads, then follows the DOS header to the
 * PE signature and the machine field. Nothing is stored between calls.
 */
#include "core/update/InstallerCheck.h"

namespace {

// Wraps the raw checksum in the malformed-checksum message so that any surrounding spaces stay
// visible to the user.
const QChar kQuote = QLatin1Char('"');

}  // namespace

// what() holds the message as UTF-8 bytes; message() in the header decodes them back into a
// QString.
AppUpdateError::AppUpdateError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace installercheck {

QString tooSmallMessage(qint64 size)
{
    return QStringLiteral("Invalid Windows Executable: File size too small (%1 bytes). The download may be "
                          "corrupted or truncated.")
        .arg(size);
}

QString validateExpectedSha256(const std::optional<QString>& checksum)
{
    // A missing value and one made only of whitespace are treated alike.
    if (!checksum || checksum->trimmed().isEmpty())
        throw AppUpdateError(QStringLiteral(
            "Release Security Error: Expected SHA-256 checksum is missing from release metadata. Automatic update "
            "requires cryptographic validation to protect device security. Installation cannot proceed without a "
            "valid trusted checksum."));
    const QString normalized = checksum->trimmed().toLower();
    // Upper-case digits pass because the text was lowered first; e.g. " AB12 " becomes "ab12",
    // fails the length test and is reported as 4 characters.
    bool hex = normalized.size() == 64;
    for (const QChar c : normalized)
        hex = hex && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')));
    if (!hex)
        throw AppUpdateError(QStringLiteral("Release Security Error: Malformed SHA-256 checksum in release metadata (")
                             + kQuote + *checksum + kQuote
                             + QStringLiteral("). Expected a 64-character hexadecimal string (received %1 characters).")
                                   .arg(normalized.size()));
    return normalized;
}

void validateWindowsPeExecutable(const QByteArray& b, qint64 size)
{
    // The whole-file size is checked before the buffer, so a tiny download gets the size message
    // rather than the header one.
    if (size < kMinimumInstallerSize)
        throw AppUpdateError(tooSmallMessage(size));
    const qint64 n = b.size();
    if (n < 512)
        throw AppUpdateError(QStringLiteral("Invalid Windows Executable: Header buffer too small (%1 bytes). Cannot "
                                            "inspect DOS/PE headers.")
                                 .arg(n));
    // These prefix tests come before the MZ test only to give a specific message; each of these
    // payloads would fail the MZ test anyway.
    if (b.startsWith("PK"))
        throw AppUpdateError(QStringLiteral(
            "Format Error: Downloaded file is a ZIP archive (PK), not an executable installer. Automatic update "
            "requires an Inno Setup installer (.exe). Aborting execution."));
    if (b.startsWith('<'))
        throw AppUpdateError(QStringLiteral("Format Error: Downloaded file is an HTML/XML document (starts with \"<\"). "
                                            "The server likely returned an error page. Aborting execution."));
    if (b.startsWith('{'))
        throw AppUpdateError(QStringLiteral(
            "Format Error: Downloaded file is a JSON payload (starts with \"{\"). The server returned API metadata "
            "instead of binary installer bytes. Aborting execution."));
    // The quint8 cast stops bytes above 0x7F from sign-extending when char is signed.
    const auto byte = [&b](qint64 i) { return quint32(quint8(b.at(i))); };
    const auto hex2 = [](quint32 v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); };
    if (!b.startsWith("MZ"))
        throw AppUpdateError(QStringLiteral("Security/Format Error: Invalid Windows binary magic bytes. Expected DOS "
                                            "\"MZ\" header (0x4D 0x5A), received: 0x%1 0x%2. Execution blocked for "
                                            "system protection.")
                                 .arg(hex2(byte(0)), hex2(byte(1))));

    // Bytes 60 to 63 are read as a little-endian offset; widening to quint64 keeps p + 24 from
    // wrapping for offsets near 0xFFFFFFFF.
    const quint64 p = byte(60) | (byte(61) << 8) | (byte(62) << 16) | (quint64(byte(63)) << 24);
    const QString pHex = QString::number(p, 16);
    // Both bounds use 24 bytes past the offset, which covers every byte read below (up to at + 5);
    // e.g. p = 0x80 needs both a file and a buffer of at least 152 bytes. Because the buffer is at
    // least 512 bytes, offsets up to 488 can pass the second test.
    if (p + 24 > quint64(size))
        throw AppUpdateError(
            QStringLiteral("Corrupted Windows Binary: PE header offset (0x%1) points outside file boundaries.").arg(pHex));
    if (p + 24 > quint64(n))
        throw AppUpdateError(QStringLiteral("Truncated PE Header: PE header offset (0x%1) exceeds available header "
                                            "buffer (%2 bytes).")
                                 .arg(pHex)
                                 .arg(n));
    const qint64 at = qint64(p);
    if (byte(at) != 'P' || byte(at + 1) != 'E' || byte(at + 2) != 0 || byte(at + 3) != 0)
        throw AppUpdateError(QStringLiteral("Corrupted Windows Binary: Invalid PE signature at offset 0x%1. Expected "
                                            "\"PE\\0\\0\", found bytes: 0x%2 0x%3.")
                                 .arg(pHex, QString::number(byte(at), 16), QString::number(byte(at + 1), 16)));
    // Two bytes after the signature, read little-endian; only three values are accepted.
    const quint32 machine = byte(at + 4) | (byte(at + 5) << 8);
    if (machine != 0x014C && machine != 0x8664 && machine != 0xAA64)
        throw AppUpdateError(QStringLiteral("Unsupported Architecture: Binary machine type 0x%1 is not supported on "
                                            "this Windows installation.")
                                 .arg(QString::number(machine, 16).toUpper()));
}

}  // namespace installercheck
