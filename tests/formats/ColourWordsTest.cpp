// Colour words of each console's format against colours worked out by hand
// from the consoles' bit layouts, the file's bits of every word kept, and
// every word coming back through its colour.

#include "formats/ColourWords.h"
#include "formats/InputError.h"
#include "formats/TileLayouts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using formats::ColourWordFormat;
using Bytes = std::vector<std::uint8_t>;

// Each format's name, bytes a word, and the bits of a word that are the file's.
struct Facts {
    ColourWordFormat format;
    const char* name;
    std::size_t bytes;
    bool bigEndian;
    unsigned fileBits;
};

const Facts kFacts[] = {
    {ColourWordFormat::Bgr15, "bgr15", 2, false, 0x8000},  {ColourWordFormat::Genesis, "genesis", 2, true, 0xF111},
    {ColourWordFormat::Sms, "sms", 1, false, 0xC0},        {ColourWordFormat::GameGear, "gamegear", 2, false, 0xF000},
    {ColourWordFormat::Pce, "pce", 2, false, 0xFE00},      {ColourWordFormat::Nes, "nes", 1, false, 0xC0},
};

TEST(ColourWords, EachFormatGoesByItsName)
{
    ASSERT_EQ(formats::ColourWordFormats().size(), std::size(kFacts));
    for (const Facts& f : kFacts) {
        EXPECT_EQ(formats::ColourWordFormatNamed(f.name), f.format) << f.name;
        EXPECT_EQ(formats::ColourWordInfo(f.format).bytes, f.bytes) << f.name;
    }
    EXPECT_EQ(formats::ColourWordFormatNamed("GameGear"), ColourWordFormat::GameGear);
    EXPECT_EQ(formats::ColourWordFormatNamed("snes"), std::nullopt);
    EXPECT_EQ(formats::ColourWordFormatNames(), "bgr15, genesis, sms, gamegear, pce, nes");
}

