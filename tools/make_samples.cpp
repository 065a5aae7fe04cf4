// Writes the sample files that the program reads from its working directory:
// "sample.gcb" (a palette of sixteen colour ramps), "sample.cbb" (a tile bank
// with a small font and patterns), and "sample.bmp" and "back.bmp" (the
// pictures of the animated preview).
//
// Usage: make_samples OUTPUT_DIRECTORY

#include "platform/FileIo.h"
#include "work/CbbCodec.h"
#include "work/EditorState.h"
#include "work/GcbCodec.h"
#include "work/PictureCanvas.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <array>
#include <cmath>
#include <cstdio>

namespace {

// Block 0 is a grey ramp; block b (1..15) runs from near black through a hue
// at (b - 1) * 24 degrees to near white.
void MakeRampPalette()
{
    for (int i = 0; i < 16; ++i) {
        // Steps of 17: i = 1 gives 17 and i = 15 gives exactly 255, so the ramp reaches both pure
        // black and pure white.
        const int v = i * 255 / 15;
        ColorTable[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(v | v << 8 | v << 16);
    }
    for (int block = 1; block < 16; ++block) {
        for (int i = 0; i < 16; ++i) {
            // Lightness runs from 0.06 at i = 0 to 0.94 at i = 15, so even the end entries keep a
            // trace of the block's hue.
            const double lightness = 0.06 + 0.88 * i / 15.0;
            // The hue is a fraction of a full turn. Block 15 gives 336 / 360, still below 1, so no
            // block repeats the red of block 1.
            const QColor c = QColor::fromHslF(static_cast<float>((block - 1) * 24 / 360.0), 0.85f,
                                              static_cast<float>(lightness));
            // Red goes in the low byte and blue in the third, the 0x00BBGGRR order that
            // BlitPicture unpacks. The last index is 15 * 16 + 15 = 255.
            ColorTable[static_cast<std::size_t>(block * 16 + i)] =
                static_cast<std::uint32_t>(c.red() | c.green() << 8 | c.blue() << 16);
        }
    }
}

// 5x7 glyphs, one byte per row, bit 4 the leftmost column.
struct Glyph {
    char ch;
    std::array<std::uint8_t, 7> rows;
};

// Only digits and capitals have an entry. The top row of '1', 0x04, is binary 00100: the middle
// one of the five columns.
constexpr std::array<Glyph, 36> kFont{{
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
}};

// Coordinates are canvas pixels and are not checked here, so callers keep them within the bank's
// 0..127. The value is a colour index that must fit a byte.
void SetPixel(int x, int y, int value)
{
    CanvasPixel(editor.canvas, x, y) = static_cast<std::uint8_t>(value);
}

// One glyph in tile (tx, ty) of bank 0, with a shadow one pixel down-right.
void DrawGlyph(int tx, int ty, char ch, int ink, int shadow)
{
    // A character without an entry, such as a space, matches nothing and leaves its tile as it
    // was.
    for (const Glyph& g : kFont) {
        if (g.ch != ch) continue;
        for (int r = 0; r < 7; ++r) {
            for (int c = 0; c < 5; ++c) {
                // Column 0 tests 0x10 and column 4 tests 0x01.
                if (!(g.rows[static_cast<std::size_t>(r)] & (0x10 >> c))) continue;
                // This shadow lands where the ink of glyph pixel (r + 1, c + 1) goes. That pixel
                // comes later in the scan, so ink wins wherever both fall. With both offsets the
                // glyph fills columns 1..6 and rows 0..7, and so never leaves its 8x8 tile.
                SetPixel(8 * tx + c + 2, 8 * ty + r + 1, shadow);
                SetPixel(8 * tx + c + 1, 8 * ty + r, ink);
            }
        }
    }
}

void DrawText(int tx, int ty, const char* text, int ink, int shadow)
{
    // Text is cut at the right edge of the bank, not wrapped: from column 5, at most eleven
    // characters are drawn.
    for (int i = 0; text[i] != 0 && tx + i < 16; ++i) DrawGlyph(tx + i, ty, text[i], ink, shadow);
}

// Bank 0: the font in the top rows, a title, and a sampler of patterns below.
void MakeTileBank()
{
    DrawText(0, 0, "0123456789ABCDEF", 15, 4);
    DrawText(0, 1, "GHIJKLMNOPQRSTUV", 15, 4);
    DrawText(0, 2, "WXYZ", 15, 4);
    // Ink 60 and shadow 51 both lie in colour block 3, unlike the grey font above.
    DrawText(5, 2, "PIXORIA", 16 * 3 + 12, 16 * 3 + 3);
    // Rows 4..7: each tile a ramp of one colour block, light from the top left.
    for (int ty = 4; ty < 8; ++ty) {
        for (int tx = 0; tx < 16; ++tx) {
            // Cycles through blocks 1..15 and skips the grey block 0. Sixteen tiles to a row
            // against fifteen blocks shift each row by one: row 4 starts with block 1, row 5 with
            // block 2.
            const int block = ((ty - 4) * 16 + tx) % 15 + 1;
            // x + y runs from 0 to 14, so the entry within the block falls from 15 to 1 and never
            // spills into the next block.
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) SetPixel(8 * tx + x, 8 * ty + y, 16 * block + 15 - (x + y));
        }
    }
    // Rows 8..11: checkers, stripes and bricks.
    for (int y = 64; y < 96; ++y) {
        for (int x = 0; x < 128; ++x) {
            // Four panels, each 32 pixels wide. In the third, the upright joints move by 4 pixels
            // on every other course of 8 rows. The last spreads the 16 entries of block 12 over
            // its width, two pixels each.
            int v = 0;
            if (x < 32) v = ((x / 4 + y / 4) % 2) ? 16 * 9 + 12 : 16 * 9 + 4;
            else if (x < 64) v = ((x + y) % 8 < 4) ? 16 * 1 + 11 : 16 * 1 + 5;
            else if (x < 96) v = (y % 8 == 0 || (x + (y / 8 % 2) * 4) % 8 == 0) ? 10 : 16 * 2 + 7;
            else v = 16 * 12 + ((x - 96) / 2);
            SetPixel(x, y, v);
        }
    }
    // Rows 12..15: a ringed disc on a sea of ramps.
    for (int y = 96; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            // The half pixel puts the centre at (63.5, 111.5), the exact middle of this 128x32
            // strip, so the disc is symmetric.
            const double d = std::hypot(x - 64 + 0.5, y - 112 + 0.5);
            // (y - 96) / 3 reaches 10 at most, which keeps the background within entries 162..172
            // of block 10.
            int v = 16 * 10 + 2 + (y - 96) / 3;
            // Entries fall from 78 at the centre to 72 at the rim. The ring ends at a radius of
            // 15.5, just inside the strip's half height of 16.
            if (d < 14) v = 16 * 4 + 14 - static_cast<int>(d / 2);
            else if (d < 15.5) v = 15;
            SetPixel(x, y, v);
        }
    }
}

