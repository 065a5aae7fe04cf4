#include "platform/IndexedStretch.h"

namespace {

bool Inside(const Rect& r, int width, int height)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width &&
           r.bottom <= height;
}

// One destination row from one source row. Whole-number magnifications (the
// panes: 1, 2, 4, 8) write each source pixel as a run; other ratios step with
// an exact integer error term, so no per-call table is needed.
void StretchRow(const std::uint8_t* in, int sw, const std::uint32_t (&lut)[256], std::uint32_t* out, int dw)
{
    if (dw % sw == 0) {
        const int run = dw / sw;
        if (run == 1) {
            for (int x = 0; x < sw; ++x) out[x] = lut[in[x]];
            return;
        }
        for (int x = 0; x < sw; ++x) {
            const std::uint32_t c = lut[in[x]];
            for (int k = 0; k < run; ++k) *out++ = c;
        }
        return;
    }
    const int whole = sw / dw;
    const int rest = sw % dw;
    int sx = 0;
    int err = 0;
    for (int dx = 0; dx < dw; ++dx) {
        out[dx] = lut[in[sx]];
        sx += whole;
        err += rest;
        if (err >= dw) {
            err -= dw;
            ++sx;
        }
    }
}

}  // namespace

int StretchIndexed(const IndexedSource& source, const Rect& src, const std::uint32_t (&lut)[256],
                   const RgbTarget& target, const Rect& dest)
{
    if (!Inside(src, source.width, source.height) || !Inside(dest, target.width, target.height)) return 0;
    const int sw = src.width();
    const int sh = src.height();
    const int dw = dest.width();
    const int dh = dest.height();
    const std::uint32_t* previousOut = nullptr;
    int previousSy = -1;
    for (int dy = 0; dy < dh; ++dy) {
        const int sy = src.top + static_cast<int>(static_cast<long long>(dy) * sh / dh);
        std::uint32_t* out = target.pixels + (dest.top + dy) * target.stride + dest.left;
        if (sy == previousSy) {
            // A repeated source row is a copy of the row just made.
            for (int x = 0; x < dw; ++x) out[x] = previousOut[x];
        } else {
            StretchRow(source.pixels + sy * source.stride + src.left, sw, lut, out, dw);
        }
        previousOut = out;
        previousSy = sy;
    }
    return sh;
}
