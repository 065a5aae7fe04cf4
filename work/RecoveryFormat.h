#pragma once
// The recovery file: the whole work (see WorkSnapshot) as one block of bytes
// that tells a torn or foreign file from a good one. Little-endian:
//   offset 0   16 bytes  "PIXORIA RECOVERY" (formats::kRecoverySignature)
//   offset 16  u32       format version, 1 or 4
//   then the banks (131072 bytes), the palette (256 x u32 0x00BBGGRR), what
//   was last saved of the banks (131072 bytes) and of the palette (256 x u32),
//   in versions 2 to 4 a u32 length and the ranges of files the work was
//   taken from (EncodeTileSources; version 3 with the bytes each held,
//   version 4 with the colour words' format of palette ranges too), in
//   version 5 then a u32 length and the map with the banks' palette rows
//   (EncodeMapPart) and a u32 length and the map as last saved
//   (EncodeMapFile), and last a u32 CRC-32 (as in zip and PNG) of every byte
//   before it. Work with the map as it starts is written as version 4, and
//   work taken from no file's range as version 1, which older copies are and
//   which still restore.
// No Qt.

#include "formats/FileKinds.h"
#include "work/History.h"
#include "work/WorkMap.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

constexpr std::size_t kRecoveryFileBytes = formats::kRecoverySignature.size() + 4 + 2 * (kAllBankPixels + 256 * 4) + 4;
// The most a recovery file with ranges holds.
constexpr std::size_t kRecoveryFileMaxBytes =
    kRecoveryFileBytes + 4 + kTileSourcesMaxBytes + 8 + 2 * kMapFileMaxBytes + formats::kBankCount;

std::vector<std::uint8_t> EncodeRecovery(const WorkSnapshot& work);
// The snapshot, or nothing when `bytes` is not a whole, intact recovery file.
std::optional<WorkSnapshot> DecodeRecovery(std::span<const std::uint8_t> bytes);

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);
