#include "editing/FloodFill.h"

#include <vector>

namespace {

// A pixel to grow a run from.
struct Seed {
    int x;
    int y;
};

}  // namespace

int FloodFill(std::uint8_t* pixels, std::ptrdiff_t stride, const Rect& bounds, int x, int y, std::uint8_t value,
              void (*before)(int x, int y))
{
    if (!bounds.contains(x, y)) return 0;
    const auto at = [&](int px, int py) -> std::uint8_t& { return pixels[py * stride + px]; };
    const std::uint8_t old = at(x, y);
    if (old == value) return 0;
    int changed = 0;
    // Scan-line fill: each seed grows to its whole run of the old value in
    // its row, the run is filled, and the rows above and below get one seed
    // per run of the old value that touches it.
    std::vector<Seed> seeds{{x, y}};
    while (!seeds.empty()) {
        const Seed seed = seeds.back();
        seeds.pop_back();
        if (at(seed.x, seed.y) != old) continue;
        int left = seed.x;
        while (left > bounds.left && at(left - 1, seed.y) == old) --left;
        int right = seed.x;
        while (right + 1 < bounds.right && at(right + 1, seed.y) == old) ++right;
        for (int px = left; px <= right; ++px) {
            if (before) before(px, seed.y);
            at(px, seed.y) = value;
        }
        changed += right - left + 1;
        for (const int row : {seed.y - 1, seed.y + 1}) {
            if (row < bounds.top || row >= bounds.bottom) continue;
            for (int px = left; px <= right; ++px) {
                if (at(px, row) != old) continue;
                seeds.push_back({px, row});
                while (px + 1 <= right && at(px + 1, row) == old) ++px;  // one seed a run
            }
        }
    }
    return changed;
}
