/*
 * Checks how BlitPicture paints a canvas rectangle into an image: the colour of each index, the
 * blink override, scaling and rejected rectangles. The tests put indices or table entries into the
 * shared stores, blit, then read the image back, while messages land in a scripted responder.
 */
#include "platform/Messages.h"
#include "views/BlitPicture.h"
#include "Printers.h"
#include "CanvasFixture.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

class BlitPictureTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        // The base reset zeroes ColorTable, so the palette has to be written after it.
        CanvasFixture::SetUp();
        WriteDefaultPalette();
        // A colour no blit here is expected to give, so an unpainted image can be told apart.
        image.fill(0xFF123456);
    }

    QRgb Shown(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }

    QImage image{256, 256, QImage::Format_RGB32};
    platform::ScriptedResponder dialogs;
    // Declared after dialogs, so it is destroyed before the responder it points to.
    platform::ResponderScope scope{&dialogs};
};

TEST_F(BlitPictureTest, DefaultPaletteDependsOnLowThreeBits)
{
    // Bit 0 gives red, bit 1 green and bit 2 blue: 13 is binary 1101, its low bits 101, so red
    // plus blue.
    const struct {
        std::uint8_t index;
        QRgb shown;
    } cases[] = {{0, 0x000000}, {1, 0xFF0000}, {2, 0x00FF00}, {4, 0x0000FF}, {13, 0xFF00FF}, {255, 0xFFFFFF}};
    for (const auto& c : cases) {
        CanvasPixel(editor.canvas, 0, 0) = c.index;
        BlitPicture(image, {0, 0, 1, 1}, {0, 0, 1, 1});
        EXPECT_EQ(Shown(0, 0), c.shown) << "index " << int(c.index);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(BlitPictureTest, BlinkOverrideReplacesOnlyTheBlinkingIndex)
{
    const struct {
        int blinkIndex;
        std::uint32_t override;
        QRgb shownForSeven;
    } cases[] = {
        {7, 0x00000000, 0x000000},  // black while blinking
        {7, 0x00FFFFFF, 0xFFFFFF},
        {7, 0xFFFFFFFF, 0xFFFFFF},  // -1: its own colour
        {-1, 0x00000000, 0xFFFFFF}, // no blink: the override has no effect
        {6, 0x00000000, 0xFFFFFF},  // another index blinks
    };
    CanvasPixel(editor.canvas, 0, 0) = 7;
    ColorTable[7] = 0x00FFFFFF;
    for (const auto& c : cases) {
        editor.blinkIndex = c.blinkIndex;
        // Entry 256, just past the colours of the byte indices, holds the override; entry 7 itself
        // must stay unchanged.
        ColorTable[256] = c.override;
        BlitPicture(image, {0, 0, 1, 1}, {0, 0, 1, 1});
        EXPECT_EQ(Shown(0, 0), c.shownForSeven) << "blink " << c.blinkIndex << " override " << c.override;
        EXPECT_EQ(ColorTable[7], 0x00FFFFFFu);
    }
}

TEST_F(BlitPictureTest, BankFiveShowsItsRowsUprightAtTwiceTheSize)
{
    // Indices rise downwards, so a vertical flip would show: the bank's first row has index 0, its
    // last index 7.
    for (int y = 128; y < 256; ++y)
        for (int x = 128; x < 256; ++x) CanvasPixel(editor.canvas, x, y) = static_cast<std::uint8_t>((y - 128) % 8);
    CanvasPixel(editor.canvas, 127, 128) = 7;  // just outside, must not show
    BlitPicture(image, {0, 0, 256, 256}, {128, 128, 256, 256});
    for (int y = 0; y < 256; ++y) {
        const std::uint32_t c = ColorTable[static_cast<std::size_t>((y / 2) % 8)];
        for (int x = 0; x < 256; ++x) {
            // ColorTable keeps red in the low byte and QRgb keeps blue there, so the two swap.
            ASSERT_EQ(Shown(x, y), (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF)) << "(" << x << ", " << y << ")";
        }
    }
}

TEST_F(BlitPictureTest, ThirtyTwoPixelSourceShowsEightByEightBlocks)
{
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) CanvasPixel(editor.canvas, 40 + x, 8 + y) = static_cast<std::uint8_t>(x + 3 * y);
    BlitPicture(image, {0, 0, 256, 256}, {40, 8, 72, 40});
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // This proves only that each block is uniform; the two spot checks below tie blocks to
            // canvas indices.
            const QRgb topLeftOfBlock = Shown(x / 8 * 8, y / 8 * 8);
            ASSERT_EQ(Shown(x, y), topLeftOfBlock) << "(" << x << ", " << y << ")";
        }
    }
    // Pixel (5, 2) has index 11 (yellow) and (0, 0) index 0 (black).
    EXPECT_EQ(Shown(8 * 5 + 3, 8 * 2 + 7), 0xFFFF00u);
    EXPECT_EQ(Shown(7, 7), 0x000000u);
}

TEST_F(BlitPictureTest, RectanglesOutsideThePicturesAreReported)
{
    // In turn: a destination wider than the image, a source starting at -1, one ending at 1025,
    // and an empty destination.
    const struct {
        Rect dest;
        Rect src;
    } cases[] = {
        {{0, 0, 257, 256}, {0, 0, 128, 128}},
        {{0, 0, 256, 256}, {-1, 0, 127, 128}},
        {{0, 0, 256, 256}, {900, 900, 1025, 1000}},
        {{0, 0, 0, 256}, {0, 0, 128, 128}},
    };
    for (const auto& c : cases) {
        dialogs.shown.clear();
        BlitPicture(image, c.dest, c.src);
        EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("DIB copy Error")});
    }
    EXPECT_EQ(Shown(0, 0), 0x123456u);  // nothing was painted
}

}  // namespace
