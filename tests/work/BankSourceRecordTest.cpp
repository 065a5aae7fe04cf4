// Where a bank came from, as the recovery copy keeps it: every arrangement
// comes back, the named ones in the one byte older copies have, and a
// record whose sprite or tile count no arrangement has is refused.

#include "work/TileSources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using formats::TileArrangement;
using formats::TileLayout;
using Bytes = std::vector<std::uint8_t>;

void PutLittle(Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One bank record of 2bpp-planes tiles for bank 2, written out here field
// by field, the arrangement as `arrangement` bytes; the bytes held are
// `tiles` tiles of 16 bytes.
Bytes BankRecord(const Bytes& arrangement, int tiles)
{
    const std::string path = "/games/a.nes";
    Bytes record;
    PutLittle(record, 1, 4);  // one record
    PutLittle(record, 3, 1);  // a bank
    PutLittle(record, 2, 1);
    PutLittle(record, path.size(), 2);
    record.insert(record.end(), path.begin(), path.end());
    PutLittle(record, static_cast<std::uint64_t>(TileLayout::TwoBitPlanes), 1);
    record.insert(record.end(), arrangement.begin(), arrangement.end());
    PutLittle(record, 0x8010, 8);  // offset
    PutLittle(record, static_cast<std::uint64_t>(tiles), 2);
    PutLittle(record, 40976, 8);  // the file's size then
    PutLittle(record, 11, 8);     // and its last change
    PutLittle(record, 16 * static_cast<std::uint64_t>(tiles), 4);
    record.insert(record.end(), 16 * static_cast<std::size_t>(tiles), 0x5A);
    return record;
}

BankSource Source(TileArrangement arrangement, int tiles)
{
    return BankSource{"/games/a.nes", TileLayout::TwoBitPlanes, arrangement, 0x8010, tiles,
                      Bytes(16 * static_cast<std::size_t>(tiles), 0x5A), {40976, 11}};
}

TEST(BankSourceRecord, EveryArrangementComesBackAndTheNamedOnesKeepTheirByte)
{
    const struct {
        const char* arrangement;
        int tiles;
        Bytes bytes;  // as the record keeps it
    } cases[] = {
        {"rows", 256, {0}},
        {"8x16", 100, {1}},
        {"sprite:2x2", 256, {2}},
        {"sprite:3x2", 240, {3, 3, 2, 0}},
        {"SPRITE:5x3:COLUMNS", 225, {3, 5, 3, 1}},
        {"sprite:1x8", 9, {3, 1, 8, 0}},
        {"sprite:8x8:columns", 1, {3, 8, 8, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arrangement);
        TileSources sources;
        sources.banks[2] = Source(*formats::TileArrangementFromName(c.arrangement), c.tiles);
        EXPECT_EQ(EncodeTileSources(sources), BankRecord(c.bytes, c.tiles));
        const std::optional<TileSources> back = DecodeTileSources(BankRecord(c.bytes, c.tiles));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, sources);
    }
}

TEST(BankSourceRecord, ARecordOfNoArrangementOrTooManyTilesIsRefused)
{
    const struct {
        const char* what;
        Bytes arrangement;
        int tiles;
    } cases[] = {
        {"241 tiles of sprite:3x2, which places 240", {3, 3, 2, 0}, 241},
        {"a sprite 9 tiles wide", {3, 9, 1, 0}, 1},
        {"a sprite no tile high", {3, 2, 0, 0}, 1},
        {"a third order", {3, 2, 2, 2}, 1},
        {"an arrangement byte past the shape's", {4}, 1},
    };
    for (const auto& c : cases) EXPECT_FALSE(DecodeTileSources(BankRecord(c.arrangement, c.tiles))) << c.what;
    EXPECT_TRUE(DecodeTileSources(BankRecord({3, 3, 2, 0}, 240)));
}

}  // namespace
