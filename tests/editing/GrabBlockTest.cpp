// The COPY tool's grab and stamp, without a window.
#include "editing/GrabBlock.h"
#include "work/GlobalBlock.h"
#include "CanvasFixture.h"
#include "editing/UndoLog.h"

#include <gtest/gtest.h>

namespace {

using GrabBlockTest = CanvasFixture;

// Checks the grab and the stamp through the editor's shared state. A test sets the region,
// GrabRegion copies those pixels into the grab buffer behind a header, and StampBlock writes that
// buffer to the canvas up to the right and bottom limits it is given, raising the undo count by
// the pixels stamped. A refused grab or stamp must leave what was there before.
TEST_F(GrabBlockTest, GrabHoldsTheRegionOfTheCurrentBankRowByRow)
{
    editor.bank = 6;  // canvas 256..383, 128..255
    editor.region = {120, 125, 128, 128};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x) Pixel(256 + 120 + x, 128 + 125 + y) = static_cast<std::uint8_t>(16 * y + x);
    ASSERT_TRUE(GrabRegion());
    const std::uint8_t* block = editor.grabBuffer.get();
    EXPECT_EQ(GrabWidth(block), 8);
    EXPECT_EQ(GrabHeight(block), 3);
    // Rows follow each other without padding after the header: index 10 is row 1, column 2, and
    // holds 16 + 2 = 18.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(block[kGrabHeaderBytes + i], 16 * (i / 8) + i % 8) << i;
}

TEST_F(GrabBlockTest, StampIsCutOffAtTheGivenRightAndBottomEdges)
{
    // A 10 x 10 grab from bank 0 stamped into bank 4, view (32, 32, 64, 64):
    // canvas columns 32..63, rows 160..191.
    const struct {
        int left, top;
        int columns, rows;
    } cases[] = {
        {60, 170, 4, 10},  // 4 columns left of the view's right edge
        {60, 189, 4, 3},   // and 3 rows above its bottom edge
        {40, 170, 10, 10},
        {63, 191, 1, 1},
    };
    for (const auto& c : cases) {
        // Pixels outside the stamp are expected to be 0, so what the last case stamped must be
        // gone.
        ResetEditorStores();
        ASSERT_TRUE(AllocatePictureCanvas());
        editor.region = {0, 0, 10, 10};
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) Pixel(x, y) = static_cast<std::uint8_t>(1 + 10 * y + x);
        ASSERT_TRUE(GrabRegion());
        editor.bank = 4;
        editor.view = {32, 32, 64, 64};
        // The limits are exclusive canvas coordinates: a stamp at (60, 189) keeps 64 - 60 = 4
        // columns and 192 - 189 = 3 rows, so 12 pixels are logged.
        StampBlock(c.left, c.top, 64, 192, editor.canvas);
        EXPECT_EQ(editor.undoCount, c.columns * c.rows) << c.left << "," << c.top;
        for (int y = 128; y < 256; ++y) {
            for (int x = 0; x < 128; ++x) {
                const bool stamped = x >= c.left && x < c.left + c.columns && y >= c.top && y < c.top + c.rows;
                const int expected = stamped ? 1 + 10 * (y - c.top) + (x - c.left) : 0;
                ASSERT_EQ(Pixel(x, y), expected) << "stamp at " << c.left << "," << c.top << ": " << x << "," << y;
            }
        }
    }
}

TEST_F(GrabBlockTest, NothingGrabbedOrNoTargetStampsNothing)
{
    editor.view = {0, 0, 32, 32};
    StampBlock(4, 4, 32, 32, editor.canvas);
    EXPECT_EQ(editor.undoCount, 0);
    editor.region = {0, 0, 2, 2};
    Pixel(0, 0) = 5;
    ASSERT_TRUE(GrabRegion());
    StampBlock(4, 4, 32, 32, nullptr);
    // A right edge equal to the left leaves no columns; the next call leaves no rows in the same
    // way.
    StampBlock(4, 4, 4, 32, editor.canvas);
    StampBlock(4, 4, 32, 4, editor.canvas);
    EXPECT_EQ(editor.undoCount, 0);
    EXPECT_EQ(Pixel(4, 4), 0);
}

TEST_F(GrabBlockTest, AnEmptyRegionOrAFailedAllocationKeepsThePreviousGrab)
{
    editor.region = {0, 0, 3, 2};
    ASSERT_TRUE(GrabRegion());
    const std::uint8_t* previous = editor.grabBuffer.get();

    // Left equals right here, so the region has four rows but no width.
    editor.region = {5, 5, 5, 9};
    EXPECT_FALSE(GrabRegion());
    FailNextBlockAllocations(1);
    editor.region = {0, 0, 7, 7};
    EXPECT_FALSE(GrabRegion());
    EXPECT_EQ(editor.grabBuffer.get(), previous);
    EXPECT_EQ(GrabWidth(previous), 3);
    EXPECT_EQ(GrabHeight(previous), 2);
}

}  // namespace