// The preview's sprite layer: 600x800, pure green is transparent.
QImage MakeSpritePicture()
{
    QImage image(600, 800, QImage::Format_RGB32);
    image.fill(QColor(0, 255, 0));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    const std::array<QColor, 6> colours{QColor(255, 255, 255), QColor(255, 220, 64), QColor(255, 96, 160),
                                        QColor(96, 200, 255), QColor(255, 160, 32), QColor(200, 120, 255)};
    for (int i = 0; i < 60; ++i) {
        // The multipliers share no factor with the moduli, so all 60 discs get different x and
        // different y values. Centres stay below x = 140, near the left side, which is the part
        // that the preview's box shows.
        const int x = (i * 97) % 140;
        const int y = (i * 131) % 780;
        // Radius and colour both repeat every six discs, so each colour has one size: white is
        // always 3, the last colour always 8.
        const int r = 3 + i % 6;
        painter.setBrush(colours[static_cast<std::size_t>(i) % colours.size()]);
        painter.drawEllipse(QPoint(x, y), r, r);
    }
    // Painting has to be finished before the image is converted below.
    painter.end();
    QList<QRgb> table;
    // The table lists every colour painted, and the discs have no smoothed edges, so each pixel
    // finds its exact entry. Pure green must survive unchanged because the preview uses it as its
    // colour key.
    table.append(qRgb(0, 255, 0));
    for (const QColor& c : colours) table.append(c.rgb());
    return image.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
}

// The preview's background: 640x480 sky and hills that join at the edges.
QImage MakeBackgroundPicture()
{
    QImage image(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // The waves repeat every 320 and 128 pixels, so 640 holds 2 and 5 whole cycles and the
            // scrolling picture shows no seam. The skyline stays between rows 52 and 108.
            const double hill = 80 + 18 * std::sin(x * 2 * M_PI / 320.0) + 10 * std::sin(x * 2 * M_PI / 128.0);
            QColor c = y < hill ? QColor(40 + y / 2, 90 + y, 200) : QColor(30, 110 + (y % 16), 50);
            image.setPixel(x, y, c.rgb());
        }
    }
    return image;
}

QByteArray Bytes(const std::uint8_t* data, std::size_t size)
{
    // QByteArray copies the bytes, so the result does not depend on the caller's array.
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples OUTPUT_DIRECTORY\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds for a directory that already exists. The canvas must be there before
    // MakeTileBank, which writes straight into editor.canvas.
    if (!QDir().mkpath(out.path()) || !AllocatePictureCanvas()) return 1;

    MakeRampPalette();
    std::array<std::uint8_t, kGcbFileBytes> palette{};
    EncodeGcbPalette(palette);
    MakeTileBank();
    std::array<std::uint8_t, kCbbFileBytes> tiles{};
    EncodeCbbBank(0, 0, tiles);
    // Released only now, because the bank had to be drawn and encoded first; the pictures below do
    // not use the canvas.
    ReleasePictureCanvas();

    // Stops at the first failure: later files are not written, while those already written stay.
    const bool ok = platform::WriteFileAtomic(out.filePath(QStringLiteral("sample.gcb")), Bytes(palette.data(), palette.size())) &&
                    platform::WriteFileAtomic(out.filePath(QStringLiteral("sample.cbb")), Bytes(tiles.data(), tiles.size())) &&
                    MakeSpritePicture().save(out.filePath(QStringLiteral("sample.bmp")), "BMP") &&
                    MakeBackgroundPicture().save(out.filePath(QStringLiteral("back.bmp")), "BMP");
    if (!ok) {
        std::fprintf(stderr, "make_samples: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
