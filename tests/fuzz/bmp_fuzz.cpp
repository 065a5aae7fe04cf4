// The BMP reader of the preview pictures: any bytes either give a layout whose
// decoding stays inside the picture it fills, or a fault; a layout never asks
// for more bytes than its pixels can use.

#include "formats/BmpFormat.h"
#include "FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

constexpr std::uint8_t kGuard = 0xA5;
constexpr std::ptrdiff_t kMargin = 8;  // guard elements after each row

// Small pictures only, so that one input stays quick.
constexpr std::int64_t kMaxFuzzPixels = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    BmpLayout layout;
    if (ReadBmpLayout(file.first(std::min(size, kBmpHeadBytes)), layout) != BmpFault::None) return 0;
    FUZZ_CHECK(layout.width > 0 && layout.height > 0);
    FUZZ_CHECK(static_cast<std::int64_t>(layout.width) * layout.height <= kBmpMaxPixels);
    FUZZ_CHECK(layout.colourCount >= 0 && layout.colourCount <= 256);
    FUZZ_CHECK(layout.fileBytes >= layout.pixelOffset);
    const std::size_t longest = (2 * static_cast<std::size_t>(layout.width) + 2) * static_cast<std::size_t>(layout.height) + 2;
    const std::size_t plain = (static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.bitsPerPixel) + 31) / 32 * 4 *
                              static_cast<std::size_t>(layout.height);
    FUZZ_CHECK(layout.fileBytes - layout.pixelOffset <= std::max(longest, plain));
    if (static_cast<std::int64_t>(layout.width) * layout.height > kMaxFuzzPixels) return 0;

    const std::ptrdiff_t w = layout.width, h = layout.height, stride = w + kMargin;
    if (layout.indexed()) {
        std::vector<std::uint8_t> picture(static_cast<std::size_t>(stride * h), kGuard);
        const BmpFault fault = DecodeBmpIndices(layout, file, picture.data(), stride);
        FUZZ_CHECK(fault == BmpFault::None || fault == BmpFault::Truncated);
        for (std::ptrdiff_t y = 0; y < h; ++y)
            for (std::ptrdiff_t x = w; x < stride; ++x) FUZZ_CHECK(picture[static_cast<std::size_t>(y * stride + x)] == kGuard);
        // Every pixel is written, with an index its depth can hold (the guard
        // value cannot be one below 8 bits).
        if (fault == BmpFault::None && layout.bitsPerPixel < 8)
            for (std::ptrdiff_t y = 0; y < h; ++y)
                for (std::ptrdiff_t x = 0; x < w; ++x)
                    FUZZ_CHECK(picture[static_cast<std::size_t>(y * stride + x)] < (1u << layout.bitsPerPixel));
    } else {
        std::vector<std::uint32_t> picture(static_cast<std::size_t>(stride * h), kGuard);
        const BmpFault fault = DecodeBmpColours(layout, file, picture.data(), stride);
        FUZZ_CHECK(fault == BmpFault::None || fault == BmpFault::Truncated);
        for (std::ptrdiff_t y = 0; y < h; ++y) {
            for (std::ptrdiff_t x = 0; x < stride; ++x) {
                const std::uint32_t pixel = picture[static_cast<std::size_t>(y * stride + x)];
                if (x >= w) FUZZ_CHECK(pixel == kGuard);
                else if (fault == BmpFault::None) FUZZ_CHECK(pixel >> 24 == 0xFF);  // every pixel written, opaque
            }
        }
    }
    return 0;
}
