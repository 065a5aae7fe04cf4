#pragma once
// The map of the work: width x height cells, each a tile, a palette row,
// flips and a priority bit, in a map format that says which of them its
// cells can hold. Map tile N is tile N mod 256 of bank firstBank + N / 256.
// Beside it, each bank's palette row, in which a bank of 4- or 2-bit values
// is shown. Both are part of the work: its history, its recovery copy and
// the question before closing. One process-wide record, as the canvas; no Qt.
//
// The map's own file, little-endian:
//   offset 0   8 bytes   "PXMAP\r\n\x1A"
//   offset 8   u16       version, 1
//   offset 10  u16, u16  width, height in cells (1 to 256 each)
//   offset 14  u8        first bank (0 to 7)
//   offset 15  u8        0
//   offset 16  16 bytes  the map format's name, ASCII, padded with zero bytes
//   offset 32  6 bytes a cell, row by row: u16 tile, u8 palette row,
//              u8 bit 0 horizontal flip, bit 1 vertical flip, bit 2
//              priority (other bits 0), u16 the entry's bits no field uses.

#include "formats/BankSheet.h"
#include "formats/MapFormats.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct WorkMap {
    formats::MapFormat format = formats::MapFormat::Snes;
    int width = 32;
    int height = 32;
    int firstBank = 0;
    std::vector<formats::MapCell> cells = std::vector<formats::MapCell>(32 * 32);

    bool operator==(const WorkMap&) const = default;
};

extern WorkMap workMap;
// Each bank's palette row, 0 to 15.
extern std::array<std::uint8_t, formats::kBankCount> bankPaletteRows;

constexpr std::size_t kMapFileHeaderBytes = 32;
constexpr std::size_t kMapFileCellBytes = 6;
constexpr std::size_t kMapFileMaxBytes = kMapFileHeaderBytes + kMapFileCellBytes * 256 * 256;

std::vector<std::uint8_t> EncodeMapFile(const WorkMap& map);
// The map, or why the bytes are no map file of ours (a message in English
// for the converter; callers show their own).
std::optional<WorkMap> DecodeMapFile(std::span<const std::uint8_t> bytes, std::string* why = nullptr);

// The map and the banks' palette rows as one block of bytes (the map file,
// then the eight rows): what the history and the recovery copy keep.
std::vector<std::uint8_t> EncodeMapPart(const WorkMap& map, const std::array<std::uint8_t, formats::kBankCount>& rows);
std::vector<std::uint8_t> EncodeMapPart();
// Takes a block of EncodeMapPart back; false, changing nothing, when it is
// not one.
bool DecodeMapPart(std::span<const std::uint8_t> bytes);
