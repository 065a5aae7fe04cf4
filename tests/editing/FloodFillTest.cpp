// The PAINT fill against a plain breadth-first fill written here, on shapes
// open, enclosed and touching the bank's edges, in a bank that lies inside a
// larger picture whose other pixels the fill must never reach.

#include "editing/FloodFill.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// Compares FloodFill with a simple queue-based fill on the same picture. Each case draws a shape,
// copies the picture, lets ReferenceFill paint the copy and FloodFill paint the original, then
// compares the return values and the whole 256 x 256 pictures, so a pixel changed outside the bank
// shows too. FloodFill reports its pixels through LogIt into one shared set, which has to be
// emptied before each case.
constexpr int kSide = 256;
constexpr Rect kBank{64, 32, 64 + 128, 32 + 128};

using Picture = std::vector<std::uint8_t>;

// One pixel at a time, 4 neighbours, inside kBank.
int ReferenceFill(Picture& p, int x, int y, std::uint8_t value)
{
    const std::uint8_t old = p[static_cast<std::size_t>(y * kSide + x)];
    // Without this return a painted pixel would still match the old value and be queued again
    // without end.
    if (old == value) return 0;
    std::deque<std::pair<int, int>> queue{{x, y}};
    // A pixel is painted when it is queued, not when it is taken out, so it can't match a second
    // time and is counted once.
    p[static_cast<std::size_t>(y * kSide + x)] = value;
    int changed = 1;
    while (!queue.empty()) {
        const auto [cx, cy] = queue.front();
        queue.pop_front();
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = cx + dx, ny = cy + dy;
            if (!kBank.contains(nx, ny) || p[static_cast<std::size_t>(ny * kSide + nx)] != old) continue;
            p[static_cast<std::size_t>(ny * kSide + nx)] = value;
            ++changed;
            queue.push_back({nx, ny});
        }
    }
    return changed;
}

std::set<std::pair<int, int>> logged;
void LogIt(int x, int y)
{
    EXPECT_TRUE(logged.insert({x, y}).second) << "pixel " << x << "," << y << " logged twice";
}

TEST(FloodFill, FillsWhatAPlainFillFillsAndLogsEachPixelOnce)
{
    std::mt19937 random(17);
    struct Case {
        const char* shape;
        std::function<void(Picture&)> draw;
        int x, y;
    };
    // Right and bottom are exclusive: {90, 60, 130, 100} draws columns 90 and 129 and rows 60 and
    // 99.
    const auto frame = [](Picture& p, Rect r, std::uint8_t v) {
        for (int x = r.left; x < r.right; ++x) p[static_cast<std::size_t>(r.top * kSide + x)] = p[static_cast<std::size_t>((r.bottom - 1) * kSide + x)] = v;
        for (int y = r.top; y < r.bottom; ++y) p[static_cast<std::size_t>(y * kSide + r.left)] = p[static_cast<std::size_t>(y * kSide + r.right - 1)] = v;
    };
    const Case cases[] = {
        {"the whole bank open", [](Picture&) {}, 100, 100},
        {"inside a closed frame", [&](Picture& p) { frame(p, {90, 60, 130, 100}, 7); }, 100, 70},
        {"outside that frame", [&](Picture& p) { frame(p, {90, 60, 130, 100}, 7); }, 64, 32},
        {"the frame itself", [&](Picture& p) { frame(p, {90, 60, 130, 100}, 7); }, 90, 60},
        {"a frame on the bank's edges", [&](Picture& p) { frame(p, kBank, 7); }, 191, 159},
        {"stripes touching the edges",
         [](Picture& p) {
             // Columns 65, 70 and so on are walls with gaps at rows 39, 79, 119 and 159, so a fill
             // from (66, 40) has to pass through the gaps.
             for (int y = 0; y < kSide; ++y)
                 for (int x = 0; x < kSide; ++x)
                     if (x % 5 == 0 && y % 40 != 39) p[static_cast<std::size_t>(y * kSide + x)] = 3;
         },
         66, 40},
        {"noise of two values",
         [&](Picture& p) {
             for (auto& v : p) v = static_cast<std::uint8_t>(random() % 100 < 55 ? 0 : 1);
         },
         128, 96},
        {"a press outside the bank", [](Picture&) {}, 10, 10},
        {"a press on the fill's own value", [](Picture& p) { p[static_cast<std::size_t>(50 * kSide + 70)] = 9; }, 70, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        Picture picture(kSide * kSide, 0);
        c.draw(picture);
        Picture expected = picture;
        // ReferenceFill doesn't test its starting point, so a press such as (10, 10) must be
        // turned away here.
        const int wanted = kBank.contains(c.x, c.y) ? ReferenceFill(expected, c.x, c.y, 9) : 0;
        logged.clear();
        EXPECT_EQ(FloodFill(picture.data(), kSide, kBank, c.x, c.y, 9, &LogIt), wanted);
        EXPECT_EQ(picture, expected);
        EXPECT_EQ(static_cast<int>(logged.size()), wanted) << "each changed pixel logged";
    }
}

}  // namespace
