#pragma once
// How consecutive tiles of a file are placed in a bank. Rows of 16 tiles is
// the bank's own order; in sprite orders consecutive tiles make one sprite,
// as sprite hardware reads them:
//
//   rows                tile n at column n % 16, row n / 16
//   sprite:WxH          tiles W*H*s .. W*H*s + W*H-1 are sprite s, W tiles
//                       wide and H high (1-8 each), its tiles left to right
//                       and then down; sprites run left to right, as many
//                       whole ones a row as 16 tile columns hold (5 of
//                       3x2), and their rows run down as long as whole
//                       sprites fit in the 16 tile rows
//   sprite:WxH:columns  the same with a sprite's tiles top to bottom, then
//                       to the right
//   8x16                sprite:1x2: tiles 2s and 2s+1, top and bottom
//   16x16               sprite:2x2: tiles 4s .. 4s+3 top left, top right,
//                       bottom left, bottom right
//
// A bank takes the tiles of the whole sprites that fit (240 of 3x2); bank
// tiles beside or below them hold none. rows is sprite:1x1, 8x16 sprite:1x2
// and 16x16 sprite:2x2: one arrangement under two names, shown by the
// first. The tiles of a sprite one tile wide or high have one order, so
// :columns changes nothing there.
//
// No Qt.

#include "formats/TileLayouts.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace formats {

class TileArrangement {
public:
    static const TileArrangement Rows;
    static const TileArrangement Sprites8x16;   // sprite:1x2
    static const TileArrangement Sprites16x16;  // sprite:2x2
    static constexpr int kMaxSpriteSide = 8;    // tiles

    constexpr TileArrangement() = default;  // rows
    // Sprites of width x height tiles, a sprite's tiles in rows or, with
    // `columns`, in columns; nothing for a side outside 1-8.
    static constexpr std::optional<TileArrangement> Sprite(int width, int height, bool columns = false)
    {
        if (width < 1 || width > kMaxSpriteSide || height < 1 || height > kMaxSpriteSide) return std::nullopt;
        return TileArrangement(width, height, columns);
    }

    // The sprite's shape; columns() only for a sprite at least 2x2.
    constexpr int width() const { return width_; }
    constexpr int height() const { return height_; }
    constexpr bool columns() const { return columns_; }
    // Whole sprites a row of the bank holds, rows of them, and the tiles of
    // a file that a bank takes: 256 in rows, 240 in sprite:3x2.
    constexpr int spritesAcross() const { return 16 / width_; }
    constexpr int spriteRows() const { return 16 / height_; }
    constexpr int bankTiles() const { return spritesAcross() * spriteRows() * width_ * height_; }

    // A number for each arrangement, for a switch over the named ones and
    // for a widget that keeps an int: rows, 8x16 and 16x16 keep 0, 1 and 2,
    // every other shape has one from 256 up. static_cast<int> gives it,
    // static_cast<TileArrangement> takes it back (rows for a number that
    // names none; FromCode tells).
    enum class Code : int {};
    constexpr operator Code() const { return static_cast<Code>(CodeNumber()); }
    explicit constexpr operator int() const { return CodeNumber(); }
    explicit constexpr TileArrangement(int code) : TileArrangement(FromCode(code).value_or(TileArrangement())) {}
    static constexpr std::optional<TileArrangement> FromCode(int code)
    {
        if (code == 0) return TileArrangement();
        if (code == 1) return TileArrangement(1, 2, false);
        if (code == 2) return TileArrangement(2, 2, false);
        if (code < 256 || code >= 256 + 128) return std::nullopt;
        const TileArrangement shape(((code >> 3) & 7) + 1, (code & 7) + 1, (code & 64) != 0);
        // Only the number the shape keeps names it.
        if (shape.CodeNumber() != code) return std::nullopt;
        return shape;
    }

