// The open-tiles window and writing tiles back into their range: the preview
// against a plain bit-by-bit reading, the offset keys, taking a range through
// the route, and write-back that changes only the drawn pixels' bytes.

#include "incoming/IncomingFiles.h"
#include "work/History.h"
#include "MainWindowFixture.h"
#include "windows/OpenTilesWindow.h"
#include "work/RecoveryFormat.h"
#include "TileReference.h"
#include "work/TileSources.h"

#include <QComboBox>
#include <QImage>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <random>

namespace {

using formats::TileArrangement;
using formats::TileLayout;
using Bytes = std::vector<std::uint8_t>;

// Pixel (x, y) of tile n of `bytes` from `offset`, read a bit at a time.
int LayoutPixel(TileLayout layout, const Bytes& bytes, std::size_t offset, int n, int x, int y)
{
    int value = 0;
    for (int k = 0; k < formats::LayoutInfo(layout).bits; ++k) {
        const auto [byte, bit] = tilereference::BitPlace(layout, n, x, y, k);
        value |= ((bytes.at(offset + byte) >> bit) & 1) << k;
    }
    return value;
}

// Writes `value` as pixel (x, y) of tile n, every other bit kept.
void SetLayoutPixel(TileLayout layout, Bytes& bytes, std::size_t offset, int n, int x, int y, int value)
{
    for (int k = 0; k < formats::LayoutInfo(layout).bits; ++k) {
        const auto [byte, bit] = tilereference::BitPlace(layout, n, x, y, k);
        std::uint8_t& b = bytes.at(offset + byte);
        b = static_cast<std::uint8_t>((b & ~(1 << bit)) | (((value >> k) & 1) << bit));
    }
}

// Bank tile (column, row) of file tile n, from the sprites' own order: each
// sprite's tiles in turn, sprites left to right, then down.
std::vector<std::pair<int, int>> ArrangedPlaces(TileArrangement arrangement)
{
    std::vector<std::pair<int, int>> places;
    switch (arrangement) {
    case TileArrangement::Rows:
        for (int row = 0; row < 16; ++row)
            for (int column = 0; column < 16; ++column) places.push_back({column, row});
        break;
    case TileArrangement::Sprites8x16:
        for (int spriteRow = 0; spriteRow < 8; ++spriteRow)
            for (int column = 0; column < 16; ++column) {
                places.push_back({column, 2 * spriteRow});
                places.push_back({column, 2 * spriteRow + 1});
            }
        break;
    case TileArrangement::Sprites16x16:
        for (int spriteRow = 0; spriteRow < 8; ++spriteRow)
            for (int spriteColumn = 0; spriteColumn < 8; ++spriteColumn)
                for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
                    places.push_back({2 * spriteColumn + dx, 2 * spriteRow + dy});
        break;
    }
    return places;
}

class OpenTiles : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Start();
        window = std::make_unique<OpenTilesWindow>();
    }
    void TearDown() override
    {
        window.reset();
        MainWindowFixture::TearDown();
    }

    QString MakeFile(const QString& name, const Bytes& bytes)
    {
        WriteFile(name, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        return dir.filePath(name);
    }
    Bytes ReadBack(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QByteArray all = file.readAll();
        return Bytes(all.begin(), all.end());
    }
    std::uint8_t BankPixel(int bank, int x, int y)
    {
        const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
        return Pixel(r.left + x, r.top + y);
    }

    std::unique_ptr<OpenTilesWindow> window;
};

