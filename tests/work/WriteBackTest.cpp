// Writing back the banks and colour words taken from a file's range, as an
// operation on the work without windows: which tiles are written, the
// questions and what each answer does, and colour words' bits that are the
// file's.

#include "CanvasFixture.h"
#include "formats/TileArrangement.h"
#include "work/History.h"
#include "work/WriteBack.h"

#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using formats::TileArrangement;
using formats::TileLayout;
using Bytes = std::vector<std::uint8_t>;

// Answers from a script, and what was asked.
class ScriptedQuestions : public WriteBackQuestions {
public:
    bool KeepLowBits(int bank, const BankSource&, const formats::WidePixels& wide) override
    {
        std::ostringstream text;
        text << "wide BANK" << bank << ' ' << wide.count;
        asked.push_back(text.str());
        return keepLowBits;
    }
    ConflictAnswer AskAboutConflict(const WrittenRangeName& range, const std::vector<int>& units) override
    {
        std::ostringstream text;
        text << "conflict " << range.bank << ':';
        for (const int unit : units) text << ' ' << unit;
        asked.push_back(text.str());
        return conflict;
    }
    bool ConfirmOverwrite(const WrittenRangeName&, std::size_t bytes) override
    {
        std::ostringstream text;
        text << "overwrite " << bytes;
        asked.push_back(text.str());
        return confirm;
    }
    bool Waiting() override { return false; }

    bool keepLowBits = true;
    ConflictAnswer conflict = ConflictAnswer::Keep;
    bool confirm = true;
    std::vector<std::string> asked;
};

class WriteBack : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        tileSources = {};
        path = dir.path().toStdString() + "/game.bin";
    }
    void TearDown() override
    {
        tileSources = {};
        CanvasFixture::TearDown();
    }
    void WriteGame(const Bytes& bytes) { std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())); }
    Bytes ReadGame()
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Bank `bank` taken from `tiles` 1bpp tiles at `offset` (8 bytes a tile,
    // row 0 of tile n in byte 8n), as the route takes a range.
    void Take(int bank, std::uint64_t offset, int tiles, TileLayout layout = TileLayout::OneBit)
    {
        const Bytes game = ReadGame();
        const std::size_t length = formats::TileRangeBytes(layout, tiles);
        Bytes held(game.begin() + static_cast<std::ptrdiff_t>(offset), game.begin() + static_cast<std::ptrdiff_t>(offset + length));
        const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
        formats::DecodeArrangedTiles(layout, TileArrangement::Rows, held, tiles, &Pixel(r.left, r.top), kCanvasSide);
        tileSources.banks[static_cast<std::size_t>(bank)] = BankSource{path, layout, TileArrangement::Rows, offset, tiles, held, {}};
        ResetHistory();
    }
    std::uint8_t& BankPixel(int bank, int x, int y)
    {
        const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
        return Pixel(r.left + x, r.top + y);
    }

    QTemporaryDir dir;
    std::string path;
    ScriptedQuestions questions;
};

// Only the drawn tiles are written; a tile another program changed that
// was not drawn keeps its change, and the report says the file changed.
TEST_F(WriteBack, WritesOnlyTheDrawnTiles)
{
    WriteGame(Bytes(4096, 0));
    Take(0, 1024, 64);
    BankPixel(0, 9, 0) = 1;  // tile 1, x 1
    Bytes other = ReadGame();
    other[1024 + 5 * 8] = 0xFF;  // tile 5, changed elsewhere
    WriteGame(other);
    const WriteBackReport report = WriteBackRanges(questions);
    ASSERT_EQ(report.written.size(), 1u);
    EXPECT_EQ(report.written[0].units, 1);
    Bytes expected = other;
    expected[1024 + 8] = 0x40;
    EXPECT_EQ(ReadGame(), expected);
    EXPECT_EQ(report.changedElsewhere, std::vector<std::string>{path});
    EXPECT_TRUE(questions.asked.empty());
    EXPECT_FALSE(BankUnsaved(0));
}

