// The bank copy block and its routines, without a window: snapping of pane
// coordinates, the selection a right release copies, the block's header, and
// pastes that stop at the bank's edges.
#include "windows/BankCopy.h"
#include "CanvasFixture.h"
#include "Printers.h"

#include <cstring>
#include <random>
#include <vector>

namespace {

// Gives each test a canvas of known noise and an empty copy block. The block is a global that
// outlives a test, so it is cleared on both sides.
class BankCopy : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        BankCopyBlock.reset();
        // Random bytes, so a wrong offset shows.
        std::independent_bits_engine<std::mt19937, 8, unsigned> bytes(8);
        // The generator has a fixed seed, so the canvas is the same in every run and a failure can
        // be repeated.
        for (std::size_t i = 0; i < kCanvasBytes; ++i) editor.canvas[i] = static_cast<std::uint8_t>(bytes());
    }
    void TearDown() override
    {
        // A failure that was armed but not used up would otherwise hit an allocation of the next
        // test.
        FailNextBlockAllocations(0);
        BankCopyBlock.reset();
        CanvasFixture::TearDown();
    }

    // Returns a copy, so a test can hold the state before a paste and compare or restore it later.
    static std::vector<std::uint8_t> Canvas() { return {editor.canvas, editor.canvas + kCanvasBytes}; }

    // Whether the canvas differs from `before` only inside `area`, where it
    // holds the block's pixels from its top-left corner.
    static ::testing::AssertionResult PastedExactly(const std::vector<std::uint8_t>& before, const Rect& area,
                                                    const std::vector<std::uint8_t>& block, int blockWidth)
    {
        // Walks the whole canvas, so a stray write in another bank is found too. An empty area
        // contains no point, which turns the check into "nothing changed".
        for (int y = 0; y < kCanvasSide; ++y) {
            for (int x = 0; x < kCanvasSide; ++x) {
                const std::uint8_t now = CanvasPixel(editor.canvas, x, y);
                // blockWidth is the row length of the block, which may be wider than the area.
                // With a block 24 wide and an area starting at (200, 40), canvas (201, 41) is
                // compared with block[1 * 24 + 1], that is byte 25.
                const std::uint8_t want =
                    area.contains(x, y)
                        ? block[static_cast<std::size_t>((y - area.top) * blockWidth + (x - area.left))]
                        : before[static_cast<std::size_t>(y * kCanvasSide + x)];
                if (now != want)
                    return ::testing::AssertionFailure() << "canvas (" << x << ", " << y << ") is " << int{now}
                                                         << ", expected " << int{want};
            }
        }
        return ::testing::AssertionSuccess();
    }
    static std::vector<std::uint8_t> BlockPixels()
    {
        // The block must not be empty here, since its header is read for the pixel count.
        const std::uint8_t* block = BankCopyBlock.get();
        return {block + kBankCopyHeaderBytes, block + kBankCopyHeaderBytes + BankCopyByteCount(block)};
    }
};

// Paste points go down to a multiple of 16. Corners do the same after adding 4, so the last 4
// pixels of a tile already count as the next: 108 + 4 = 112 stays 112, while 251 + 4 = 255 gives
// 240. Negative values must go down too: -1 pastes at -16, where plain integer division would give
// 0.
TEST(BankCopySnapping, RoundsTowardMinusInfinity)
{
    const struct {
        int p;
        int pastePoint;
        int corner;
    } cases[] = {
        {0, 0, 0},       {11, 0, 0},      {12, 0, 16},      {15, 0, 16},     {16, 16, 16},
        {100, 96, 96},   {108, 96, 112},  {251, 240, 240},  {252, 240, 256}, {255, 240, 256},
        {256, 256, 256}, {300, 288, 304}, {-1, -16, 0},     {-4, -16, 0},    {-5, -16, -16},
        {-16, -16, -16}, {-17, -32, -16}, {-20, -32, -16},  {-21, -32, -32}, {-255, -256, -256},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SnapToPastePoint(c.p), c.pastePoint) << "p = " << c.p;
        EXPECT_EQ(SnapToSelectionCorner(c.p), c.corner) << "p = " << c.p;
    }
}

