/*
 * Turns a WorkSnapshot into one checksummed block of bytes and back. Encoding writes the fixed
 * part first, picks the version by what else the work holds, and appends the length-prefixed
 * blocks that version needs. Decoding checks size, signature, version and CRC before it copies a
 * byte, then walks the blocks in the same order. A failed check gives nothing, so a caller does
 * not see a half-filled snapshot.
 */
#include "work/RecoveryFormat.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::uint32_t kVersion = 1;
// Version 2 kept the ranges' file stamps, version 3 their bytes, version 4
// the colour words' format of palette ranges, version 5 the map; all of them
// restore, a range of an older one in bgr15, an older one's map as it starts.
constexpr std::uint32_t kVersionWithStamps = 2;
constexpr std::uint32_t kVersionWithBytes = 3;
constexpr std::uint32_t kVersionWithSources = 4;
constexpr std::uint32_t kVersionWithMap = 5;

// Whether the snapshot's map is other than the one the work starts with.
bool HasOwnMap(const WorkSnapshot& work)
{
    // An empty part means the snapshot knows no map; it counts as the starting map and gets no map
    // blocks.
    if (work.mapPart.empty()) return false;
    // Both starting encodings are made once, on the first call that gets here. The saved map is
    // compared as well as the present one, since either alone can differ from the start.
    static const std::vector<std::uint8_t> startingMap = EncodeMapFile(WorkMap{});
    static const std::vector<std::uint8_t> startingPart = EncodeMapPart(WorkMap{}, {});
    return work.savedMap != startingMap || work.mapPart != startingPart;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutBlock(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& block)
{
    PutU32(out, static_cast<std::uint32_t>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
}

std::uint32_t GetU32(const std::uint8_t* at)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by
    // 24 would reach the sign bit.
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void PutPalette(std::vector<std::uint8_t>& out, const std::array<std::uint32_t, 256>& palette)
{
    for (const std::uint32_t colour : palette) PutU32(out, colour);
}

// Reads 1024 bytes without a bounds check, which the caller must have made, and returns the place
// just after them.
const std::uint8_t* GetPalette(const std::uint8_t* at, std::array<std::uint32_t, 256>& palette)
{
    for (std::uint32_t& colour : palette) {
        colour = GetU32(at);
        at += 4;
    }
    return at;
}

std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // One round per bit, lowest first. For n = 128, seven shifts bring c to 1 and the eighth
        // gives 0xEDB88320.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes)
{
    static const std::array<std::uint32_t, 256> table = MakeCrcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const std::uint8_t byte : bytes) c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> EncodeRecovery(const WorkSnapshot& work)
{
    std::vector<std::uint8_t> out;
    out.reserve(kRecoveryFileBytes);
    out.insert(out.end(), formats::kRecoverySignature.begin(), formats::kRecoverySignature.end());
    const bool map = HasOwnMap(work);
    // A map brings the ranges' block with it even when there are no ranges, because the decoder
    // finds blocks by their order, not by a tag.
    const bool sources = map || !work.sources.empty();
    PutU32(out, map ? kVersionWithMap : sources ? kVersionWithSources : kVersion);
    out.insert(out.end(), work.banks.begin(), work.banks.end());
    PutPalette(out, work.palette);
    out.insert(out.end(), work.savedBanks.begin(), work.savedBanks.end());
    PutPalette(out, work.savedPalette);
    if (sources) PutBlock(out, EncodeTileSources(work.sources));
    if (map) {
        PutBlock(out, work.mapPart);
        PutBlock(out, work.savedMap);
    }
    // The CRC is worked out before PutU32 appends it, so it covers all bytes written so far and
    // not itself.
    PutU32(out, Crc32(out));
    return out;
}

std::optional<WorkSnapshot> DecodeRecovery(std::span<const std::uint8_t> bytes)
{
    // The lower bound keeps the reads of the signature, the version, the fixed part and the CRC
    // inside the bytes.
    if (bytes.size() < kRecoveryFileBytes || bytes.size() > kRecoveryFileMaxBytes) return std::nullopt;
    if (std::memcmp(bytes.data(), formats::kRecoverySignature.data(), formats::kRecoverySignature.size()) != 0) return std::nullopt;
    const std::uint8_t* at = bytes.data() + formats::kRecoverySignature.size();
    const std::uint32_t version = GetU32(at);
    if (version != kVersion && version != kVersionWithStamps && version != kVersionWithBytes &&
        version != kVersionWithSources && version != kVersionWithMap)
        return std::nullopt;
    // Version 1 has no blocks after the palettes, so its size is exact.
    if (version == kVersion && bytes.size() != kRecoveryFileBytes) return std::nullopt;
    if (Crc32(bytes.first(bytes.size() - 4)) != GetU32(bytes.data() + bytes.size() - 4)) return std::nullopt;
    at += 4;
    WorkSnapshot work;
    std::copy_n(at, kAllBankPixels, work.banks.begin());
    at = GetPalette(at + kAllBankPixels, work.palette);
    std::copy_n(at, kAllBankPixels, work.savedBanks.begin());
    at = GetPalette(at + kAllBankPixels, work.savedPalette);
    if (version == kVersion) return work;
    // The length-prefixed blocks after the palettes, up to the CRC.
    std::size_t offset = static_cast<std::size_t>(at - bytes.data());
    // The blocks end where the CRC starts. The lengths are compared by subtraction, so a huge
    // length cannot wrap round: with 10 bytes left, 4 go to the length, and a length of 7 is
    // refused.
    const std::size_t end = bytes.size() - 4;
    const auto block = [&]() -> std::optional<std::span<const std::uint8_t>> {
        if (end - offset < 4) return std::nullopt;
        const std::uint32_t length = GetU32(bytes.data() + offset);
        if (length > end - offset - 4) return std::nullopt;
        const std::span<const std::uint8_t> found = bytes.subspan(offset + 4, length);
        offset += 4 + length;
        return found;
    };
    const auto record = block();
    if (!record) return std::nullopt;
    std::optional<TileSources> sources = DecodeTileSources(*record);
    if (!sources) return std::nullopt;
    work.sources = std::move(*sources);
    if (version == kVersionWithMap) {
        const auto mapPart = block();
        const auto savedMap = block();
        // The saved map must decode here; the map part is taken over as bytes, with no look at its
        // contents.
        if (!mapPart || !savedMap || !DecodeMapFile(*savedMap)) return std::nullopt;
        work.mapPart.assign(mapPart->begin(), mapPart->end());
        work.savedMap.assign(savedMap->begin(), savedMap->end());
    }
    // Bytes between the last block and the CRC mean the layout is not the one the version
    // promises.
    if (offset != end) return std::nullopt;
    return work;
}
