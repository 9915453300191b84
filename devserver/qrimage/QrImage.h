#pragma once
// The stand-in QR-image service's drawing: a real QR code of the bytes (error correction M,
// the smallest version that holds them) as a PNG of side x side pixels with a quiet zone of
// four modules. Kept apart so that only this file needs the GUI and QR libraries.
#include <QByteArray>
#include <optional>

namespace qrimage {
// Nothing when the data does not fit in a QR code.
std::optional<QByteArray> png(const QByteArray& data, int side);
}