// Every layout and arrangement at random offsets of a random file: the
// preview holds what a bit-by-bit reading of the file gives, and taking it
// puts exactly that into the bank.
TEST_F(OpenTiles, ThePreviewAndTheBankHoldWhatTheFileHoldsInEveryLayoutAndArrangement)
{
    std::mt19937 random(33);
    Bytes game(40000);
    for (auto& b : game) b = static_cast<std::uint8_t>(random());
    const QString path = MakeFile(QStringLiteral("game.bin"), game);
    for (const formats::TileLayoutInfo& layout : formats::TileLayouts()) {
        for (const formats::TileArrangementInfo& arrangement : formats::TileArrangements()) {
            SCOPED_TRACE(std::string(layout.name) + " " + arrangement.name);
            const std::size_t range = formats::TileRangeBytes(layout.layout, 256);
            const std::uint64_t offset = random() % (game.size() - range);
            window->Open({path, layout.layout, arrangement.arrangement, offset, 256, 1});
            ASSERT_EQ(window->previewTiles(), 256);
            const auto places = ArrangedPlaces(arrangement.arrangement);
            const BankImage& shown = window->previewPixels();
            for (int n = 0; n < 256; n += 7)
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) {
                        const auto [column, row] = places[static_cast<std::size_t>(n)];
                        ASSERT_EQ(shown[static_cast<std::size_t>((8 * row + y) * 128 + 8 * column + x)],
                                  LayoutPixel(layout.layout, game, offset, n, x, y))
                            << "tile " << n << " x " << x << " y " << y;
                    }
        }
    }
    // Taken: the bank is the preview, loaded (not unsaved), and knows its source.
    window->Open({path, TileLayout::FourBitRows, TileArrangement::Sprites16x16, 1234, 256, 5});
    ASSERT_TRUE(TakeTileRange(window->Request()));
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(BankPixel(5, x, y), window->previewPixels()[static_cast<std::size_t>(y * 128 + x)]);
    EXPECT_FALSE(BankUnsaved(5));
    EXPECT_EQ(editor.bank, 5);
    ASSERT_TRUE(tileSources.banks[5]);
    EXPECT_EQ(tileSources.banks[5]->offset, 1234u);
    EXPECT_EQ(tileSources.banks[5]->arrangement, TileArrangement::Sprites16x16);
    EXPECT_TRUE(BankSourceText(5).contains(QStringLiteral("4bpp-rows")));
    // A bank file loaded into the bank clears where it came from.
    WriteFile(QStringLiteral("x.cbb"), QByteArray(16384, '\0'));
    IncomingFile cbb = ReadIncomingFile(dir.filePath(QStringLiteral("x.cbb")), IncomingKind::Bank, 5);
    ASSERT_TRUE(TakeIncomingFiles(std::span(&cbb, 1)));
    EXPECT_FALSE(tileSources.banks[5]);
}

// The keys step the offset by a byte, a tile, a row of 16 tiles and a bank,
// with its hex read-out, and stop at the file's ends.
TEST_F(OpenTiles, KeysStepTheOffsetAndStopAtTheEnds)
{
    const QString path = MakeFile(QStringLiteral("game.bin"), Bytes(20000, 0x5A));
    window->Open({path, TileLayout::TwoBitPlanes, TileArrangement::Rows, 100, 256, 0});
    window->show();
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::uint64_t offset;
    } steps[] = {
        {Qt::Key_Right, Qt::NoModifier, 101},       {Qt::Key_Left, Qt::NoModifier, 100},
        {Qt::Key_Down, Qt::NoModifier, 116},        {Qt::Key_Up, Qt::NoModifier, 100},
        {Qt::Key_PageDown, Qt::NoModifier, 356},    {Qt::Key_PageDown, Qt::ControlModifier, 356 + 4096},
        {Qt::Key_PageUp, Qt::NoModifier, 356 + 4096 - 256}, {Qt::Key_Home, Qt::NoModifier, 0},
        {Qt::Key_Left, Qt::NoModifier, 0},          {Qt::Key_Up, Qt::NoModifier, 0},
        {Qt::Key_End, Qt::NoModifier, 20000 - 16},  {Qt::Key_Right, Qt::NoModifier, 20000 - 16},
        {Qt::Key_PageDown, Qt::ControlModifier, 20000 - 16},
    };
    for (const auto& step : steps) {
        QTest::keyClick(window->preview, static_cast<Qt::Key>(step.key), step.modifiers);
        EXPECT_EQ(window->Request().offset, step.offset) << "key " << step.key;
        EXPECT_EQ(window->offsetHex->text(), QStringLiteral("0x%1").arg(step.offset, 0, 16));
    }
    // Near the end fewer tiles are shown: the whole ones the file holds.
    EXPECT_EQ(window->previewTiles(), 1);
    // A typed offset, decimal or hexadecimal, shows at once.
    window->offsetEdit->clear();
    QTest::keyClicks(window->offsetEdit, QStringLiteral("0x200"));
    EXPECT_EQ(window->Request().offset, 0x200u);
    EXPECT_EQ(window->previewTiles(), 256);
}