// Pixels too wide for their layout, in two banks: every question comes
// before any byte is written, so going back at the second writes nothing,
// not even the first; keeping the low bits puts them in the bank too.
TEST_F(WriteBack, EveryWidePixelIsAskedAboutBeforeAnythingIsWritten)
{
    WriteGame(Bytes(8192, 0));
    Take(0, 0, 16);
    Take(1, 4096, 16);
    BankPixel(0, 0, 0) = 3;  // 1bpp holds 0 and 1
    BankPixel(1, 0, 0) = 2;
    questions.keepLowBits = false;
    WriteBackReport report = WriteBackRanges(questions);
    EXPECT_TRUE(report.wentBack);
    EXPECT_EQ(questions.asked, (std::vector<std::string>{"wide BANK0 1"}));
    EXPECT_EQ(ReadGame(), Bytes(8192, 0));
    EXPECT_EQ(BankPixel(0, 0, 0), 3);

    questions.keepLowBits = true;
    questions.asked.clear();
    report = WriteBackRanges(questions);
    EXPECT_EQ(questions.asked, (std::vector<std::string>{"wide BANK0 1", "wide BANK1 1"}));
    EXPECT_EQ(BankPixel(0, 0, 0), 1) << "the bank holds the low bits it wrote";
    EXPECT_EQ(BankPixel(1, 0, 0), 0);
    Bytes expected(8192, 0);
    expected[0] = 0x80;
    EXPECT_EQ(ReadGame(), expected);
    EXPECT_FALSE(BankUnsaved(0));
    EXPECT_FALSE(BankUnsaved(1));
}

