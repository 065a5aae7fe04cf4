// Flip and shift of a region, without a window: each result against the
// formula of the transformation, for sizes around tile edges in every bank.
#include "editing/CanvasCommit.h"
#include "editing/FlipShift.h"
#include "Printers.h"
#include "StoreReset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

namespace {

// Checks in-place shifts and flips by copying the whole canvas before and after an operation and
// comparing the copies pixel by pixel with the source position each transformation implies.
// Operations and helpers share the bank and region held in the global editor state, so a test sets
// both first and keeps them until its comparisons are done. The tests that sample regions get them
// from one seeded generator, so each sees the same list. Separate cases cover wraparound, round
// trips, odd middles and regions that must be refused.
class FlipShiftTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEditorStores();
        ASSERT_TRUE(AllocatePictureCanvas());
        // The fixed seed gives the same bytes on every run, so a failure can be repeated.
        std::mt19937 random(11);
        for (std::size_t i = 0; i < kCanvasBytes; ++i) editor.canvas[i] = static_cast<std::uint8_t>(random());
    }
    void TearDown() override { ResetEditorStores(); }

    std::vector<std::uint8_t> Canvas() const { return {editor.canvas, editor.canvas + kCanvasBytes}; }

    // Region pixel (i, j) of canvas copy `c`.
    static std::uint8_t At(const std::vector<std::uint8_t>& c, int i, int j)
    {
        const Rect& bank = editor.bankRects[static_cast<std::size_t>(editor.bank)];
        // Region coordinates count from the bank's corner. In bank 7 with a full region, (0, 127)
        // is canvas row 128 + 127 = 255, column 384.
        return c[static_cast<std::size_t>(bank.top + editor.region.top + j) * kCanvasSide +
                 static_cast<std::size_t>(bank.left + editor.region.left + i)];
    }

    // Every canvas byte outside the region is as in `before`.
    static bool OutsideUnchanged(const std::vector<std::uint8_t>& before)
    {
        // Zeroing the region in both copies leaves only stray writes to differ, including those
        // into a neighbouring bank.
        return WithoutRegion({editor.canvas, editor.canvas + kCanvasBytes}) == WithoutRegion(before);
    }

    // Takes the copy by value, so the caller's snapshot keeps its region pixels for later checks.
    static std::vector<std::uint8_t> WithoutRegion(std::vector<std::uint8_t> c)
    {
        const Rect& bank = editor.bankRects[static_cast<std::size_t>(editor.bank)];
        for (int y = bank.top + editor.region.top; y < bank.top + editor.region.bottom; ++y) {
            auto row = c.begin() + static_cast<std::ptrdiff_t>(y) * kCanvasSide + bank.left;
            std::fill(row + editor.region.left, row + editor.region.right, 0);
        }
        return c;
    }
};

// Regions of sizes either side of a tile, somewhere in some bank.
std::vector<Rect> SampleRegions()
{
    std::vector<Rect> regions;
    const int sizes[] = {1, 2, 3, 7, 8, 9, 33, 128};
    std::mt19937 random(5);
    constexpr int n = static_cast<int>(std::size(sizes));
    for (int i = 0; i < n; ++i) {
        // Square, and each width with a different height.
        for (const int h : {sizes[i], sizes[(i + 3) % n]}) {
            // The second height lies three places further on, wrapping round: width 1 goes with
            // height 7, width 128 with height 3.
            const int w = sizes[i];
            // The remainder runs from 0 to 128 - w, so the right edge never passes 128; a width of
            // 128 always starts at 0.
            const int left = static_cast<int>(random() % static_cast<unsigned>(129 - w));
            const int top = static_cast<int>(random() % static_cast<unsigned>(129 - h));
            regions.push_back({left, top, left + w, top + h});
        }
    }
    return regions;
}

TEST_F(FlipShiftTest, ShiftsRotateEachLineByOnePixel)
{
    int bank = 0;
    for (const Rect& region : SampleRegions()) {
        editor.bank = bank++ % 8;
        editor.region = region;
        const int w = region.width(), h = region.height();
        // Where the pixel now at (i, j) came from.
        const struct {
            ShiftDirection direction;
            // Maps a destination column back to its source. For Left with w = 3, column 2 takes (2
            // + 1) % 3 = 0, the column pushed out on the left. Right adds w - 1 rather than
            // subtracting 1, so column 0 gives 2 and not a negative remainder.
            int (*fromI)(int i, int w);
            int (*fromJ)(int j, int h);
        } shifts[] = {
            {ShiftDirection::Left, [](int i, int w) { return w < 2 ? i : (i + 1) % w; }, [](int j, int) { return j; }},
            {ShiftDirection::Right, [](int i, int w) { return w < 2 ? i : (i + w - 1) % w; }, [](int j, int) { return j; }},
            {ShiftDirection::Up, [](int i, int) { return i; }, [](int j, int h) { return h < 2 ? j : (j + 1) % h; }},
            {ShiftDirection::Down, [](int i, int) { return i; }, [](int j, int h) { return h < 2 ? j : (j + h - 1) % h; }},
        };
        for (const auto& shift : shifts) {
            // Taken anew for each direction, because every shift starts from what the previous one
            // left.
            const auto before = Canvas();
            // True is expected even for a region one pixel wide, where nothing moves.
            ASSERT_TRUE(ShiftRegionPixels(shift.direction));
            const auto after = Canvas();
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i)
                    ASSERT_EQ(At(after, i, j), At(before, shift.fromI(i, w), shift.fromJ(j, h)))
                        << ::testing::PrintToString(region) << " direction " << static_cast<int>(shift.direction)
                        << " at " << i << "," << j;
            ASSERT_TRUE(OutsideUnchanged(before)) << ::testing::PrintToString(region);
        }
    }
}