// The overview of the whole file: the tile a cell shows is the file's tile
// at the offset a click there moves to, in step with the preview's place
// within a tile, for small and large files and every kind of tile.
TEST_F(OpenTiles, TheOverviewShowsAndPicksTheFilesTiles)
{
    std::mt19937 random(5);
    const struct {
        std::size_t size;
        TileLayout layout;
        std::uint64_t offset;
    } cases[] = {
        {100, TileLayout::OneBit, 3},             // fewer tiles than cells
        {70001, TileLayout::TwoBitPlanes, 5},     // an odd place within a tile
        {300000, TileLayout::FourBitRows, 64},    // many tiles a cell
        {1 << 20, TileLayout::EightBit, 0x12345}, // 8 bits a pixel, far in
    };
    window->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " " + formats::LayoutInfo(c.layout).name);
        Bytes game(c.size);
        for (auto& b : game) b = static_cast<std::uint8_t>(random());
        const QString path = MakeFile(QStringLiteral("overview.bin"), game);
        window->Open({path, c.layout, TileArrangement::Rows, c.offset, 256, 0});
        const std::size_t tileBytes = formats::TileRangeBytes(c.layout, 1);
        const OverviewPlan plan = PlanOverview(c.layout, c.size, c.offset, window->overview->cells());
        ASSERT_GT(plan.used(), 0);
        for (int cell : {0, 1, plan.used() / 2, plan.used() - 1}) {
            const QImage& shown = window->overview->image();
            const std::uint64_t at = plan.CellOffset(cell);
            ASSERT_LE(at + tileBytes, c.size) << "a cell shows a whole tile";
            EXPECT_EQ(at % tileBytes, c.offset % tileBytes) << "in step with the preview";
            EXPECT_EQ(plan.CellOf(at), cell);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(shown.pixelIndex(8 * (cell % 16) + x, 8 * (cell / 16) + y),
                              LayoutPixel(c.layout, game, at, 0, x, y))
                        << "cell " << cell << " x " << x << " y " << y;
            // A click on the cell moves the offset to the tile it shows.
            QTest::mouseClick(window->overview, Qt::LeftButton, {}, QPoint(1 + 8 * (cell % 16) + 4, 1 + 8 * (cell / 16) + 4));
            EXPECT_EQ(window->Request().offset, at) << "cell " << cell;
        }
        // The close view starts a quarter of its tiles before the offset, and
        // a click on its first tile goes there.
        QTest::mouseClick(window->closeView, Qt::LeftButton, {}, QPoint(5, 5));
        const std::uint64_t before = window->Request().offset;
        EXPECT_EQ(before % tileBytes, c.offset % tileBytes);
    }
}

// The colour words' offset steps by a byte, a colour and 16 colours with
// its hex read-out, and the strip shows every colour asked for.
TEST_F(OpenTiles, ColourKeysStepTheColourOffset)
{
    Bytes words(1024);
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = static_cast<std::uint8_t>(i * 7);
    const QString path = MakeFile(QStringLiteral("colours.bin"), words);
    window->Open({path, TileLayout::TwoBitPlanes, TileArrangement::Rows, 0, 256, 0});
    window->show();
    window->coloursBox->setValue(256);
    EXPECT_EQ(window->strip->colours().size(), 256u);
    EXPECT_EQ(window->strip->height(), 16 * 16 + 2) << "16 rows of 16";
    const struct {
        Qt::Key key;
        std::uint64_t offset;
    } steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Down, 3}, {Qt::Key_PageDown, 35}, {Qt::Key_Up, 33},
                 {Qt::Key_PageUp, 1}, {Qt::Key_Left, 0}, {Qt::Key_Left, 0}, {Qt::Key_Up, 0}};
    for (const auto& step : steps) {
        QTest::keyClick(window->strip, step.key);
        EXPECT_EQ(ParseOffset(window->wordsOffsetEdit->text()), step.offset) << "key " << step.key;
        EXPECT_EQ(window->wordsOffsetHex->text(), QStringLiteral("0x%1").arg(step.offset, 0, 16));
    }
    // The strip's first colour is the word at the offset.
    QTest::keyClick(window->strip, Qt::Key_Down);
    const std::uint16_t word = static_cast<std::uint16_t>(words[2] | words[3] << 8);
    const std::uint32_t first = window->strip->colours().front();
    EXPECT_EQ(first & 0xF8, static_cast<std::uint32_t>((word & 0x1F) << 3));
}

