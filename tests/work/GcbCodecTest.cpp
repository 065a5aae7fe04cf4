/*
 * Checks the codec between the shared ColorTable and a GCB palette of 256 little-endian 15-bit
 * colour words. Decoding fills the table from the bytes and encoding reads the table back into
 * bytes, so each test sets one side and inspects the other. Fixed words and colours pin down the
 * channel order and rounding, and longer runs are compared with a separate reference codec.
 */
#include "work/GcbCodec.h"
#include "ReferenceFormats.h"
#include "StoreReset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using GcbImage = std::array<std::uint8_t, kGcbFileBytes>;

class GcbCodec : public ::testing::Test {
protected:
    // ColorTable outlives a single test, so the stores are reset on both sides of each one.
    void SetUp() override { ResetEditorStores(); }
    void TearDown() override { ResetEditorStores(); }
};

GcbImage WithFirstWord(std::uint16_t word)
{
    GcbImage bytes{};
    bytes[0] = static_cast<std::uint8_t>(word);
    bytes[1] = static_cast<std::uint8_t>(word >> 8);
    return bytes;
}

TEST_F(GcbCodec, WordsDecodeToExpandedChannels)
{
    // The low five bits of a word become the low byte of the colour. Five bits widen to eight by
    // repeating their top three below: 1 gives 8, and 16 gives 0x80 + 4 = 0x84. Bit 15 has no
    // effect.
    const struct {
        std::uint16_t word;
        std::uint32_t colour;
    } cases[] = {
        {0x7FFF, 0x00FFFFFF}, {0x001F, 0x000000FF}, {0x03E0, 0x0000FF00}, {0x7C00, 0x00FF0000},
        {0x0421, 0x00080808}, {0x4210, 0x00848484}, {0x8000, 0x00000000}, {0xFFFF, 0x00FFFFFF},
    };
    for (const auto& c : cases) {
        DecodeGcbPalette(WithFirstWord(c.word));
        EXPECT_EQ(ColorTable[0], c.colour) << std::hex << "word 0x" << c.word;
    }
}

TEST_F(GcbCodec, EncodingKeepsTopFiveBitsAndClearsBitFifteen)
{
    // Channels are cut, not rounded: 0x56, 0x34 and 0x12 become 10, 6 and 2, and 10 + 6 * 32 + 2 *
    // 1024 = 0x08CA.
    const struct {
        std::uint32_t colour;
        std::uint16_t word;
        std::uint32_t readBack;
    } cases[] = {
        {0x00123456, 0x08CA, 0x00103152},
        {0x00FFFFFF, 0x7FFF, 0x00FFFFFF},
        {0x0000007F, 0x000F, 0x0000007B},  // a channel of 127 comes back as 123
    };
    for (const auto& c : cases) {
        ColorTable[0] = c.colour;
        GcbImage bytes{};
        EncodeGcbPalette(bytes);
        EXPECT_EQ(bytes[0] | bytes[1] << 8, c.word) << std::hex << "colour 0x" << c.colour;
        DecodeGcbPalette(bytes);
        EXPECT_EQ(ColorTable[0], c.readBack) << std::hex << "colour 0x" << c.colour;
    }
}

TEST_F(GcbCodec, EveryFifteenBitWordSurvivesDecodeAndEncode)
{
    // 128 rounds of 256 words cover 0 to 0x7FFF. Words from 0x8000 up are left out because
    // encoding clears bit 15 and they could not come back.
    for (std::uint32_t first = 0; first < 0x8000; first += 256) {
        GcbImage bytes;
        for (std::uint32_t i = 0; i < 256; ++i) {
            bytes[2 * i] = static_cast<std::uint8_t>(first + i);
            bytes[2 * i + 1] = static_cast<std::uint8_t>((first + i) >> 8);
        }
        DecodeGcbPalette(bytes);
        for (std::uint32_t i = 0; i < 256; ++i)
            ASSERT_EQ(ColorTable[i], reference::GcbColour(static_cast<std::uint16_t>(first + i)))
                << "word 0x" << std::hex << first + i;
        GcbImage again{};
        EncodeGcbPalette(again);
        ASSERT_EQ(again, bytes) << "words from 0x" << std::hex << first;
    }
}

TEST_F(GcbCodec, AnyColourEncodesToItsTopFiveBitsOfEachChannel)
{
    // A fixed start makes the same colours on every run, and the sequence carries on from round to
    // round.
    std::uint32_t colour = 0x00123456;
    for (int round = 0; round < 64; ++round) {
        std::vector<std::uint32_t> colours;
        for (std::size_t i = 0; i < 256; ++i) {
            colour = (colour * 1103515245u + 12345u) & 0x00FFFFFFu;
            ColorTable[i] = colour;
            colours.push_back(colour);
        }
        GcbImage bytes{};
        EncodeGcbPalette(bytes);
        ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), reference::EncodeGcb(colours).begin())) << "round " << round;
    }
}

TEST_F(GcbCodec, LowByteComesFirstAndOverrideIsLeftAlone)
{
    // Entry 256 lies just past the palette's 256 entries, so a decode that ran one too far would
    // change it. With its bytes swapped, the word below would be 0x1F00 and give 0x0039C600.
    ColorTable[256] = 0x00ABCDEF;
    GcbImage bytes{};
    bytes[0] = 0x1F;
    bytes[1] = 0x00;
    DecodeGcbPalette(bytes);
    EXPECT_EQ(ColorTable[0], 0x000000FFu);
    EXPECT_EQ(ColorTable[256], 0x00ABCDEFu);
}

}  // namespace
