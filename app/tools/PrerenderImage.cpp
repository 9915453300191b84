// Build tool: writes a C++ source holding a picture as the client draws it at a device pixel
// ratio of one (read, made a pixmap, scaled smoothly to fit a square), so a page shown before
// the first frame needs neither the image plug-ins nor a PNG decoder for it.
//   prerender_image <picture> <side in pixels> <name> <output.cpp>
// The source defines prerendered::<name>Width, <name>Height and <name>Pixels (premultiplied
// ARGB words, row after row), as declared in features/splash/Prerendered.h.
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: prerender_image <picture> <side> <name> <output.cpp>\n");
        return 2;
    }
    // Pixmaps need a platform; building needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString source = QString::fromLocal8Bit(argv[1]);
    const int side = QByteArray(argv[2]).toInt();
    const QByteArray name(argv[3]);
    QImageReader reader(source);
    const QPixmap read = QPixmap::fromImage(reader.read());
    if (read.isNull() || side <= 0) {
        std::fprintf(stderr, "prerender_image: cannot read %s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    const QImage image = read.scaled(QSize(side, side), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);

    QByteArray out = "// Made by prerender_image from " + QFileInfo(source).fileName().toUtf8() + "; not to be edited.\n"
                     "#include \"features/splash/Prerendered.h\"\n\nnamespace prerendered {\n";
    out += "extern const int " + name + "Width = " + QByteArray::number(image.width()) + ";\n";
    out += "extern const int " + name + "Height = " + QByteArray::number(image.height()) + ";\n";
    out += "alignas(16) extern const std::uint32_t " + name + "Pixels[] = {\n";
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out += "0x" + QByteArray::number(row[x], 16).rightJustified(8, '0') + (x % 8 == 7 ? ",\n" : ",");
        if (image.width() % 8)
            out += '\n';
    }
    out += "};\n}  // namespace prerendered\n";
    QSaveFile file(QString::fromLocal8Bit(argv[4]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "prerender_image: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