// Words as the file holds them (the file's bits set in some) and their
// colours, 0x00BBGGRR.
TEST(ColourWords, WordsReadAsTheirColours)
{
    const struct {
        ColourWordFormat format;
        Bytes word;
        std::uint32_t colour;
    } cases[] = {
        {ColourWordFormat::Bgr15, {0x1F, 0x80}, 0x0000FF},
        {ColourWordFormat::Bgr15, {0xE0, 0x03}, 0x00FF00},
        {ColourWordFormat::Bgr15, {0x00, 0xFC}, 0xFF0000},
        {ColourWordFormat::Bgr15, {0x08, 0x21}, 0x424242},  // 8 of 31 in each channel
        {ColourWordFormat::Genesis, {0x0E, 0xEE}, 0xFFFFFF},
        {ColourWordFormat::Genesis, {0xF0, 0x02}, 0x000024},  // red 1 of 7
        {ColourWordFormat::Genesis, {0x08, 0x40}, 0x924900},  // green 2, blue 4
        {ColourWordFormat::Sms, {0x3F}, 0xFFFFFF},
        {ColourWordFormat::Sms, {0xC1}, 0x000055},
        {ColourWordFormat::Sms, {0x24}, 0xAA5500},
        {ColourWordFormat::GameGear, {0x0F, 0xF0}, 0x0000FF},
        {ColourWordFormat::GameGear, {0x21, 0x03}, 0x332211},
        {ColourWordFormat::Pce, {0xFF, 0x01}, 0xFFFFFF},
        {ColourWordFormat::Pce, {0x38, 0x00}, 0x0000FF},
        {ColourWordFormat::Pce, {0xC7, 0xFE}, 0xFF6D00},  // blue 7, green 3, red 0
        {ColourWordFormat::Nes, {0x16}, 0x0038F8},
        {ColourWordFormat::Nes, {0xC0}, 0x7C7C7C},
        {ColourWordFormat::Nes, {0x21}, 0xFCBC3C},
        {ColourWordFormat::Nes, {0x4F}, 0x000000},
        {ColourWordFormat::Nes, {0x30}, 0xFCFCFC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(formats::ColourWordInfo(c.format).name + (" word " + std::to_string(c.word[0])));
        EXPECT_EQ(formats::ReadColourWord(c.format, c.word), c.colour);
    }
}

// Colours written over words the file holds: the nearest word, the file's
// bits as they were.
TEST(ColourWords, ColoursGoInAsTheNearestWordWithTheFilesBitsKept)
{
    const struct {
        ColourWordFormat format;
        Bytes before;
        std::uint32_t colour;
        Bytes after;
        bool exact;
    } cases[] = {
        {ColourWordFormat::Bgr15, {0xAA, 0xFF}, 0x0000FF, {0x1F, 0x80}, true},
        {ColourWordFormat::Bgr15, {0x00, 0x00}, 0x070707, {0x21, 0x04}, false},  // 7 is nearer 8 than 0
        {ColourWordFormat::Bgr15, {0xFF, 0x7F}, 0x040404, {0x00, 0x00}, false},  // 4: a tie, the lower
        {ColourWordFormat::Genesis, {0xF1, 0x11}, 0xFFFFFF, {0xFF, 0xFF}, true},
        {ColourWordFormat::Genesis, {0x00, 0x00}, 0x924900, {0x08, 0x40}, true},
        {ColourWordFormat::Genesis, {0x00, 0x00}, 0x001312, {0x00, 0x20}, false},  // 18 a tie of 0 and 36; 19 is 36
        {ColourWordFormat::Sms, {0xC0}, 0x0000FF, {0xC3}, true},
        {ColourWordFormat::Sms, {0x00}, 0x802B2A, {0x24}, false},  // 42 is 0, 43 is 85, 128 is 170
        {ColourWordFormat::GameGear, {0x00, 0xF0}, 0x332211, {0x21, 0xF3}, true},
        {ColourWordFormat::GameGear, {0x00, 0x00}, 0x000908, {0x10, 0x00}, false},
        {ColourWordFormat::Pce, {0x00, 0xFE}, 0xFF6D00, {0xC7, 0xFE}, true},
        {ColourWordFormat::Pce, {0xFF, 0x01}, 0x000000, {0x00, 0x00}, true},
        {ColourWordFormat::Nes, {0xC0}, 0x0038F8, {0xD6}, true},
        {ColourWordFormat::Nes, {0x00}, 0x0000FF, {0x16}, false},  // pure red: F83800 is nearest
        {ColourWordFormat::Nes, {0x40}, 0x000000, {0x4D}, true},   // black: 0D, the first of the blacks
        {ColourWordFormat::Nes, {0xCF}, 0x000000, {0xCF}, true},   // 0F is black already and stays
        {ColourWordFormat::Nes, {0x00}, 0x7A7A7A, {0x00}, false},  // as near 7C7C7C (00) as 787878 (2D)
        {ColourWordFormat::Nes, {0x00}, 0x7B7B7B, {0x00}, false},
        {ColourWordFormat::Nes, {0x00}, 0x797979, {0x2D}, false},
        {ColourWordFormat::Nes, {0x80}, 0xFFFFFF, {0xB0}, false},  // FCFCFC
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(formats::ColourWordInfo(c.format).name + (" colour " + std::to_string(c.colour)));
        Bytes word = c.before;
        formats::PutColourWord(c.format, c.colour, word);
        EXPECT_EQ(word, c.after);
        EXPECT_EQ(formats::ColourWordHolds(c.format, c.colour), c.exact);
    }
}

// The editor's colours narrowed as its SAVE narrows them: each channel's top
// bits, where the nearest level would be another.
TEST(ColourWords, TheEditorsColoursKeepTheirTopBits)
{
    const struct {
        ColourWordFormat format;
        Bytes before;
        std::uint32_t colour;
        Bytes after;
    } cases[] = {
        {ColourWordFormat::Bgr15, {0x00, 0x80}, 0xF8F8F8, {0xFF, 0xFF}},
        {ColourWordFormat::Genesis, {0x00, 0x00}, 0x00E03F, {0x00, 0xE2}},
        {ColourWordFormat::Sms, {0xC3}, 0x00003F, {0xC0}},
        {ColourWordFormat::GameGear, {0x00, 0x00}, 0x00001F, {0x01, 0x00}},
        {ColourWordFormat::Pce, {0x00, 0x00}, 0x3F0000, {0x01, 0x00}},
        {ColourWordFormat::Nes, {0x00}, 0x0000FF, {0x16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(formats::ColourWordInfo(c.format).name);
        Bytes word = c.before;
        formats::PutColourWord(c.format, c.colour, word, formats::Narrowing::TopBits);
        EXPECT_EQ(word, c.after);
    }
}

// Every word of every format: its colour written over it leaves it as it
// is, and written over a word with every bit the other way gives the same
// colour with that word's file bits; a format whose words are all of
// different colours gives the same word again.
TEST(ColourWords, EveryWordComesBackThroughItsColour)
{
    for (const Facts& f : kFacts) {
        SCOPED_TRACE(f.name);
        const unsigned mask = f.bytes == 1 ? 0xFFu : 0xFFFFu;
        const auto put = [&](unsigned value) {
            if (f.bytes == 1) return Bytes{static_cast<std::uint8_t>(value)};
            const auto high = static_cast<std::uint8_t>(value >> 8), low = static_cast<std::uint8_t>(value);
            return f.bigEndian ? Bytes{high, low} : Bytes{low, high};
        };
        const auto get = [&](const Bytes& b) {
            if (f.bytes == 1) return unsigned{b[0]};
            return f.bigEndian ? unsigned(b[0] << 8 | b[1]) : unsigned(b[1] << 8 | b[0]);
        };
        for (unsigned value = 0; value <= mask; ++value) {
            Bytes word = put(value);
            const std::uint32_t colour = formats::ReadColourWord(f.format, word);
            ASSERT_TRUE(formats::ColourWordHolds(f.format, colour)) << value;
            formats::PutColourWord(f.format, colour, word);
            ASSERT_EQ(get(word), value);

            Bytes other = put(~value & mask);
            formats::PutColourWord(f.format, colour, other);
            ASSERT_EQ(formats::ReadColourWord(f.format, other), colour) << value;
            ASSERT_EQ(get(other) & f.fileBits, ~value & f.fileBits) << value;
            if (f.format != ColourWordFormat::Nes) {
                ASSERT_EQ(get(other) & ~f.fileBits & mask, value & ~f.fileBits) << value;
            }
        }
    }
}

// A range of words: one colour a word of the format's bytes, and a colour
// that no word holds refused before anything is written.
TEST(ColourWords, RangesOfWordsReadAndWriteInTheirFormat)
{
    const Bytes sms{0x3F, 0xC1, 0x24, 0x99};
    const formats::Palette read = formats::ColoursFromWords(std::span(sms).first(3), 10, ColourWordFormat::Sms);
    EXPECT_EQ(read.colours, (std::vector<std::uint32_t>{0xFFFFFF, 0x000055, 0xAA5500}));
    EXPECT_EQ(read.places.back(), "word 2 at byte 12");
    EXPECT_EQ(formats::PlanWordRange(100, 90, std::nullopt, ColourWordFormat::Sms).count, 10);
    EXPECT_EQ(formats::PlanWordRange(100, 90, std::nullopt, ColourWordFormat::Genesis).count, 5);

    formats::Palette palette{{0xFFFFFF, 0x252525}, {"line 1", "line 2"}, {}, {}};
    Bytes words{0xF0, 0x00, 0x00, 0x00};
    try {
        formats::WriteColourWords(palette, false, words, ColourWordFormat::Genesis);
        FAIL() << "a colour between the Genesis's levels was taken";
    } catch (const formats::InputError& error) {
        EXPECT_EQ(error.place, "line 2");
        EXPECT_EQ(std::string(error.what()),
                  "colour #252525 has no exact Genesis form (each channel must be one of 0, 36, 73, 109, 146, 182, "
                  "219, 255); --round takes the nearest");
    }
    EXPECT_EQ(words, (Bytes{0xF0, 0x00, 0x00, 0x00}));
    formats::WriteColourWords(palette, true, words, ColourWordFormat::Genesis);
    EXPECT_EQ(words, (Bytes{0xFE, 0xEE, 0x02, 0x22}));  // 37 is nearest 36, level 1
}

}  // namespace