// A bookmark added with one key is kept with the file's path in the
// settings: a window made anew (a restart) lists it, and choosing it brings
// back its offset, layout and colour offset. Another file has none. The
// last range shown is kept the same way.
TEST_F(OpenTiles, BookmarksOutliveTheWindow)
{
    const QString path = MakeFile(QStringLiteral("marked.bin"), Bytes(50000, 0x33));
    const QString other = MakeFile(QStringLiteral("other.bin"), Bytes(5000, 0x44));
    window->Open({path, TileLayout::FourBitRows, TileArrangement::Sprites8x16, 0x1230, 256, 0});
    window->wordsOffsetEdit->setText(QStringLiteral("0x40"));
    window->show();
    QTest::keyClick(window->preview, Qt::Key_B, Qt::ControlModifier);
    window->Open({path, TileLayout::OneBit, TileArrangement::Rows, 7, 256, 0});
    QTest::keyClick(window->offsetEdit, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(window->preview, Qt::Key_B, Qt::ControlModifier);  // the same place once only
    ASSERT_EQ(BookmarksOf(QFileInfo(path).absoluteFilePath()).size(), 2);

    window = std::make_unique<OpenTilesWindow>();
    window->Open({path, TileLayout::TwoBitPlanes, TileArrangement::Rows, 0, 256, 0});
    ASSERT_EQ(window->bookmarkBox->count(), 2);
    emit window->bookmarkBox->activated(0);
    EXPECT_EQ(window->Request().offset, 0x1230u);
    EXPECT_EQ(window->Request().layout, TileLayout::FourBitRows);
    EXPECT_EQ(window->Request().arrangement, TileArrangement::Sprites8x16);
    EXPECT_EQ(ParseOffset(window->wordsOffsetEdit->text()), 0x40u);
    window->Open({other, TileLayout::TwoBitPlanes, TileArrangement::Rows, 0, 256, 0});
    EXPECT_EQ(window->bookmarkBox->count(), 0);

    // The range shown when the window closes is where the next run's window
    // opens, for a bank that came from no file.
    window->Open({path, TileLayout::FourBitRows, TileArrangement::Sprites16x16, 0x2220, 128, 0});
    window->show();
    window->close();
    window = std::make_unique<OpenTilesWindow>();
    editor.bank = 3;
    window->ShowForCurrentBank();
    EXPECT_EQ(window->Request().path, QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(window->Request().offset, 0x2220u);
    EXPECT_EQ(window->Request().arrangement, TileArrangement::Sprites16x16);
    EXPECT_EQ(window->Request().tiles, 128);
    EXPECT_EQ(window->Request().bank, 3) << "the current bank";
    window->close();
}

// Write-back changes only the bytes of the drawn tiles, clears the mark
// only once they are on disk, lists pixels too wide for the layout, keeps
// what another program changed elsewhere, and asks about drawn tiles it
// changed: reload them, keep the work, or overwrite after a confirmation.
TEST_F(OpenTiles, WriteBackChangesOnlyTheDrawnPixels)
{
    std::mt19937 random(7);
    Bytes game(4u << 20);
    for (auto& b : game) b = static_cast<std::uint8_t>(random());
    const QString path = MakeFile(QStringLiteral("game.bin"), game);
    const std::uint64_t offset = 3'000'001;
    ASSERT_TRUE(TakeTileRange({path, TileLayout::TwoBitPlanes, TileArrangement::Sprites8x16, offset, 256, 2}));
    const auto draw = [&](int x, int y, int value) {
        const Rect& r = editor.bankRects[2];
        Pixel(r.left + x, r.top + y) = static_cast<std::uint8_t>(value);
        RecordHistoryStep();
    };
    // Bank pixel (20, 9) is tile column 2, row 1: sprite 2's bottom tile, file tile 5.
    const int drawn = 3 - BankPixel(2, 20, 9);
    draw(20, 9, drawn);
    ASSERT_TRUE(BankUnsaved(2));
    EXPECT_EQ(WriteBackTileSources(), 1);
    Bytes expected = game;
    SetLayoutPixel(TileLayout::TwoBitPlanes, expected, offset, 5, 4, 1, drawn);
    EXPECT_EQ(ReadBack(path), expected);
    EXPECT_FALSE(BankUnsaved(2));

    // A pixel of value 6 does not fit two bits: listed, and going back writes nothing.
    draw(0, 0, 6);
    dialogs.choice = 1;
    EXPECT_EQ(WriteBackTileSources(), 0);
    ASSERT_FALSE(dialogs.questions.isEmpty());
    EXPECT_TRUE(dialogs.questions.back().contains(QStringLiteral("6"))) << dialogs.questions.back().toStdString();
    EXPECT_EQ(dialogs.choiceButtons.size(), 2);
    EXPECT_EQ(ReadBack(path), expected);
    EXPECT_TRUE(BankUnsaved(2));
    // Keeping the low bits writes 6 & 3.
    dialogs.choice = 0;
    EXPECT_EQ(WriteBackTileSources(), 1);
    SetLayoutPixel(TileLayout::TwoBitPlanes, expected, offset, 0, 0, 0, 2);
    EXPECT_EQ(ReadBack(path), expected);
    EXPECT_FALSE(BankUnsaved(2));

    // Another program changes the file outside the range and in tile 7 of
    // it, which was not drawn: the write goes on, only the drawn tile is
    // written, and one line says the range changed elsewhere.
    const auto otherProgram = [&](std::size_t at, std::uint8_t value) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(static_cast<qint64>(at));
        file.write(reinterpret_cast<const char*>(&value), 1);
        expected[at] = value;
    };
    const std::size_t tileBytes = 16;
    draw(0, 0, 2);  // what the file holds: no more pixels too wide
    otherProgram(10, 'o');
    otherProgram(offset + 7 * tileBytes + 3, static_cast<std::uint8_t>(expected[offset + 7 * tileBytes + 3] ^ 0xFF));
    draw(20, 9, 3 - BankPixel(2, 20, 9));
    SetLayoutPixel(TileLayout::TwoBitPlanes, expected, offset, 5, 4, 1, BankPixel(2, 20, 9));
    const auto questions = dialogs.questions.size();
    const auto shown = dialogs.shown.size();
    EXPECT_EQ(WriteBackTileSources(), 1);
    EXPECT_EQ(dialogs.questions.size(), questions);
    EXPECT_EQ(ReadBack(path), expected);
    ASSERT_EQ(dialogs.shown.size(), shown + 1);
    EXPECT_TRUE(dialogs.shown.back().contains(QStringLiteral("変更されていました"))) << dialogs.shown.back().toStdString();
    EXPECT_FALSE(BankUnsaved(2));

    // The other program changes tile 5, which is drawn again, and tile 0 is
    // drawn too: asked before anything of the bank is written, naming the
    // bank and the tile, with three answers.
    const std::size_t tile5 = offset + 5 * tileBytes;
    otherProgram(tile5 + 15, static_cast<std::uint8_t>(expected[tile5 + 15] ^ 0x01));  // tile 5, row 7
    draw(20, 9, 3 - BankPixel(2, 20, 9));
    draw(3, 3, 3 - BankPixel(2, 3, 3));  // file tile 0
    dialogs.choice = 1;  // keep the work: nothing of the bank written
    EXPECT_EQ(WriteBackTileSources(), 0);
    ASSERT_EQ(dialogs.choiceButtons.size(), 3);
    EXPECT_TRUE(dialogs.questions.back().contains(QStringLiteral("BANK2")));
    EXPECT_TRUE(dialogs.questions.back().contains(QStringLiteral("（タイル 5）"))) << dialogs.questions.back().toStdString();
    EXPECT_EQ(ReadBack(path), expected);
    EXPECT_TRUE(BankUnsaved(2));

    // Reloading tile 5 drops its drawing for the file's content; tile 0 is written.
    dialogs.choice = 0;
    EXPECT_EQ(WriteBackTileSources(), 1);
    SetLayoutPixel(TileLayout::TwoBitPlanes, expected, offset, 0, 3, 3, BankPixel(2, 3, 3));
    EXPECT_EQ(ReadBack(path), expected);
    EXPECT_EQ(BankPixel(2, 20, 9), LayoutPixel(TileLayout::TwoBitPlanes, expected, offset, 5, 4, 1));
    EXPECT_EQ(BankPixel(2, 20, 15), LayoutPixel(TileLayout::TwoBitPlanes, expected, offset, 5, 4, 7));
    EXPECT_FALSE(BankUnsaved(2));

    // Overwriting asks once more, saying how many bytes of the other change go.
    const std::uint8_t beforeOther = expected[tile5 + 15];
    otherProgram(tile5 + 15, static_cast<std::uint8_t>(beforeOther ^ 0x40));  // x 1 of row 7, plane 1
    draw(16, 15, 3 - BankPixel(2, 16, 15));  // x 0 of the same row: its byte is the one the other program changed
    dialogs.choice = 2;
    dialogs.answer = platform::Answer::No;
    EXPECT_EQ(WriteBackTileSources(), 0);
    EXPECT_TRUE(dialogs.questions.back().contains(QStringLiteral(" 1 "))) << dialogs.questions.back().toStdString();
    EXPECT_EQ(ReadBack(path), expected);
    dialogs.answer = platform::Answer::Yes;
    EXPECT_EQ(WriteBackTileSources(), 1);
    expected[tile5 + 15] = beforeOther;  // the other program's change is gone, as confirmed
    SetLayoutPixel(TileLayout::TwoBitPlanes, expected, offset, 5, 0, 7, BankPixel(2, 16, 15));
    EXPECT_EQ(ReadBack(path), expected);
    EXPECT_FALSE(BankUnsaved(2));

    // A file now too short for the range is "changed" as a whole: nothing written.
    draw(3, 3, 3 - BankPixel(2, 3, 3));
    ASSERT_TRUE(QFile::resize(path, static_cast<qint64>(offset + 100)));
    expected.resize(offset + 100);
    EXPECT_EQ(WriteBackTileSources(), 0);
    EXPECT_TRUE(dialogs.shown.back().contains(QStringLiteral("BANK2")));
    EXPECT_EQ(ReadBack(path), expected);
    EXPECT_TRUE(BankUnsaved(2));
}

// Two banks taken from overlapping ranges of one file: each writes only
// the tiles drawn on it, and the later write-back of the first bank asks
// before it would undo what the second wrote over a tile of both.
TEST_F(OpenTiles, OverlappingRangesNeverUndoEachOther)
{
    Bytes game(20000, 0);
    const QString path = MakeFile(QStringLiteral("game.bin"), game);
    // 1bpp: 8 bytes a tile. Bank 1 starts 8 tiles after bank 0.
    ASSERT_TRUE(TakeTileRange({path, TileLayout::OneBit, TileArrangement::Rows, 0, 256, 0}));
    ASSERT_TRUE(TakeTileRange({path, TileLayout::OneBit, TileArrangement::Rows, 64, 256, 1}));
    const Rect& first = editor.bankRects[0];
    const Rect& second = editor.bankRects[1];
    // Bank 1's tile 0 is bank 0's tile 8, and bank 1's tile 20 is bank 0's tile 28.
    Pixel(second.left, second.top) = 1;
    Pixel(second.left + 4 * 8, second.top + 8) = 1;
    RecordHistoryStep();
    dialogs.choice = 1;
    EXPECT_EQ(WriteBackTileSources(), 1);
    Bytes expected = game;
    expected[64] = 0x80;
    expected[64 + 20 * 8] = 0x80;
    EXPECT_EQ(ReadBack(path), expected);
    // Bank 0 draws on its tile 1 and on tile 8, which bank 1 wrote.
    Pixel(first.left + 8 + 7, first.top) = 1;
    Pixel(first.left + 64 + 7, first.top) = 1;
    RecordHistoryStep();
    const auto questions = dialogs.questions.size();
    EXPECT_EQ(WriteBackTileSources(), 0);
    ASSERT_EQ(dialogs.questions.size(), questions + 1);
    EXPECT_TRUE(dialogs.questions.back().contains(QStringLiteral("BANK0")));
    EXPECT_EQ(ReadBack(path), expected);
    // Reloading tile 8 takes bank 1's pixel into bank 0 and writes tile 1 alone.
    dialogs.choice = 0;
    EXPECT_EQ(WriteBackTileSources(), 1);
    expected[8] = 0x01;
    EXPECT_EQ(ReadBack(path), expected);
    EXPECT_EQ(Pixel(first.left + 64, first.top), 1);
    EXPECT_EQ(Pixel(first.left + 64 + 7, first.top), 0);
}

// The bytes a take keeps are those of the file it opened: a file put in its
// place under the same name before the write-back counts as changed where
// it differs in the drawn tiles, and as the same where it does not.
TEST_F(OpenTiles, ATakeKeepsTheBytesOfTheFileItOpened)
{
    Bytes game(4096, 0x00);
    const QString path = MakeFile(QStringLiteral("game.bin"), game);
    const TileRangeFile opened(path);
    // Replaced under its name, as editors that save by renaming do.
    Bytes other = game;
    other[0] = 0xFF;  // tile 0
    const QString replacement = MakeFile(QStringLiteral("other.bin"), other);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(replacement, path));
    BankImage pixels;
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(opened.DecodeTiles({path, TileLayout::OneBit, TileArrangement::Rows, 0, 256, 0}, pixels, nullptr, &bytes), 256);
    EXPECT_EQ(bytes, Bytes(game.begin(), game.begin() + 2048));
    EXPECT_EQ(pixels[0], 0);

    // Taken from the old file and replaced before the write-back: tile 0,
    // drawn and changed in the new file, is asked about; tile 1 is written.
    ASSERT_TRUE(QFile::remove(path));
    MakeFile(QStringLiteral("game.bin"), game);
    ASSERT_TRUE(TakeTileRange({path, TileLayout::OneBit, TileArrangement::Rows, 0, 256, 3}));
    const QString again = MakeFile(QStringLiteral("other.bin"), other);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(again, path));
    const Rect& r = editor.bankRects[3];
    Pixel(r.left + 1, r.top) = 1;
    Pixel(r.left + 8, r.top) = 1;
    RecordHistoryStep();
    dialogs.choice = 0;
    EXPECT_EQ(WriteBackTileSources(), 1);
    Bytes expected = other;
    expected[8] = 0x80;
    EXPECT_EQ(ReadBack(path), expected);
}

