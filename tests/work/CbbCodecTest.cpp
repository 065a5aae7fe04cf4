/*
 * Checks the codec that packs a 128 by 128 pixel area of the canvas into the bytes of a CBB image
 * and unpacks it again. Hand-worked offsets fix where a pixel's bits land, and random data is
 * compared with a separate reference codec, since a round trip alone would pass if both directions
 * shared a mistake. Encoding reads the fixture's canvas and decoding overwrites it, with the area
 * given by its left and top pixel.
 */
#include "work/CbbCodec.h"
#include "Printers.h"
#include "CanvasFixture.h"
#include "ReferenceFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

namespace {

using CbbImage = std::array<std::uint8_t, kCbbFileBytes>;

class CbbCodec : public CanvasFixture {
protected:
    CbbImage EncodeBank0()
    {
        CbbImage bytes;
        bytes.fill(0xAA);  // nothing of the old content may survive
        EncodeCbbBank(0, 0, bytes);
        return bytes;
    }
};

struct SinglePixelCase {
    int x, y, value;
    // File offset to value; an offset not listed has to be zero.
    std::map<std::size_t, std::uint8_t> nonZeroBytes;
};

TEST_F(CbbCodec, SinglePixelsEncodeToTheirPlaneBytes)
{
    // A tile takes 32 bytes in each half: planes 0 and 1 alternate row by row in the first 16,
    // planes 2 and 3 in the next 16, and planes 4 to 7 repeat this from byte 8192. The leftmost
    // pixel is the top bit. Pixel (3, 5) = 0x21 sets planes 0 and 5, so row 5 gives bytes 10 and
    // 8192 + 11 = 8203, each holding 0x80 >> 3 = 0x10.
    const SinglePixelCase cases[] = {
        {0, 0, 0x80, {{8209, 0x80}}},
        {7, 0, 0x03, {{0, 0x01}, {1, 0x01}}},
        {8, 0, 0x04, {{48, 0x80}}},
        {0, 8, 0x10, {{8704, 0x80}}},
        {3, 5, 0x21, {{10, 0x10}, {8203, 0x10}}},
        {127, 127, 0xFF,
         {{8174, 1}, {8175, 1}, {8190, 1}, {8191, 1}, {16366, 1}, {16367, 1}, {16382, 1}, {16383, 1}}},
    };
    for (const SinglePixelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel (" << c.x << ", " << c.y << ") = " << c.value);
        // The cases share one canvas, so the previous case's pixel must be cleared or its bytes
        // would be counted here.
        std::fill_n(editor.canvas, kCanvasBytes, 0);
        CanvasPixel(editor.canvas, c.x, c.y) = static_cast<std::uint8_t>(c.value);
        const CbbImage bytes = EncodeBank0();
        std::map<std::size_t, std::uint8_t> nonZero;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] != 0) nonZero[i] = bytes[i];
        EXPECT_EQ(nonZero, c.nonZeroBytes);
    }
}

TEST_F(CbbCodec, BankOfOnesFillsEvenLowBytesOnly)
{
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) CanvasPixel(editor.canvas, x, y) = 1;
    const CbbImage bytes = EncodeBank0();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Value 1 sets plane 0 alone: byte 2 is 0xFF, while byte 3 (plane 1) and byte 16 (plane 2)
        // stay 0.
        const bool planeZero = i < 8192 && (i % 32) < 16 && i % 2 == 0;
        ASSERT_EQ(bytes[i], planeZero ? 0xFF : 0x00) << "byte " << i;
    }
}

TEST_F(CbbCodec, AnyImageDecodesAndEncodesBackToItself)
{
    std::mt19937 random(20261216);
    for (int round = 0; round < 20; ++round) {
        CbbImage original;
        for (auto& b : original) b = static_cast<std::uint8_t>(random());
        DecodeCbbBank(128, 128, original);
        const std::vector<std::uint8_t> expected = reference::DecodeCbb({original.begin(), original.end()});
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                ASSERT_EQ(CanvasPixel(editor.canvas, 128 + x, 128 + y), expected[static_cast<std::size_t>(y * 128 + x)])
                    << "round " << round << " at " << x << ", " << y;
        CbbImage again;
        EncodeCbbBank(128, 128, again);
        ASSERT_EQ(again, original) << "round " << round;
    }
}

TEST_F(CbbCodec, AnyBankEncodesAndDecodesBackToItself)
{
    std::mt19937 random(7);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) CanvasPixel(editor.canvas, 384 + x, y) = static_cast<std::uint8_t>(random());
    // The whole canvas is kept, not just the bank, so the last comparison also catches a decode
    // that writes outside it.
    std::vector<std::uint8_t> before(editor.canvas, editor.canvas + kCanvasBytes);
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) pixels.push_back(CanvasPixel(editor.canvas, 384 + x, y));
    CbbImage bytes;
    EncodeCbbBank(384, 0, bytes);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), reference::EncodeCbb(pixels).begin())) << "not the format's bytes";
    // Cleared so that the pixels compared at the end can only come from the decode.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) CanvasPixel(editor.canvas, 384 + x, y) = 0;
    DecodeCbbBank(384, 0, bytes);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), editor.canvas));
}

TEST_F(CbbCodec, FastAndPortableFormsAgree)
{
    std::mt19937 random(11);
    CbbImage image;
    for (auto& b : image) b = static_cast<std::uint8_t>(random());
    DecodeCbbBank(0, 128, image);
    // The same image goes to a second bank 256 pixels to the right, so neither result overwrites
    // the other.
    DecodeCbbBankPortable(256, 128, image);
    for (int y = 128; y < 256; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(CanvasPixel(editor.canvas, x, y), CanvasPixel(editor.canvas, 256 + x, y)) << x << ", " << y;
    CbbImage fast, portable;
    EncodeCbbBank(0, 128, fast);
    EncodeCbbBankPortable(0, 128, portable);
    EXPECT_EQ(fast, portable);
    EXPECT_EQ(fast, image);
}

TEST_F(CbbCodec, DecodingIntoBankFiveTouchesOnlyItsArea)
{
    std::fill_n(editor.canvas, kCanvasBytes, 0x77);
    CbbImage zeros;
    zeros.fill(0);
    DecodeCbbBank(128, 128, zeros);
    for (int y = 0; y < 1024; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const bool inside = x >= 128 && x < 256 && y >= 128 && y < 256;
            ASSERT_EQ(CanvasPixel(editor.canvas, x, y), inside ? 0 : 0x77) << "(" << x << ", " << y << ")";
        }
    }
}

}  // namespace
