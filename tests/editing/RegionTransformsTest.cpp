// ROTATE's turns and ELASTIC's stretch against references written here from
// the definitions (a turn as where each pixel goes, the stretch in floating
// point), on small regions of a larger picture, the stretch also cut off at
// the bank's edges; and PALETTE's exchange of two values.

#include "editing/RegionTransforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 24;
constexpr Rect kBank{4, 2, 20, 18};  // 16 x 16 inside the picture

using Picture = std::vector<std::uint8_t>;

std::uint8_t& At(Picture& p, int x, int y)
{
    return p[static_cast<std::size_t>(y * kSide + x)];
}
std::uint8_t At(const Picture& p, int x, int y)
{
    return p[static_cast<std::size_t>(y * kSide + x)];
}

// Every pixel a value of its own (wrapping at 256).
Picture Numbered()
{
    Picture p(kSide * kSide);
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return p;
}

std::string Name(const Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

TEST(TurnPixels, MovesEachPixelWhereTheTurnTakesIt)
{
    const struct {
        Rect rect;
        Turn turn;
    } cases[] = {
        {{5, 3, 8, 6}, Turn::QuarterRight}, {{5, 3, 8, 6}, Turn::QuarterLeft}, {{5, 3, 8, 6}, Turn::Half},
        {{4, 2, 8, 6}, Turn::QuarterRight}, {{10, 10, 12, 12}, Turn::QuarterLeft},
        {{4, 2, 20, 18}, Turn::QuarterRight},  // the whole bank
        {{6, 4, 11, 7}, Turn::Half},           // 5 x 3
        {{6, 4, 7, 12}, Turn::Half},           // one column
        {{9, 9, 10, 10}, Turn::QuarterLeft},   // one pixel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.rect) + " turn " + std::to_string(static_cast<int>(c.turn)));
        Picture before = Numbered();
        Picture after = before;
        ASSERT_TRUE(TurnPixels(after.data(), kSide, c.rect, c.turn));
        Picture expected = before;
        const int w = c.rect.width(), h = c.rect.height();
        // Where pixel (i, j) of the region goes.
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                int ti = i, tj = j;
                if (c.turn == Turn::QuarterRight) ti = h - 1 - j, tj = i;  // clockwise: the top row becomes the right column
                if (c.turn == Turn::QuarterLeft) ti = j, tj = w - 1 - i;   // the top row becomes the left column
                if (c.turn == Turn::Half) ti = w - 1 - i, tj = h - 1 - j;
                At(expected, c.rect.left + ti, c.rect.top + tj) = At(before, c.rect.left + i, c.rect.top + j);
            }
        EXPECT_EQ(after, expected);
    }
}

TEST(TurnPixels, QuarterTurnsOfAnOblongAndEmptyRegionsChangeNothing)
{
    for (const auto& [rect, turn] : {std::pair{Rect{5, 3, 9, 6}, Turn::QuarterLeft},
                                     std::pair{Rect{5, 3, 6, 9}, Turn::QuarterRight},
                                     std::pair{Rect{5, 3, 5, 9}, Turn::Half}}) {
        Picture p = Numbered();
        EXPECT_FALSE(TurnPixels(p.data(), kSide, rect, turn)) << Name(rect);
        EXPECT_EQ(p, Numbered()) << Name(rect);
    }
}

TEST(TurnPixels, FourQuarterTurnsAndTwoHalfTurnsGiveTheRegionBack)
{
    Picture p = Numbered();
    const Rect square{7, 5, 13, 11};
    for (int i = 0; i < 4; ++i) TurnPixels(p.data(), kSide, square, Turn::QuarterLeft);
    EXPECT_EQ(p, Numbered());
    TurnPixels(p.data(), kSide, square, Turn::QuarterRight);
    TurnPixels(p.data(), kSide, square, Turn::QuarterLeft);
    EXPECT_EQ(p, Numbered());
}

