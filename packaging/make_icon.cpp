// Writes the program's icon: a 16x16 pixel picture (four tiles of a bank with
// a pencil across them) as a scalable SVG and as PNG files whose sizes are
// whole multiples of 16, so every picture pixel stays a sharp square.
//
// Usage: make_icon OUTPUT_DIRECTORY ICON_NAME
// Writes OUTPUT_DIRECTORY/scalable/ICON_NAME.svg and OUTPUT_DIRECTORY/NxN/ICON_NAME.png.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kSide = 16;

// Draws the tiles first and the pencil over them, so the order of the two loops decides what stays
// visible.
QImage IconPixels()
{
    QImage icon(kSide, kSide, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    const QRgb outline = qRgb(0x1A, 0x1C, 0x2C);
    const QRgb tiles[2][2] = {{qRgb(0x3B, 0x5D, 0xC9), qRgb(0x41, 0xA6, 0xF6)},
                              {qRgb(0x38, 0xB7, 0x64), qRgb(0xB1, 0x3E, 0x53)}};
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool edge = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
            // Columns and rows 7 and 8 make a cross two pixels wide, which with the one-pixel
            // border leaves four 6x6 tiles. Halving the picture picks the colour: x = 9, y = 3
            // gives tiles[0][1].
            const bool gap = x == 7 || x == 8 || y == 7 || y == 8;
            icon.setPixel(x, y, edge || gap ? outline : tiles[y / 8][x / 8]);
        }
    }
    // A pencil from the bottom left to the top right: tip, wood, body, eraser.
    const QRgb tip = outline;
    const QRgb wood = qRgb(0xEF, 0xD0, 0xA0);
    const QRgb body = qRgb(0xFF, 0xCD, 0x35);
    const QRgb eraser = qRgb(0xF4, 0x8C, 0xB6);
    // The pencil climbs from (2, 13) at t = 0 to (12, 3) at t = 10. It is one pixel at the tip,
    // two at the wood, three along the middle and two at the last step, which rounds its end.
    for (int t = 0; t < 11; ++t) {
        const int x = 2 + t;
        const int y = 13 - t;
        const QRgb colour = t == 0 ? tip : t == 1 ? wood : t >= 9 ? eraser : body;
        icon.setPixel(x, y, colour);
        if (t > 0) icon.setPixel(x, y - 1, colour);
        if (t > 1 && t < 10) icon.setPixel(x - 1, y - 1, colour);
    }
    return icon;
}

// Writes each picture pixel as a 1x1 rectangle in a 16-unit view box; crispEdges keeps thin seams
// from showing between neighbours when the picture is scaled.
bool WriteSvg(const QImage& icon, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 16 16\""
        << " shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb p = icon.pixel(x, y);
            if (qAlpha(p) == 0) continue;
            // The mask drops the alpha byte, and the padding to six digits keeps leading zeros,
            // without which a colour with little red would come out too short.
            out << QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"1\" height=\"1\" fill=\"#%3\"/>\n")
                       .arg(x)
                       .arg(y)
                       .arg(p & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        }
    }
    out << "</svg>\n";
    return out.status() == QTextStream::Ok;
}

}  // namespace

// Returns 2 for wrong arguments and 1 at the first icon that cannot be written; files written
// before that stay on disk.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icon OUTPUT_DIRECTORY ICON_NAME\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QImage icon = IconPixels();
    // The folder has to exist before WriteSvg runs, because QFile does not create missing
    // directories.
    if (!out.mkpath(QStringLiteral("scalable")) ||
        !WriteSvg(icon, out.filePath(QStringLiteral("scalable/%1.svg").arg(name)))) {
        std::fprintf(stderr, "make_icon: cannot write the SVG icon\n");
        return 1;
    }
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1x%1").arg(size);
        // Fast transformation takes the nearest pixel and blends nothing, so at 48 each picture
        // pixel becomes a plain 3x3 square.
        const QImage scaled = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (!out.mkpath(folder) || !scaled.save(out.filePath(folder + QLatin1Char('/') + name + ".png"))) {
            std::fprintf(stderr, "make_icon: cannot write the %dx%d icon\n", size, size);
            return 1;
        }
    }
    return 0;
}