// Both ends are snapped as corners, put in order, widened by 16 where they coincide, and only then
// clamped to 0..256. The drag from (70, 90) to (20, 30) snaps to (64, 80) and (16, 32), giving
// {16, 32, 64, 80}. A click at 252 snaps to 256 and widens to 272, so the clamp leaves a width of
// zero.
TEST(BankCopySelection, SnapsOrdersAndClampsToThePane)
{
    const struct {
        const char* what;
        int pressX, pressY, x, y;
        Rect selection;
    } cases[] = {
        {"click at (100, 100): one tile", 100, 100, 100, 100, {96, 96, 112, 112}},
        {"click at (108, 100): the next tile edge", 108, 100, 108, 100, {112, 96, 128, 112}},
        {"drag up and left is ordered", 70, 90, 20, 30, {16, 32, 64, 80}},
        {"click at px 252: nothing left after the clamp", 252, 40, 252, 40, {256, 32, 256, 48}},
        {"click at py 255: nothing left after the clamp", 40, 255, 40, 255, {32, 256, 48, 256}},
        {"leaving to the left", 40, 40, -30, 50, {0, 32, 32, 48}},
        {"leaving at the top", 40, 40, 50, -300, {32, 0, 48, 32}},
        {"leaving to the right", 200, 40, 300, 40, {192, 32, 256, 48}},
        {"leaving at the bottom", 40, 200, 40, 1000, {32, 192, 48, 256}},
        {"the whole pane", 0, 0, 255, 255, {0, 0, 256, 256}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CopySelection(c.pressX, c.pressY, c.x, c.y), c.selection) << c.what;
}

// The frame shares the snapping and the one-tile minimum but is neither ordered nor clamped: the
// press corner stays first, so right may be less than left, and -30 gives -32.
TEST(BankCopySelection, FrameIsAtLeastOneTile)
{
    EXPECT_EQ(SnappedPaneFrame(100, 100, 102, 103), (Rect{96, 96, 112, 112}));
    EXPECT_EQ(SnappedPaneFrame(70, 90, 20, 30), (Rect{64, 80, 16, 32}));
    EXPECT_EQ(SnappedPaneFrame(40, 40, -30, 40), (Rect{32, 32, -32, 48}));
}

TEST_F(BankCopy, CopyWritesTheHeaderAndTheRows)
{
    // Takes canvas coordinates with right and bottom excluded: 160 - 136 = 24 columns and 24 - 16
    // = 8 rows.
    CopyRectToBlock(136, 16, 160, 24);
    const std::uint8_t* block = BankCopyBlock.get();
    ASSERT_NE(block, nullptr);
    // Little-endian u32 byte count, u16 width, u16 height.
    const std::uint8_t header[] = {24 * 8, 0, 0, 0, 24, 0, 8, 0};
    EXPECT_EQ(std::memcmp(block, header, sizeof header), 0);
    EXPECT_EQ(BankCopyByteCount(block), 192u);
    EXPECT_EQ(BankCopyWidth(block), 24);
    EXPECT_EQ(BankCopyHeight(block), 8);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 24; ++c)
            ASSERT_EQ(block[kBankCopyHeaderBytes + r * 24 + c], Pixel(136 + c, 16 + r)) << r << "," << c;
}