// Where a bank came from steps back and forward with it: through any
// sequence of takes, undos, redos and write-backs, a range of the file
// receives only the bank that came from it, or nothing, and never a
// question about the program's own write.
TEST_F(OpenTiles, ABanksSourceIsPartOfItsHistory)
{
    const Bytes game(8192, 0);
    const std::uint64_t first = 0;
    const std::uint64_t second = 4096;
    const auto take = [&](const QString& path, std::uint64_t offset) {
        ASSERT_TRUE(TakeTileRange({path, TileLayout::OneBit, TileArrangement::Rows, offset, 256, 1}));
    };
    const Rect& r = editor.bankRects[1];
    // Pixel 0 of bank tile 0 set: byte 0 of the range becomes 0x80.
    const auto dot = [&] {
        Pixel(r.left, r.top) = 1;
        RecordHistoryStep();
    };
    const struct {
        const char* name;
        std::function<void(const QString&)> steps;
        std::uint64_t written;  // where the dot lands, or kNowhere
    } cases[] = {
        {"a take undone: nothing to write",
         [&](const QString& path) { take(path, second); StepBackInHistory(); dot(); }, ~0ull},
        {"a take undone and redone",
         [&](const QString& path) { take(path, second); StepBackInHistory(); StepForwardInHistory(); dot(); }, second},
        {"a second take undone: the first range",
         [&](const QString& path) { take(path, first); take(path, second); StepBackInHistory(); dot(); }, first},
        {"both takes undone and the second redone",
         [&](const QString& path) {
             take(path, first); take(path, second);
             StepBackInHistory(); StepBackInHistory(); StepForwardInHistory(); StepForwardInHistory();
             dot();
         }, second},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = MakeFile(QStringLiteral("game.bin"), game);
        // A fresh bank 1 from no file, the history started over.
        for (int y = 0; y < kBankSide; ++y)
            for (int x = 0; x < kBankSide; ++x) Pixel(r.left + x, r.top + y) = 0;
        tileSources = {};
        ResetHistory();
        const auto questions = dialogs.questions.size();
        c.steps(path);
        WriteBackTileSources();
        Bytes expected = game;
        if (c.written != ~0ull) expected[c.written] = 0x80;
        EXPECT_EQ(ReadBack(path), expected);
        EXPECT_EQ(dialogs.questions.size(), questions);
    }

    // Undo and redo after a write-back: each write-back writes what the bank
    // shows, without a question, since the file holds the program's own
    // write, whatever step brought the source back.
    const QString path = MakeFile(QStringLiteral("game.bin"), game);
    take(path, second);
    dot();
    ASSERT_EQ(WriteBackTileSources(), 1);
    Bytes dotted = game;
    dotted[second] = 0x80;
    ASSERT_EQ(ReadBack(path), dotted);
    StepBackInHistory();  // the dot
    StepBackInHistory();  // the take
    StepForwardInHistory();
    const auto questions = dialogs.questions.size();
    EXPECT_EQ(WriteBackTileSources(), 1);
    EXPECT_EQ(ReadBack(path), game);
    StepForwardInHistory();  // the dot again
    EXPECT_EQ(WriteBackTileSources(), 1);
    EXPECT_EQ(ReadBack(path), dotted);
    EXPECT_EQ(dialogs.questions.size(), questions);
}

