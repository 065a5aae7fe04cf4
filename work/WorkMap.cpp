#include "work/WorkMap.h"

#include <algorithm>
#include <cstring>

WorkMap workMap;
std::array<std::uint8_t, formats::kBankCount> bankPaletteRows{};

namespace {

constexpr std::array<std::uint8_t, 8> kSignature{'P', 'X', 'M', 'A', 'P', '\r', '\n', 0x1A};
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kFormatNameBytes = 16;

void PutU16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

unsigned GetU16(const std::uint8_t* at)
{
    return static_cast<unsigned>(at[0]) | static_cast<unsigned>(at[1]) << 8;
}

std::optional<WorkMap> Refuse(std::string* why, const std::string& reason)
{
    if (why) *why = reason;
    return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> EncodeMapFile(const WorkMap& map)
{
    std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
    out.reserve(kMapFileHeaderBytes + kMapFileCellBytes * map.cells.size());
    PutU16(out, kVersion);
    PutU16(out, static_cast<unsigned>(map.width));
    PutU16(out, static_cast<unsigned>(map.height));
    out.push_back(static_cast<std::uint8_t>(map.firstBank));
    out.push_back(0);
    std::array<std::uint8_t, kFormatNameBytes> name{};
    const char* formatName = formats::MapFormatOf(map.format).name;
    std::memcpy(name.data(), formatName, std::min(std::strlen(formatName), kFormatNameBytes));
    out.insert(out.end(), name.begin(), name.end());
    for (const formats::MapCell& cell : map.cells) {
        PutU16(out, static_cast<unsigned>(cell.tile));
        out.push_back(static_cast<std::uint8_t>(cell.row));
        out.push_back(static_cast<std::uint8_t>((cell.hflip ? 1 : 0) | (cell.vflip ? 2 : 0) | (cell.priority ? 4 : 0)));
        PutU16(out, cell.kept);
    }
    return out;
}

std::optional<WorkMap> DecodeMapFile(std::span<const std::uint8_t> bytes, std::string* why)
{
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
    if (bytes.size() != kMapFileHeaderBytes + kMapFileCellBytes * cells)
        return Refuse(why, "a map file of " + std::to_string(bytes.size()) + " bytes, not the " +
                               std::to_string(kMapFileHeaderBytes + kMapFileCellBytes * cells) + " its size takes");
    map.cells.resize(cells);
    const std::uint8_t* at = bytes.data() + kMapFileHeaderBytes;
    for (formats::MapCell& cell : map.cells) {
        cell.tile = static_cast<int>(GetU16(at));
        cell.row = at[2];
        cell.hflip = (at[3] & 1) != 0;
        cell.vflip = (at[3] & 2) != 0;
        cell.priority = (at[3] & 4) != 0;
        cell.kept = static_cast<std::uint16_t>(GetU16(at + 4));
        at += kMapFileCellBytes;
    }
    return map;
}

std::vector<std::uint8_t> EncodeMapPart()
{
    std::vector<std::uint8_t> part = EncodeMapFile(workMap);
    part.insert(part.end(), bankPaletteRows.begin(), bankPaletteRows.end());
    return part;
}

bool DecodeMapPart(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < bankPaletteRows.size()) return false;
    const std::size_t mapBytes = bytes.size() - bankPaletteRows.size();
    std::optional<WorkMap> map = DecodeMapFile(bytes.first(mapBytes));
    if (!map) return false;
    workMap = std::move(*map);
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(mapBytes), bytes.end(), bankPaletteRows.begin());
    return true;
}
