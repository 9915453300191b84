#pragma once
// The checks a downloaded installer passes before it may run: the release's checksum text
// and the file's Windows executable headers. Pure byte work, fuzzed on its own.
#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

// A failed download, verification or installer start; what() is the text the user sees.
class AppUpdateError : public std::runtime_error {
public:
    explicit AppUpdateError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

namespace installercheck {

// Anything smaller cannot be an installer.
inline constexpr qint64 kMinimumInstallerSize = 1024;
QString tooSmallMessage(qint64 size);

// The checksum trimmed and in lower case; throws AppUpdateError when missing or malformed.
QString validateExpectedSha256(const std::optional<QString>& checksum);
// Throws AppUpdateError unless the bytes start a complete Windows executable of a
// supported machine type.
void validateWindowsPeExecutable(const QByteArray& headerBytes, qint64 fileSize);

}  // namespace installercheck
