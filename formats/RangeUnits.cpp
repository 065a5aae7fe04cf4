/*
 * Translates between the bytes of a range and the units they belong to, so that two buffers can be
 * compared, counted and copied unit by unit. The factories fix the unit size and the range length;
 * UnitOf goes from byte to unit, and ForEachByte goes back. Only Differing checks the buffer
 * sizes. The calls that take a unit list index the spans directly, so their units must lie in the
 * range.
 */
#include "formats/RangeUnits.h"

#include "formats/CbbFormat.h"

#include <algorithm>
#include <stdexcept>

namespace formats {

namespace {

constexpr std::size_t kCbbRecordBytes = 32;
constexpr std::size_t kCbbHalf = kCbbFileBytes / 2;

}  // namespace

RangeUnits RangeUnits::OfTiles(TileLayout layout, int tiles)
{
    if (layout == TileLayout::Cbb) return RangeUnits(kCbbRecordBytes, TileRangeBytes(layout, tiles), true);
    return RangeUnits(LayoutInfo(layout).tileBytes, TileRangeBytes(layout, tiles), false);
}

RangeUnits RangeUnits::OfWords(int count, std::size_t wordBytes)
{
    // A negative count becomes 0 before the cast, which would otherwise wrap it to a huge size.
    return RangeUnits(wordBytes, wordBytes * static_cast<std::size_t>(std::max(count, 0)), false);
}

int RangeUnits::UnitOf(std::size_t byte) const
{
    // For cbb the remainder folds the second half onto the first: bytes 40 and kCbbHalf + 40 both
    // give 40 / 32 = unit 1.
    return static_cast<int>((cbb_ ? byte % kCbbHalf : byte) / unitBytes_);
}

template <typename Visit>
void RangeUnits::ForEachByte(int unit, Visit visit) const
{
    const std::size_t start = static_cast<std::size_t>(unit) * unitBytes_;
    for (std::size_t i = 0; i < unitBytes_; ++i) visit(start + i);
    if (cbb_)
        for (std::size_t i = 0; i < unitBytes_; ++i) visit(kCbbHalf + start + i);
}

std::vector<int> RangeUnits::Differing(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) const
{
    if (a.size() != bytes_ || b.size() != bytes_) throw std::invalid_argument("RangeUnits: the bytes are not the range's");
    std::vector<int> units;
    for (std::size_t byte = 0; byte < bytes_; ++byte)
        if (a[byte] != b[byte]) units.push_back(UnitOf(byte));
    // In a cbb range the unit numbers start again in the second half, so they are sorted before
    // unique, which drops only adjacent duplicates.
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    return units;
}

std::vector<int> RangeUnits::DifferingAmong(std::span<const int> units, std::span<const std::uint8_t> a,
                                            std::span<const std::uint8_t> b) const
{
    std::vector<int> differing;
    for (const int unit : units) {
        bool differs = false;
        ForEachByte(unit, [&](std::size_t byte) { differs = differs || a[byte] != b[byte]; });
        if (differs) differing.push_back(unit);
    }
    return differing;
}

std::size_t RangeUnits::DifferingBytes(std::span<const int> units, std::span<const std::uint8_t> a,
                                       std::span<const std::uint8_t> b) const
{
    std::size_t count = 0;
    // A unit listed twice is counted twice.
    for (const int unit : units) ForEachByte(unit, [&](std::size_t byte) { count += a[byte] != b[byte] ? 1 : 0; });
    return count;
}

void RangeUnits::CopyUnits(std::span<const int> units, std::span<const std::uint8_t> from, std::span<std::uint8_t> into) const
{
    for (const int unit : units) ForEachByte(unit, [&](std::size_t byte) { into[byte] = from[byte]; });
}

}  // namespace formats