// Target pixel (x, y) takes source pixel floor((i + 0.5) * sw / tw), in
// floating point; only pixels inside the bank change.
Picture ReferenceStretch(const Picture& before, const Rect& source, const Rect& target)
{
    Picture out = before;
    for (int y = target.top; y < target.bottom; ++y)
        for (int x = target.left; x < target.right; ++x) {
            if (!kBank.contains(x, y)) continue;
            const double fx = (x - target.left + 0.5) * source.width() / target.width();
            const double fy = (y - target.top + 0.5) * source.height() / target.height();
            At(out, x, y) = At(before, source.left + static_cast<int>(std::floor(fx)), source.top + static_cast<int>(std::floor(fy)));
        }
    return out;
}

TEST(StretchPixels, NearestNeighbourIntoTheTargetCutOffAtTheBank)
{
    const struct {
        Rect source, target;
    } cases[] = {
        {{5, 3, 8, 6}, {5, 3, 11, 9}},      // twice as large, overlapping the source
        {{5, 3, 11, 9}, {5, 3, 8, 6}},      // half
        {{6, 4, 9, 6}, {10, 8, 17, 15}},    // 3x2 into 7x7 elsewhere
        {{6, 4, 13, 9}, {6, 4, 9, 16}},     // narrower and taller
        {{8, 8, 12, 12}, {14, 14, 26, 26}}, // past the right and bottom edges: cut off
        {{8, 8, 12, 12}, {-2, 0, 6, 8}},    // past the left and top edges
        {{4, 2, 20, 18}, {4, 2, 20, 18}},   // the whole bank onto itself
        {{9, 9, 10, 10}, {5, 5, 15, 9}},    // one pixel into a block
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.source) + " into " + Name(c.target));
        const Picture before = Numbered();
        Picture after = before;
        StretchPixels(after.data(), kSide, c.source, c.target, kBank);
        EXPECT_EQ(after, ReferenceStretch(before, c.source, c.target));
    }
}

// The drawing log sees each changed pixel once, before it changes.
Picture* logged = nullptr;
std::vector<std::pair<int, int>> logOrder;
std::vector<std::uint8_t> logValues;
void Log(int x, int y)
{
    logOrder.push_back({x, y});
    logValues.push_back(At(*logged, x, y));
}

TEST(StretchPixels, LogsEachChangedPixelWithItsOldValue)
{
    Picture p(kSide * kSide, 0);
    At(p, 6, 6) = 9;
    At(p, 7, 6) = 9;  // a 2x1 source of 9s stretched onto zeros
    logged = &p;
    logOrder.clear();
    logValues.clear();
    const int changed = StretchPixels(p.data(), kSide, {6, 6, 8, 7}, {6, 6, 10, 8}, kBank, &Log);
    EXPECT_EQ(changed, 6);  // 8 pixels of 9, two of which were 9 already
    EXPECT_EQ(logOrder.size(), 6u);
    for (const std::uint8_t v : logValues) EXPECT_EQ(v, 0);
    logged = nullptr;
}

TEST(RecolourPixels, ReplaceAndExchangeStayInsideTheirRectangle)
{
    Picture p(kSide * kSide, 1);
    for (int x = 0; x < kSide; ++x) At(p, x, 10) = 2;
    Picture replaced = p;
    EXPECT_EQ(ReplaceValue(replaced.data(), kSide, kBank, 1, 5), 16 * 16 - 16);
    Picture exchanged = p;
    ExchangeValues(exchanged.data(), kSide, kBank, 1, 2);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const std::uint8_t old = At(p, x, y);
            const bool inside = kBank.contains(x, y);
            EXPECT_EQ(At(replaced, x, y), inside && old == 1 ? 5 : old) << x << "," << y;
            EXPECT_EQ(At(exchanged, x, y), inside ? 3 - old : old) << x << "," << y;
        }
    EXPECT_TRUE(HoldsValue(p.data(), kSide, kBank, 2));
    EXPECT_FALSE(HoldsValue(replaced.data(), kSide, kBank, 1));
    EXPECT_TRUE(HoldsValue(replaced.data(), kSide, {0, 0, kSide, kSide}, 1));  // outside the bank
}

}  // namespace
