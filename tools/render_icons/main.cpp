// Renders the application icon and the splash background from our SVG drawings:
//
//     velmora_render_icons ARTWORK_DIR RESOURCES_DIR
//
// writes RESOURCES_DIR/icon.png (256 × 256), icon.ico (16 to 256 pixels, PNG entries) and
// logo.png (the splash background, 1000 × 500).

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>

namespace {

// An SVG that cannot be loaded gives a null image. For a single PNG that becomes an empty byte
// array, which write() then reports as a failure.
QImage render(const QString &svg, const QSize &size) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without the fill the uncovered areas would show
    // garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

QByteArray png_bytes(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Callers name T explicitly because it sets the width of the field: a bare 0 would be an int and
// take four bytes instead of one or two.
template <typename T>
void put(QByteArray &out, T value) {
    const T little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&little), sizeof little);
}

// An ICO file whose entries are PNG images (read by every Windows since Vista and by Qt).
QByteArray ico_bytes(const QString &svg, const QList<int> &sizes) {
    QList<QByteArray> images;
    for (int size : sizes)
        images << png_bytes(render(svg, QSize(size, size)));
    QByteArray out;
    put<quint16>(out, 0);  // reserved
    put<quint16>(out, 1);  // icon
    put<quint16>(out, static_cast<quint16>(sizes.size()));
    // The image data starts after the 6-byte header and one 16-byte entry per size; with seven
    // sizes the first image is at 6 + 112 = 118.
    quint32 offset = 6 + 16 * static_cast<quint32>(sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        // The field is one byte, so 256 does not fit and the format stores it as 0.
        const quint8 edge = sizes[i] >= 256 ? 0 : static_cast<quint8>(sizes[i]);
        put<quint8>(out, edge);
        put<quint8>(out, edge);
        put<quint8>(out, 0);   // no palette
        put<quint8>(out, 0);   // reserved
        put<quint16>(out, 1);  // colour planes
        put<quint16>(out, 32); // bits per pixel
        put<quint32>(out, static_cast<quint32>(images[i].size()));
        put<quint32>(out, offset);
        offset += static_cast<quint32>(images[i].size());
    }
    // The order must match the entries above, since their offsets were summed up in this order.
    for (const QByteArray &image : images)
        out += image;
    return out;
}

bool write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // Empty input is rejected before the file is opened, so an existing file is not truncated.
    const bool ok = !bytes.isEmpty() && file.open(QIODevice::WriteOnly) &&
                    file.write(bytes) == bytes.size();
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write",
                 qUtf8Printable(path));
    return ok;
}

}  // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: velmora_render_icons ARTWORK_DIR RESOURCES_DIR\n");
        return 2;
    }
    const QDir artwork(args[1]);
    const QDir resources(args[2]);
    const QString icon = artwork.filePath(QStringLiteral("icon.svg"));
    const QString splash = artwork.filePath(QStringLiteral("splash.svg"));
    bool ok = write(resources.filePath(QStringLiteral("icon.png")),
                    png_bytes(render(icon, QSize(256, 256))));
    // The call stands before "&& ok" so that this file is still written after an earlier failure;
    // the other order would skip it.
    ok = write(resources.filePath(QStringLiteral("icon.ico")),
               ico_bytes(icon, {16, 24, 32, 48, 64, 128, 256})) && ok;
    ok = write(resources.filePath(QStringLiteral("logo.png")),
               png_bytes(render(splash, QSize(1000, 500)))) && ok;
    // 1 means at least one file failed, while 2 is kept for wrong arguments.
    return ok ? 0 : 1;
}