TEST_F(BankCopy, EmptyRectangleOrFailedAllocationLeavesTheBlockEmpty)
{
    for (const Rect& empty : {Rect{128, 0, 128, 8}, Rect{0, 64, 8, 64}}) {
        // Fills the block first, so that finding it empty afterwards shows that the empty copy
        // dropped the old contents.
        CopyRectToBlock(0, 0, 16, 16);
        ASSERT_NE(BankCopyBlock, nullptr);
        CopyRectToBlock(empty.left, empty.top, empty.right, empty.bottom);
        EXPECT_EQ(BankCopyBlock, nullptr) << ::testing::PrintToString(empty);
    }

    CopyRectToBlock(0, 0, 16, 16);
    FailNextBlockAllocations(1);
    // The earlier 16x16 block must go as well; a later paste would otherwise bring back pixels the
    // user did not last select.
    CopyRectToBlock(8, 8, 24, 24);
    EXPECT_EQ(BankCopyBlock, nullptr);

    // Pastes do nothing until the next copy.
    const auto before = Canvas();
    PasteAtPanePoint(1, 32, 32);
    PasteBlock(0, 0, 128, 128);
    EXPECT_TRUE(Canvas() == before);
    CopyRectToBlock(0, 0, 8, 8);
    // Only one allocation was made to fail, so this copy works again. Pane point 32 is canvas
    // offset 16, as panes show the bank at double size.
    PasteAtPanePoint(1, 32, 32);
    EXPECT_TRUE(PastedExactly(before, {16, 16, 24, 24}, BlockPixels(), 8));
}

TEST_F(BankCopy, PasteStopsAtTheBanksRightAndBottomEdges)
{
    editor.bank = 2;
    editor.copyTargetBank = 5;  // canvas (128, 128) .. (256, 256)
    // The block is taken once and serves all the cases below, as pasting leaves it unchanged.
    CopyRectToBlock(256, 0, 288, 32);  // 32x32 from bank 2
    const auto block = BlockPixels();

    const struct {
        const char* what;
        int pane, px, py;
        Rect changed;  // canvas
    } cases[] = {
        {"(250, 250) pastes the 8x8 corner into the last tile", 1, 240, 240, {248, 248, 256, 256}},
        {"a whole block inside the bank", 1, 32, 64, {144, 160, 176, 192}},
        {"left of and above the pane: the bank's edge", 1, -32, -16, {128, 128, 160, 160}},
        {"right of the pane: nothing", 1, 256, 32, {}},
        {"below the pane: nothing", 1, 32, 272, {}},
        {"the source pane pastes into bank 2", 0, 224, 0, {368, 0, 384, 32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = Canvas();
        // Pane points are halved and added to the bank's origin: 240 gives 128 + 120 = 248, which
        // leaves 8 pixels before the edge at 256. Points left of or above the pane move to the
        // edge and the block is still pasted from its first pixel, not cut by the distance
        // outside.
        PasteAtPanePoint(c.pane, c.px, c.py);
        EXPECT_TRUE(PastedExactly(before, c.changed, block, 32));
        // Puts the canvas back so that one case's paste cannot hide or cause a difference in the
        // next.
        std::memcpy(editor.canvas, before.data(), kCanvasBytes);
    }
}

TEST_F(BankCopy, PasteBlockCopiesTheOverlapOfBlockAndArea)
{
    CopyRectToBlock(0, 0, 24, 16);
    const auto before = Canvas();
    // The area is 40 rows high but the block has only 16, so the paste ends at y = 56. In each row
    // the last 8 of the block's 24 pixels are skipped.
    PasteBlock(200, 40, 216, 80);  // area 16 wide, block 24: 16 columns, 16 rows
    EXPECT_TRUE(PastedExactly(before, {200, 40, 216, 56}, BlockPixels(), 24));
}

TEST_F(BankCopy, PanesFollowTheirBanks)
{
    editor.bank = 6;
    editor.copyTargetBank = 1;
    // Pane 0 follows editor.bank and pane 1 editor.copyTargetBank. Bank 6 starts at canvas (256,
    // 128), and pane 96..112 halves to 48..56 within it.
    EXPECT_EQ(PaneToCanvas(0, {96, 96, 112, 112}), (Rect{256 + 48, 128 + 48, 256 + 56, 128 + 56}));
    EXPECT_EQ(PaneToCanvas(1, {0, 240, 256, 256}), (Rect{128, 120, 256, 128}));
}

}  // namespace
