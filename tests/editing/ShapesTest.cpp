// The geometry of the line, box and ellipse, without a window.
#include "ShapeCases.h"
#include "editing/Shapes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using Point = std::pair<int, int>;
using Points = std::vector<Point>;

// Gathers the pixels in the order TraceLine reports them, repeats included, so callers can check
// both ends, the order and the length.
Points Line(int x0, int y0, int x1, int y1)
{
    Points pixels;
    TraceLine(x0, y0, x1, y1, [&](int x, int y) { pixels.emplace_back(x, y); });
    return pixels;
}

// Offsets from the centre of every plotted point, and how often each came.
std::map<Point, int> Ellipse(int a, int b)
{
    // The centre lies off the origin with unequal coordinates, so mixing up cx and cy would shift
    // the offsets by 30. A plot at (43, 70) is stored as (3, 0).
    constexpr int cx = 40, cy = 70;
    std::map<Point, int> plots;
    TraceEllipse(cx, cy, a, b, [&](int x, int y) { ++plots[{x - cx, y - cy}]; });
    return plots;
}

// Counts repeats: the 3 by 3 case has 16 pixels but 32 plots.
int PlotCount(const std::map<Point, int>& plots)
{
    int n = 0;
    for (const auto& [point, count] : plots) n += count;
    return n;
}

std::set<Point> PixelsOf(const std::map<Point, int>& plots)
{
    std::set<Point> pixels;
    for (const auto& [point, count] : plots) pixels.insert(point);
    return pixels;
}

// From (0, 0) to (2, 1) the middle pixel is (1, 1), but on the way back it is (1, 0). A tie takes
// the minor step in the direction of travel, so the reversed line is not the same list backwards.
TEST(TraceLine, PixelsDependOnTheDirectionAndTiesGoToTheMinorStep)
{
    for (const auto& c : shape_cases::Lines())
        EXPECT_EQ(Line(c.x0, c.y0, c.x1, c.y1), c.pixels) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
}

TEST(TraceLine, RunsFromEndToEndOneMajorStepAtATime)
{
    // The fixed seed repeats the same lines on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-40, 40);
    for (int n = 0; n < 2000; ++n) {
        const int x0 = coordinate(random), y0 = coordinate(random), x1 = coordinate(random), y1 = coordinate(random);
        const Points pixels = Line(x0, y0, x1, y1);
        const int D = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        // D steps join D + 1 pixels, and a line of one point gives 1. Checking the size first also
        // keeps front() and back() off an empty list.
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(D + 1)) << x0 << "," << y0 << " to " << x1 << "," << y1;
        ASSERT_EQ(pixels.front(), Point(x0, y0));
        ASSERT_EQ(pixels.back(), Point(x1, y1));
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            // Eight-connected and never stepping back.
            const int stepX = pixels[i].first - pixels[i - 1].first;
            const int stepY = pixels[i].second - pixels[i - 1].second;
            ASSERT_LE(std::abs(stepX), 1);
            ASSERT_LE(std::abs(stepY), 1);
            // A negative product means a step against the line's direction: going from x 5 to 2, a
            // step of +1 gives -3. Standing still on an axis gives 0 and passes.
            ASSERT_GE(stepX * (x1 - x0), 0);
            ASSERT_GE(stepY * (y1 - y0), 0);
        }
    }
}

// From anchor 5, pointers 5 and 6 both give the span 5 to 5, so a side is never empty.
TEST(BoxSpan, LeavesOutThePointersColumnOnlyRightOfTheAnchor)
{
    for (const auto& c : shape_cases::BoxSpans()) {
        const Span span = BoxSpan(c.anchor, c.pointer);
        EXPECT_EQ(span.first, c.first) << c.anchor << " to " << c.pointer;
        EXPECT_EQ(span.last, c.last) << c.anchor << " to " << c.pointer;
    }
}

TEST(TraceEllipse, WorkedSizesGiveTheirPixelsAndPlotCounts)
{
    for (const auto& c : shape_cases::Ellipses()) {
        const auto plots = Ellipse(c.a, c.b);
        EXPECT_EQ(PixelsOf(plots), c.offsets) << "a " << c.a << ", b " << c.b;
        EXPECT_EQ(PlotCount(plots), c.plots) << "a " << c.a << ", b " << c.b;
        EXPECT_EQ(plots.count({0, 0}), 0u) << "the centre is not drawn";
    }
}

TEST(TraceEllipse, SwappingTheAxesTransposesThePlotsAndEachIsSymmetric)
{
    for (int a = 1; a <= 40; ++a) {
        for (int b = 1; b <= 40; ++b) {
            const auto plots = Ellipse(a, b);
            const auto swapped = Ellipse(b, a);
            for (const auto& [point, count] : plots) {
                const auto [x, y] = point;
                // A point missing from the swapped ellipse counts as 0 and fails with its position
                // in the message.
                ASSERT_EQ(swapped.count({y, x}) ? swapped.at({y, x}) : 0, count) << a << " x " << b << " at " << x << "," << y;
                ASSERT_EQ(plots.at({-x, y}), count) << a << " x " << b;
                ASSERT_EQ(plots.at({x, -y}), count) << a << " x " << b;
                ASSERT_LE(std::abs(x), a);
                ASSERT_LE(std::abs(y), b);
            }
            // The loop only visits points of the first ellipse; equal totals rule out extra points
            // in the swapped one.
            ASSERT_EQ(PlotCount(plots), PlotCount(swapped));
        }
    }
}

}  // namespace
