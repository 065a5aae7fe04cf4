/*
 * Turns a rectangle of colour indices on the canvas into 32-bit pixels of an image. It builds a
 * 256-entry lookup table from ColorTable, applies the blink colour and the bank's palette row to
 * it, and leaves the scaling to StretchIndexed.
 */
#include "views/BlitPicture.h"

#include "platform/IndexedStretch.h"
#include "platform/Messages.h"
#include "work/EditorState.h"
#include "work/PictureCanvas.h"

#include <QImage>

#include <algorithm>

void BlitPicture(QImage& image, const Rect& dest, const Rect& src, int rowBase, int rowColours)
{
    // ColorTable holds 0x00BBGGRR; the image wants 0xAARRGGBB.
    std::uint32_t lut[256];
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t c = ColorTable[static_cast<std::size_t>(i)];
        lut[i] = 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
    }
    // The blink override replaces one colour without byte reordering; its
    // values (black and white) read the same either way.
    const auto override = static_cast<std::int32_t>(ColorTable[kBlinkOverrideEntry]);
    // A set top bit makes the value negative, which means that no override is active.
    if (editor.blinkIndex >= 0 && editor.blinkIndex < 256 && override >= 0) {
        lut[editor.blinkIndex] = 0xFF000000u | static_cast<std::uint32_t>(override);
    }
    // With base 48 and 16 colours, index 3 shows entry 51. Copying after the blink step lets a
    // blinking entry of that row blink here too.
    if (rowColours > 0 && rowBase > 0 && rowBase + rowColours <= 256)
        std::copy_n(lut + rowBase, rowColours, lut);

    const IndexedSource source{editor.canvas, kCanvasSide, kCanvasSide, kCanvasSide};
    const RgbTarget target{reinterpret_cast<std::uint32_t*>(image.bits()), image.bytesPerLine() / 4, image.width(),
                           image.height()};
    const bool rgb32 = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
                       image.format() == QImage::Format_ARGB32_Premultiplied;
    // Without a canvas or a 32-bit image nothing is painted, and the zero leads to the message.
    const int rows = (editor.canvas && rgb32) ? StretchIndexed(source, src, lut, target, dest) : 0;
    if (rows != src.height()) platform::ShowMessage(QStringLiteral("DIB copy Error"));
}
