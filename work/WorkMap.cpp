/*
 * Turns the map record into a fixed little-endian byte layout and back, for a file of its own or
 * as a block that also carries the banks' palette rows. Encoding sizes the buffer once and fills
 * it through a moving pointer. Decoding checks the header and the exact length before it reads a
 * cell, and gives either a whole map or a reason. The block functions build on the file functions,
 * and the overloads without a map argument work on the two globals defined here.
 */
#include "work/WorkMap.h"

#include <algorithm>
#include <cstring>

WorkMap workMap;
std::array<std::uint8_t, formats::kBankCount> bankPaletteRows{};

namespace {

// The CR LF pair makes a copy whose line endings were converted fail the signature check.
constexpr std::array<std::uint8_t, 8> kSignature{'P', 'X', 'M', 'A', 'P', '\r', '\n', 0x1A};
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kFormatNameBytes = 16;

unsigned GetU16(const std::uint8_t* at)
{
    // Low byte first: the bytes 0x20 0x01 give 0x0120, or 288.
    return static_cast<unsigned>(at[0]) | static_cast<unsigned>(at[1]) << 8;
}

std::optional<WorkMap> Refuse(std::string* why, const std::string& reason)
{
    // A caller that wants no message passes null, as DecodeMapPart does by default.
    if (why) *why = reason;
    return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> EncodeMapFile(const WorkMap& map)
{
    // Written in place, not appended: the history and the recovery copy
    // encode the map often.
    std::vector<std::uint8_t> out(kMapFileHeaderBytes + kMapFileCellBytes * map.cells.size());
    // Each write below moves this pointer on, so the order of the statements is the file layout.
    // The length comes from cells.size(), so cells must hold width * height entries or
    // DecodeMapFile refuses the result.
    std::uint8_t* at = out.data();
    const auto put16 = [&at](unsigned value) {
        at[0] = static_cast<std::uint8_t>(value & 0xFF);
        at[1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
        at += 2;
    };
    at = std::copy(kSignature.begin(), kSignature.end(), at);
    put16(kVersion);
    put16(static_cast<unsigned>(map.width));
    put16(static_cast<unsigned>(map.height));
    *at++ = static_cast<std::uint8_t>(map.firstBank);
    *at++ = 0;
    const char* formatName = formats::MapFormatOf(map.format).name;
    // The vector starts zeroed, so a shorter name is already padded. A name of 16 bytes has no
    // terminator, which the decoder's search allows for.
    std::memcpy(at, formatName, std::min(std::strlen(formatName), kFormatNameBytes));
    at += kFormatNameBytes;
    for (const formats::MapCell& cell : map.cells) {
        put16(static_cast<unsigned>(cell.tile));
        *at++ = static_cast<std::uint8_t>(cell.row);
        *at++ = static_cast<std::uint8_t>((cell.hflip ? 1 : 0) | (cell.vflip ? 2 : 0) | (cell.priority ? 4 : 0));
        put16(cell.kept);
    }
    return out;
}

std::optional<WorkMap> DecodeMapFile(std::span<const std::uint8_t> bytes, std::string* why)
{
    // The length is tested first, so that every header read below stays inside the span.
    if (bytes.size() < kMapFileHeaderBytes || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin()))
        return Refuse(why, "not a Pixoria map file");
    if (GetU16(&bytes[8]) != kVersion) return Refuse(why, "a map file of another version");
    WorkMap map;
    map.width = static_cast<int>(GetU16(&bytes[10]));
    map.height = static_cast<int>(GetU16(&bytes[12]));
    map.firstBank = bytes[14];
    if (map.width < 1 || map.width > 256 || map.height < 1 || map.height > 256)
        return Refuse(why, "a map of " + std::to_string(map.width) + "x" + std::to_string(map.height) +
                               " cells (1 to 256 each way)");
    if (map.firstBank >= formats::kBankCount) return Refuse(why, "a first bank past bank 7");
    const auto nameBytes = bytes.subspan(16, kFormatNameBytes);
    const std::string name(nameBytes.begin(), std::find(nameBytes.begin(), nameBytes.end(), std::uint8_t{0}));
    const std::optional<formats::MapFormat> format = formats::MapFormatFromName(name);
    if (!format) return Refuse(why, "an unknown map format '" + name + "'");
    map.format = *format;
    const std::size_t cells = static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height);
    // The size must match exactly, so trailing bytes are refused too. A 32x32 map takes 32 + 6 *
    // 1024 = 6176 bytes.
    if (bytes.size() != kMapFileHeaderBytes + kMapFileCellBytes * cells)
        return Refuse(why, "a map file of " + std::to_string(bytes.size()) + " bytes, not the " +
                               std::to_string(kMapFileHeaderBytes + kMapFileCellBytes * cells) + " its size takes");
    map.cells.resize(cells);
    const std::uint8_t* at = bytes.data() + kMapFileHeaderBytes;
    for (formats::MapCell& cell : map.cells) {
        cell.tile = static_cast<int>(GetU16(at));
        cell.row = at[2];
        // A flags byte of 5 sets hflip and priority and leaves vflip clear.
        cell.hflip = (at[3] & 1) != 0;
        cell.vflip = (at[3] & 2) != 0;
        cell.priority = (at[3] & 4) != 0;
        cell.kept = static_cast<std::uint16_t>(GetU16(at + 4));
        at += kMapFileCellBytes;
    }
    return map;
}

std::vector<std::uint8_t> EncodeMapPart(const WorkMap& map, const std::array<std::uint8_t, formats::kBankCount>& rows)
{
    std::vector<std::uint8_t> part = EncodeMapFile(map);
    // The rows have no length field: DecodeMapPart finds them by counting back from the end.
    part.insert(part.end(), rows.begin(), rows.end());
    return part;
}

std::vector<std::uint8_t> EncodeMapPart()
{
    return EncodeMapPart(workMap, bankPaletteRows);
}

bool DecodeMapPart(std::span<const std::uint8_t> bytes)
{
    // Without this test the unsigned subtraction below would wrap on a short block.
    if (bytes.size() < bankPaletteRows.size()) return false;
    const std::size_t mapBytes = bytes.size() - bankPaletteRows.size();
    std::optional<WorkMap> map = DecodeMapFile(bytes.first(mapBytes));
    if (!map) return false;
    // The globals change only after the decode has succeeded, so a refused block leaves both as
    // they were.
    workMap = std::move(*map);
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(mapBytes), bytes.end(), bankPaletteRows.begin());
    return true;
}
