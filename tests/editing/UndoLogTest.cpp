// The undo log and the commit step, without a window.
#include "editing/CanvasCommit.h"
#include "CanvasFixture.h"
#include "editing/UndoLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using UndoLogTest = CanvasFixture;

// Checks that the log records every commit, even one that changes nothing, and gives back first
// values. The old values logged here are 0x11, 0x22 and 0x33, so restoring must run from the
// newest record to the oldest; the other way round the pixel would end at 0x33.
TEST_F(UndoLogTest, APixelCommittedThreeTimesGetsItsFirstValueBack)
{
    Pixel(300, 200) = 0x11;
    CommitPixel(editor.canvas, 300, 200, 0x22);
    CommitPixel(editor.canvas, 300, 200, 0x33);
    CommitPixel(editor.canvas, 300, 200, 0x33);
    EXPECT_EQ(editor.undoCount, 3);
    // The third commit writes the value already there and is still logged, with 0x33 as its old
    // value.
    EXPECT_EQ(UndoLog[2].oldValue, 0x33);
    EXPECT_EQ(Pixel(300, 200), 0x33);

    RestoreLoggedPixels();
    EXPECT_EQ(Pixel(300, 200), 0x11);
    EXPECT_EQ(editor.undoCount, 0);
}

TEST_F(UndoLogTest, RecordsHoldCanvasPositionsUpToTheLastColumnAndRow)
{
    Pixel(1023, 1023) = 9;
    CommitPixel(editor.canvas, 1023, 1023, 1);
    EXPECT_EQ(UndoLog[0].x, 1023);
    EXPECT_EQ(UndoLog[0].y, 1023);
    RestoreLoggedPixels();
    EXPECT_EQ(Pixel(1023, 1023), 9);
}

TEST_F(UndoLogTest, AFullLogKeepsDrawingButRestoresOnlyTheFirstChanges)
{
    // Five changes more than the log holds, each on a pixel of its own.
    const int changes = kUndoLogCapacity + 5;
    // Rows of 512 keep the positions distinct: change 513 lands on (1, 1).
    auto place = [](int n) { return std::pair{n % 512, n / 512}; };
    for (int n = 0; n < changes; ++n) {
        const auto [x, y] = place(n);
        Pixel(x, y) = 7;
        CommitPixel(editor.canvas, x, y, 200);
    }
    EXPECT_EQ(editor.undoCount, kUndoLogCapacity);

    RestoreLoggedPixels();
    for (int n = 0; n < changes; ++n) {
        const auto [x, y] = place(n);
        ASSERT_EQ(Pixel(x, y), n < kUndoLogCapacity ? 7 : 200) << "change " << n;
    }
}

}  // namespace