TEST_F(FlipShiftTest, WidthOrHeightShiftsAndTwoFlipsBringEveryPixelBack)
{
    for (const Rect& region : SampleRegions()) {
        editor.bank = 5;
        editor.region = region;
        // One snapshot serves every round, since each must end where it began.
        const auto before = Canvas();
        const struct {
            int presses;
            bool (*press)();
        } rounds[] = {
            {region.width(), [] { return ShiftRegionPixels(ShiftDirection::Left); }},
            {region.width(), [] { return ShiftRegionPixels(ShiftDirection::Right); }},
            {region.height(), [] { return ShiftRegionPixels(ShiftDirection::Up); }},
            {region.height(), [] { return ShiftRegionPixels(ShiftDirection::Down); }},
            {2, FlipRegionPixelsLeftRight},
            {2, FlipRegionPixelsTopBottom},
        };
        for (const auto& round : rounds) {
            for (int n = 0; n < round.presses; ++n) round.press();
            ASSERT_TRUE(Canvas() == before) << ::testing::PrintToString(region);
        }
        // Full cycles would also pass if both directions moved the same way; this pair would not,
        // once the width is 3 or more.
        ShiftRegionPixels(ShiftDirection::Left);
        ShiftRegionPixels(ShiftDirection::Right);
        ASSERT_TRUE(Canvas() == before) << ::testing::PrintToString(region);
    }
}

TEST_F(FlipShiftTest, FlipsMirrorAndKeepAnOddMiddle)
{
    for (const Rect& region : SampleRegions()) {
        editor.bank = 2;
        editor.region = region;
        const int w = region.width(), h = region.height();
        auto before = Canvas();
        ASSERT_TRUE(FlipRegionPixelsLeftRight());
        auto after = Canvas();
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) ASSERT_EQ(At(after, i, j), At(before, w - 1 - i, j));
        ASSERT_TRUE(OutsideUnchanged(before));
        // The second flip starts from the mirrored canvas, so it needs its own snapshot.
        before = Canvas();
        ASSERT_TRUE(FlipRegionPixelsTopBottom());
        after = Canvas();
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) ASSERT_EQ(At(after, i, j), At(before, i, h - 1 - j));
        ASSERT_TRUE(OutsideUnchanged(before));
    }
}

TEST_F(FlipShiftTest, FullBankDownMovesTheLastRowToTheFirst)
{
    editor.bank = 7;
    editor.region = {0, 0, 128, 128};
    const auto before = Canvas();
    ASSERT_TRUE(ShiftRegionPixels(ShiftDirection::Down));
    // Uses absolute canvas positions, independent of At: bank 7 covers columns 384 to 511 and rows
    // 128 to 255.
    for (int x = 384; x < 512; ++x) ASSERT_EQ(CanvasPixel(editor.canvas, x, 128), before[255 * kCanvasSide + x]);
    EXPECT_TRUE(OutsideUnchanged(before));
}

TEST_F(FlipShiftTest, AnEmptyRegionChangesNothingAndAsksForNoRepaint)
{
    // A region reaching out of the bank counts as empty too.
    const Rect empty[] = {{4, 4, 4, 20}, {4, 4, 20, 4}, {0, 0, 0, 0}, {120, 0, 140, 10}, {-6000, 3, 5, 9}};
    for (const Rect& region : empty) {
        editor.region = region;
        const auto before = Canvas();
        EXPECT_FALSE(RegionHasPixels());
        for (int d = 0; d < 4; ++d) EXPECT_FALSE(ShiftRegionPixels(static_cast<ShiftDirection>(d)));
        EXPECT_FALSE(FlipRegionPixelsLeftRight());
        EXPECT_FALSE(FlipRegionPixelsTopBottom());
        // Compares whole canvases, as masking out a region with a left edge of -6000 could reach
        // before the start of the copy.
        EXPECT_TRUE(Canvas() == before) << ::testing::PrintToString(region);
    }
}

}  // namespace