    friend constexpr bool operator==(TileArrangement, TileArrangement) = default;

private:
    constexpr TileArrangement(int width, int height, bool columns)
        : width_(static_cast<std::uint8_t>(width)),
          height_(static_cast<std::uint8_t>(height)),
          columns_(columns && width > 1 && height > 1)
    {
    }
    constexpr int CodeNumber() const
    {
        if (width_ == 1 && height_ == 1) return 0;
        if (!columns_ && width_ == 1 && height_ == 2) return 1;
        if (!columns_ && width_ == 2 && height_ == 2) return 2;
        return 256 + (columns_ ? 64 : 0) + 8 * (width_ - 1) + (height_ - 1);
    }

    std::uint8_t width_ = 1;
    std::uint8_t height_ = 1;
    bool columns_ = false;
};

inline constexpr TileArrangement TileArrangement::Rows{};
inline constexpr TileArrangement TileArrangement::Sprites8x16{1, 2, false};
inline constexpr TileArrangement TileArrangement::Sprites16x16{2, 2, false};

struct TileArrangementInfo {
    TileArrangement arrangement;
    const char* name;     // as the command line names it: "rows", "sprite:3x2"
    const char* summary;  // one line on where tile n goes
};

// The named arrangements: rows, 8x16, 16x16.
std::span<const TileArrangementInfo> TileArrangements();
// Every arrangement: the named ones, then each other sprite shape, by
// width, then height, rows before columns.
std::span<const TileArrangementInfo> AllTileArrangements();
const TileArrangementInfo& ArrangementInfo(TileArrangement arrangement);
// "rows", "8x16", "sprite:3x2", "sprite:5x3:columns".
const char* ArrangementName(TileArrangement arrangement);
// The arrangement of "rows", "8x16", "16x16", "sprite:WxH" or
// "sprite:WxH:columns", in any case; nothing for another name.
std::optional<TileArrangement> TileArrangementFromName(std::string_view name);
// Why TileArrangementFromName takes no arrangement from `name`, as a message
// that shows the name as `shown` (quoted or made printable by the caller):
// "unknown arrangement X (rows, 8x16, 16x16, sprite:WxH, sprite:WxH:columns)",
// "arrangement sprite:9x1: a sprite is 1 to 8 tiles wide and 1 to 8 high";
// "" when it takes one.
std::string WhyNoArrangement(std::string_view name, std::string_view shown);
// The names the arrangements go by, for a message or a help text:
// "rows, 8x16, 16x16, sprite:WxH, sprite:WxH:columns".
std::string ArrangementForms();

// The bank tile (column + 16 * row) where tile n (0..bankTiles()-1) of a
// file goes.
int BankTileOf(TileArrangement arrangement, int n);
// The tile of a file that goes to bank tile `bankTile` (0..255), or nothing
// for a bank tile beside or below the sprites.
std::optional<int> FileTileAt(TileArrangement arrangement, int bankTile);

// As DecodeTiles and EncodeTiles, with tile n of `bytes` at BankTileOf(n):
// the other bank tiles become 0 when decoding, and only the bank tiles of
// tiles 0..tiles-1 are read when encoding. `tiles` is at most bankTiles()
// (decoding places no more).
void DecodeArrangedTiles(TileLayout layout, TileArrangement arrangement, std::span<const std::uint8_t> bytes, int tiles,
                         std::uint8_t* pixels, std::ptrdiff_t stride);
void EncodeArrangedTiles(TileLayout layout, TileArrangement arrangement, const std::uint8_t* pixels,
                         std::ptrdiff_t stride, int tiles, std::span<std::uint8_t> bytes);

// The pixels of a bank in file order: tile n of the result is bank tile
// BankTileOf(n) of `pixels` (128x128, rows `stride` apart), for checks that
// name tiles as the file counts them; tiles from bankTiles() on are 0.
void BankInFileOrder(TileArrangement arrangement, const std::uint8_t* pixels, std::ptrdiff_t stride,
                     std::uint8_t* out);

}  // namespace formats
