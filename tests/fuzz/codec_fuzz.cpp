// The CBB and GCB readers with their size bounds, and the codecs behind them:
// the fast and the portable forms agree, write nothing outside the bank's
// columns, and encoding gives back the file.

#include "formats/CbbFormat.h"
#include "formats/Conversions.h"
#include "FuzzCheck.h"
#include "formats/GcbFormat.h"
#include "formats/InputError.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using namespace formats;

namespace {

// A bank decoded into a wider picture, as into the editor's canvas: the
// columns beside the bank keep their guard value.
constexpr std::ptrdiff_t kStride = kCbbSide + 8;
constexpr std::uint8_t kGuard = 0xA5;

template <typename Decode>
std::vector<std::uint8_t> DecodeGuarded(const CbbImage& bank, Decode decode)
{
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(kStride) * kCbbSide + 8, kGuard);
    decode(bank, picture.data() + 4, kStride);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) - 4;
        const bool inBank = at >= 0 && at % kStride < kCbbSide && at / kStride < kCbbSide;
        if (!inBank) FUZZ_CHECK(picture[i] == kGuard);
    }
    return picture;
}

void CheckBank(const CbbImage& bank)
{
    const std::vector<std::uint8_t> fast = DecodeGuarded(bank, [](const CbbImage& b, std::uint8_t* p, std::ptrdiff_t s) {
        DecodeCbbPixels(b, p, s);
    });
    const std::vector<std::uint8_t> portable = DecodeGuarded(
        bank, [](const CbbImage& b, std::uint8_t* p, std::ptrdiff_t s) { DecodeCbbPixelsPortable(b, p, s); });
    FUZZ_CHECK(fast == portable);
    CbbImage encoded, encodedPortable;
    EncodeCbbPixels(fast.data() + 4, kStride, encoded);
    EncodeCbbPixelsPortable(fast.data() + 4, kStride, encodedPortable);
    FUZZ_CHECK(encoded == bank && encodedPortable == bank);
}

void CheckPalette(const GcbImage& palette)
{
    std::array<std::uint32_t, kGcbColours> colours;
    DecodeGcbColours(palette, colours);
    GcbImage again;
    EncodeGcbColours(colours, again);
    for (std::size_t i = 0; i < kGcbFileBytes; ++i)
        FUZZ_CHECK(again[i] == (i % 2 == 1 ? palette[i] & 0x7F : palette[i]));  // bit 15 written as 0
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    // The readers take exactly their size and refuse every other.
    try {
        CheckBank(CbbFromFile(file));
        FUZZ_CHECK(size == kCbbFileBytes);
    } catch (const InputError&) {
        FUZZ_CHECK(size != kCbbFileBytes);
    }
    try {
        CheckPalette(GcbFromFile(file));
        FUZZ_CHECK(size == kGcbFileBytes);
    } catch (const InputError&) {
        FUZZ_CHECK(size != kGcbFileBytes);
    }
    // Any content, cut or padded to a file's size, through the codecs.
    CbbImage bank{};
    std::copy_n(data, std::min(size, kCbbFileBytes), bank.begin());
    CheckBank(bank);
    GcbImage palette{};
    std::copy_n(data, std::min(size, kGcbFileBytes), palette.begin());
    CheckPalette(palette);
    return 0;
}
