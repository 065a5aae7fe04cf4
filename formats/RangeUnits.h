#pragma once
// How the bytes of a file's range divide into the units a user draws: the
// tiles of a layout, or colour words. Writing back compares and
// writes unit by unit, so a tile that was not drawn is never written and a
// tile that another program changed is never written over unasked. No Qt.

#include "formats/TileLayouts.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace formats {

class RangeUnits {
public:
    // Tiles 0..tiles-1 of the layout; for cbb, tile n is its two 32-byte
    // records, one in each half of the bank.
    static RangeUnits OfTiles(TileLayout layout, int tiles);
    // `count` colour words of `wordBytes` bytes each.
    static RangeUnits OfWords(int count, std::size_t wordBytes = 2);

    std::size_t bytes() const { return bytes_; }
    // The unit that byte `byte` (< bytes()) belongs to.
    int UnitOf(std::size_t byte) const;

    // The units in which `a` and `b` (bytes() each) differ, ascending.
    std::vector<int> Differing(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) const;
    // Of `units`, those in which `a` and `b` differ.
    std::vector<int> DifferingAmong(std::span<const int> units, std::span<const std::uint8_t> a,
                                    std::span<const std::uint8_t> b) const;
    // How many bytes of `units` differ between `a` and `b`.
    std::size_t DifferingBytes(std::span<const int> units, std::span<const std::uint8_t> a,
                               std::span<const std::uint8_t> b) const;
    // The bytes of `units` copied from `from` into `into`.
    void CopyUnits(std::span<const int> units, std::span<const std::uint8_t> from, std::span<std::uint8_t> into) const;

private:
    RangeUnits(std::size_t unitBytes, std::size_t bytes, bool cbb) : unitBytes_(unitBytes), bytes_(bytes), cbb_(cbb) {}
    // Calls `visit(byte)` for each byte of unit `unit`.
    template <typename Visit>
    void ForEachByte(int unit, Visit visit) const;

    std::size_t unitBytes_;
    std::size_t bytes_;
    bool cbb_;
};

}  // namespace formats
