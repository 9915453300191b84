#pragma once
#include <QByteArray>
#include <QString>

// Builds the smallest file our update checks accept as a Windows executable ("MZ" header,
// the PE header offset at 60, "PE\0\0" and the machine type there), filled with varied bytes.
// Each field can be spoiled to make one defect at a time.
namespace PeImage {

struct Options {
    qint64 size = 4096;
    QByteArray magic = "MZ";
    quint32 peOffset = 0x80;
    QByteArray signature = QByteArray("PE\0\0", 4);
    quint16 machine = 0x8664;
};

QByteArray build(const Options& options = {});
// Lower-case hexadecimal SHA-256 of `bytes`.
QString sha256(const QByteArray& bytes);

}  // namespace PeImage
