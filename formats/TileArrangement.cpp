#include "formats/TileArrangement.h"

#include "formats/CbbFormat.h"
#include "formats/TypedValues.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace formats {

namespace {

const TileArrangementInfo kArrangements[] = {
    {TileArrangement::Rows, "rows", "tile n at column n % 16, row n / 16"},
    {TileArrangement::Sprites8x16, "8x16", "tiles 2s, 2s+1 make sprite s (top, bottom); 16 sprites a row"},
    {TileArrangement::Sprites16x16, "16x16",
     "tiles 4s..4s+3 make sprite s (top left, top right, bottom left, bottom right); 8 sprites a row"},
};

constexpr int kSide = kBankSide;

// Copies the 8x8 tile at bank tile `from` of `source` to bank tile `to` of `target`.
void CopyTile(const std::uint8_t* source, std::ptrdiff_t sourceStride, int from, std::uint8_t* target,
              std::ptrdiff_t targetStride, int to)
{
    const std::uint8_t* in = source + (8 * (from / 16)) * sourceStride + 8 * (from % 16);
    std::uint8_t* out = target + (8 * (to / 16)) * targetStride + 8 * (to % 16);
    for (int y = 0; y < 8; ++y) std::memcpy(out + y * targetStride, in + y * sourceStride, 8);
}

}  // namespace

std::span<const TileArrangementInfo> TileArrangements()
{
    return kArrangements;
}

const TileArrangementInfo& ArrangementInfo(TileArrangement arrangement)
{
    return kArrangements[static_cast<std::size_t>(arrangement)];
}

std::optional<TileArrangement> TileArrangementFromName(std::string_view name)
{
    for (const TileArrangementInfo& info : kArrangements) {
        if (SameName(name, info.name)) return info.arrangement;
    }
    return std::nullopt;
}

int BankTileOf(TileArrangement arrangement, int n)
{
    switch (arrangement) {
    case TileArrangement::Rows: return n;
    case TileArrangement::Sprites8x16: {
        const int sprite = n / 2;
        return (sprite % 16) + 16 * (2 * (sprite / 16) + n % 2);
    }
    case TileArrangement::Sprites16x16: {
        const int sprite = n / 4;
        const int part = n % 4;
        return 2 * (sprite % 8) + part % 2 + 16 * (2 * (sprite / 8) + part / 2);
    }
    }
    return n;
}

void DecodeArrangedTiles(TileLayout layout, TileArrangement arrangement, std::span<const std::uint8_t> bytes, int tiles,
                         std::uint8_t* pixels, std::ptrdiff_t stride)
{
    if (arrangement == TileArrangement::Rows) {
        DecodeTiles(layout, bytes, tiles, pixels, stride);
        return;
    }
    std::array<std::uint8_t, kSide * kSide> inRows;
    DecodeTiles(layout, bytes, tiles, inRows.data(), kSide);
    for (int y = 0; y < kSide; ++y) std::memset(pixels + y * stride, 0, kSide);
    for (int n = 0; n < tiles; ++n) CopyTile(inRows.data(), kSide, n, pixels, stride, BankTileOf(arrangement, n));
}

void BankInFileOrder(TileArrangement arrangement, const std::uint8_t* pixels, std::ptrdiff_t stride, std::uint8_t* out)
{
    for (int n = 0; n < 256; ++n) CopyTile(pixels, stride, BankTileOf(arrangement, n), out, kSide, n);
}

void EncodeArrangedTiles(TileLayout layout, TileArrangement arrangement, const std::uint8_t* pixels,
                         std::ptrdiff_t stride, int tiles, std::span<std::uint8_t> bytes)
{
    if (arrangement == TileArrangement::Rows) {
        EncodeTiles(layout, pixels, stride, tiles, bytes);
        return;
    }
    std::array<std::uint8_t, kSide * kSide> inRows;
    BankInFileOrder(arrangement, pixels, stride, inRows.data());
    EncodeTiles(layout, inRows.data(), kSide, tiles, bytes);
}

}  // namespace formats