// Two banks and the colours of one game image, all drawn on, are written
// back in one go: each write is the program's own, not a change on disk.
TEST_F(OpenTiles, SeveralRangesOfOneFileAreWrittenBackTogether)
{
    Bytes game(100000, 0);
    const QString path = MakeFile(QStringLiteral("game.bin"), game);
    ASSERT_TRUE(TakeTileRange({path, TileLayout::OneBit, TileArrangement::Rows, 0, 256, 0}));
    ASSERT_TRUE(TakeTileRange({path, TileLayout::OneBit, TileArrangement::Rows, 4096, 256, 1}));
    ASSERT_TRUE(TakeColourWords({path, 9000, 0, 4}));
    const Rect& first = editor.bankRects[0];
    const Rect& second = editor.bankRects[1];
    Pixel(first.left, first.top) = 1;
    Pixel(second.left + 7, second.top) = 1;
    ColorTable[2] = 0x0000F8;  // red, which 15 bits hold
    RecordHistoryStep();
    const int questions = static_cast<int>(dialogs.questions.size());
    const auto shown = dialogs.shown.size();
    EXPECT_EQ(WriteBackTileSources(), 3);
    EXPECT_EQ(dialogs.questions.size(), questions);
    // One line for each range written, and none says the file changed
    // elsewhere: each write is the program's own.
    ASSERT_EQ(dialogs.shown.size(), shown + 1);
    EXPECT_EQ(dialogs.shown.back().count(QLatin1Char('\n')), 2) << dialogs.shown.back().toStdString();
    EXPECT_TRUE(dialogs.shown.back().contains(QStringLiteral("BANK1")));
    EXPECT_FALSE(dialogs.shown.back().contains(QStringLiteral("変更されていました")));
    Bytes expected = game;
    expected[0] = 0x80;     // bank 0, tile 0, row 0, x 0
    expected[4096] = 0x01;  // bank 1, tile 0, row 0, x 7
    expected[9004] = 0x1F;  // colour 2's word: red 31
    EXPECT_EQ(ReadBack(path), expected);
    EXPECT_FALSE(AnythingUnsaved());
}

