/*
 * Encodes the bytes as a QR symbol with libqrencode at level M, paints each dark module as a black
 * square on a white grayscale image and returns the image as PNG bytes. A failed encode returns
 * nothing, and the libqrencode object is freed before the PNG is written.
 */
#include "devserver/qrimage/QrImage.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <qrencode.h>

namespace qrimage {

std::optional<QByteArray> png(const QByteArray& data, int side)
{
    QRcode* code = QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0,
                                     QR_ECLEVEL_M);
    if (!code)
        return std::nullopt;
    // The extra 8 counts a four-module quiet zone on each side.
    const int modules = code->width + 8;
    const int scale = qMax(1, side / modules);
    // Example: a width-21 code at side 300 gives modules 29, scale 10 and margin 5 + 40 = 45, so
    // the symbol spans pixels 45 to 255.
    const int margin = qMax(0, side - modules * scale) / 2 + 4 * scale;
    QImage image(qMax(side, modules * scale), qMax(side, modules * scale), QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        for (int y = 0; y < code->width; ++y)
            for (int x = 0; x < code->width; ++x)
                if (code->data[y * code->width + x] & 1)
                    painter.fillRect(margin + x * scale, margin + y * scale, scale, scale, Qt::black);
    }
    QRcode_free(code);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace qrimage