// A drawn tile another program changed: each answer, against the file and
// the bank it leaves.
TEST_F(WriteBack, EachAnswerToAChangedTileDoesWhatItSays)
{
    const struct {
        const char* name;
        ConflictAnswer answer;
        bool confirm;
        std::uint8_t tile2OnDisk;   // byte 0 of tile 2 afterwards
        std::uint8_t tile3OnDisk;   // the other drawn tile
        std::uint8_t tile2InBank;   // pixel (16, 0) afterwards
        bool unsaved;
    } cases[] = {
        {"reload", ConflictAnswer::Reload, true, 0x01, 0x80, 0, false},
        {"keep the work", ConflictAnswer::Keep, true, 0x01, 0x00, 1, true},
        {"overwrite", ConflictAnswer::Overwrite, true, 0x80, 0x80, 1, false},
        {"overwrite, not confirmed", ConflictAnswer::Overwrite, false, 0x01, 0x00, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteGame(Bytes(2048, 0));
        Take(2, 0, 16);
        BankPixel(2, 16, 0) = 1;  // tile 2, x 0
        BankPixel(2, 24, 0) = 1;  // tile 3, x 0
        Bytes other = ReadGame();
        other[16] = 0x01;  // tile 2, x 7: another program's
        WriteGame(other);
        questions.conflict = c.answer;
        questions.confirm = c.confirm;
        questions.asked.clear();
        WriteBackRanges(questions);
        ASSERT_FALSE(questions.asked.empty());
        EXPECT_EQ(questions.asked[0], "conflict 2: 2");
        const Bytes now = ReadGame();
        EXPECT_EQ(now[16], c.tile2OnDisk);
        EXPECT_EQ(now[24], c.tile3OnDisk);
        EXPECT_EQ(BankPixel(2, 16, 0), c.tile2InBank);
        EXPECT_EQ(BankUnsaved(2), c.unsaved);
        if (c.answer == ConflictAnswer::Overwrite) {
            ASSERT_EQ(questions.asked.size(), 2u);
            EXPECT_EQ(questions.asked[1], "overwrite 1");
        }
    }
}

// Colour words: the colour is bits 0-14 and bit 15 stays the file's.
TEST_F(WriteBack, ColourWordsKeepBit15)
{
    Bytes game(64, 0);
    game[1] = 0x80;  // word 0: black, bit 15 set
    game[3] = 0x80;  // word 1 likewise
    WriteGame(game);
    tileSources.palette = {PaletteSource{path, 0, 10, 4, Bytes(game.begin(), game.begin() + 8), {}}};
    ColorTable[10] = 0;
    ColorTable[11] = 0;
    ResetHistory();
    ColorTable[11] = 0xF8F8F8;  // white: word 0x7FFF
    const WriteBackReport report = WriteBackRanges(questions);
    ASSERT_EQ(report.written.size(), 1u);
    EXPECT_EQ(report.written[0].units, 1);
    Bytes expected = game;
    expected[2] = 0xFF;
    expected[3] = 0xFF;
    EXPECT_EQ(ReadGame(), expected);
    EXPECT_FALSE(PaletteUnsaved());
}

// Colour words of other consoles go back in their own format: the entry
// drawn becomes its word (each channel's top bits, as SAVE keeps them) with
// the file's bits kept, and an entry left alone keeps its word, also where
// another word shows the same colour (the NES's blacks).
TEST_F(WriteBack, ColourWordsGoBackInTheirFormat)
{
    const struct {
        formats::ColourWordFormat format;
        Bytes words;  // entries 10 and 11
        std::uint32_t shown[2];
        std::uint32_t drawn;  // entry 11's new colour
        Bytes written;
    } cases[] = {
        // Big-endian 0000BBB0GGG0RRR0, the other bits the file's: red 0x3F
        // keeps its top bits 001, green 0xE0 its 111.
        {formats::ColourWordFormat::Genesis, {0xF0, 0x00, 0xF1, 0x11}, {0, 0}, 0x00E03F, {0xF0, 0x00, 0xF1, 0xF3}},
        // A byte of the master palette; 0x0F and 0x0D are both black, and
        // 0x16 (F83800) is the nearest to pure red.
        {formats::ColourWordFormat::Nes, {0xCF, 0x40}, {0x000000, 0x7C7C7C}, 0x0000FF, {0xCF, 0x56}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(formats::ColourWordInfo(c.format).name);
        Bytes game(64, 0xA5);
        std::copy(c.words.begin(), c.words.end(), game.begin() + 8);
        WriteGame(game);
        tileSources.palette = {PaletteSource{path, 8, 10, 2, c.words, {}, c.format}};
        ColorTable[10] = c.shown[0];
        ColorTable[11] = c.shown[1];
        ResetHistory();
        ColorTable[11] = c.drawn;
        const WriteBackReport report = WriteBackRanges(questions);
        ASSERT_EQ(report.written.size(), 1u);
        EXPECT_EQ(report.written[0].units, 1);
        Bytes expected = game;
        std::copy(c.written.begin(), c.written.end(), expected.begin() + 8);
        EXPECT_EQ(ReadGame(), expected);
        EXPECT_FALSE(PaletteUnsaved());
    }
}

// Palette entries taken from several places of one file keep each its
// latest place: a later range over part of an earlier one leaves the rest
// of it where it was, and each edited entry is written to its own word.
TEST_F(WriteBack, EachPaletteEntryGoesBackToItsLatestPlace)
{
    WriteGame(Bytes(256, 0));
    const Bytes game = ReadGame();
    const auto range = [&](std::uint64_t offset, int first, int count) {
        return PaletteSource{path, offset, first, count,
                             Bytes(game.begin() + static_cast<std::ptrdiff_t>(offset),
                                   game.begin() + static_cast<std::ptrdiff_t>(offset) + 2 * count),
                             {}};
    };
    TakePaletteRange(tileSources, range(0, 0, 16));     // entries 0-15 from words 0-15
    TakePaletteRange(tileSources, range(64, 32, 16));   // entries 32-47 from words 32-47
    TakePaletteRange(tileSources, range(200, 8, 4));    // entries 8-11 from words 100-103
    ASSERT_EQ(tileSources.palette.size(), 4u);
    EXPECT_EQ(tileSources.palette[1].first, 8);
    EXPECT_EQ(tileSources.palette[2].first, 12);
    EXPECT_EQ(tileSources.palette[2].offset, 24u);
    for (int i = 0; i < 256; ++i) ColorTable[static_cast<std::size_t>(i)] = 0;
    ResetHistory();
    for (const int entry : {1, 9, 13, 40}) ColorTable[static_cast<std::size_t>(entry)] = 0x0000F8;  // red: word 0x001F
    const WriteBackReport report = WriteBackRanges(questions);
    EXPECT_EQ(report.written.size(), 4u);
    Bytes expected = game;
    for (const std::size_t word : {1u, 101u, 13u, 40u}) expected[2 * word] = 0x1F;
    EXPECT_EQ(ReadGame(), expected);
    EXPECT_FALSE(PaletteUnsaved());

    // A palette file over entries 12-13 leaves 14-15 with their place.
    ForgetPaletteEntries(tileSources, 12, 2);
    ASSERT_EQ(tileSources.palette.size(), 4u);
    EXPECT_EQ(tileSources.palette[2].first, 14);
    EXPECT_EQ(tileSources.palette[2].offset, 28u);
}

}  // namespace