// Where banks and colours came from goes into the recovery copy and comes
// back with it; a copy without any (an older one) still restores.
TEST_F(OpenTiles, SourcesLiveThroughARecoveryCopy)
{
    Bytes game(5000, 0x11);
    const QString path = MakeFile(QStringLiteral("game.bin"), game);
    ASSERT_TRUE(TakeTileRange({path, TileLayout::OneBit, TileArrangement::Rows, 40, 100, 4}));
    ASSERT_TRUE(TakeColourWords({path, 4000, 16, 8}));
    ASSERT_EQ(tileSources.palette.size(), 1u);
    EXPECT_EQ(tileSources.palette[0].first, 16);
    EXPECT_EQ(tileSources.palette[0].count, 8);
    const TileSources taken = tileSources;

    const std::vector<std::uint8_t> copy = EncodeRecovery(CaptureWork());
    EXPECT_GT(copy.size(), kRecoveryFileBytes);
    tileSources = TileSources{};
    const std::optional<WorkSnapshot> back = DecodeRecovery(copy);
    ASSERT_TRUE(back);
    RestoreWork(*back);
    EXPECT_EQ(tileSources, taken);
    // A damaged record is refused whole.
    std::vector<std::uint8_t> torn = copy;
    torn[kRecoveryFileBytes + 6] ^= 1;
    EXPECT_FALSE(DecodeRecovery(torn));
    // Without sources the copy is as it always was.
    tileSources = TileSources{};
    EXPECT_EQ(EncodeRecovery(CaptureWork()).size(), kRecoveryFileBytes);
}

}  // namespace
