// The map's own file: every cell of every format comes back, and a file that
// is not one, or is torn, is refused with a reason.

#include "work/WorkMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MapFile, EveryCellOfEveryFormatComesBack)
{
    // The fixed seed repeats the same maps on every run. Sizes and first banks stay within what a
    // file may hold, a width of 1 to 256 and a bank of 0 to 7, while cells take any 16-bit tile
    // number whatever the format.
    std::minstd_rand rng(7);
    for (const formats::MapFormatInfo& info : formats::MapFormats()) {
        SCOPED_TRACE(info.name);
        WorkMap map;
        map.format = info.format;
        map.width = 1 + static_cast<int>(rng() % 256);
        map.height = 1 + static_cast<int>(rng() % 40);
        map.firstBank = static_cast<int>(rng() % 8);
        map.cells.resize(static_cast<std::size_t>(map.width * map.height));
        for (formats::MapCell& cell : map.cells)
            cell = {static_cast<int>(rng() % 65536), static_cast<int>(rng() % 16), (rng() & 1) != 0, (rng() & 1) != 0,
                    (rng() & 1) != 0, static_cast<std::uint16_t>(rng())};
        const Bytes file = EncodeMapFile(map);
        EXPECT_EQ(file.size(), kMapFileHeaderBytes + kMapFileCellBytes * map.cells.size());
        const std::optional<WorkMap> back = DecodeMapFile(file);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, map);
    }
}

// One cell written out field by field as the file's layout says.
TEST(MapFile, TheBytesAreAsDocumented)
{
    WorkMap map;
    map.format = formats::MapFormat::Genesis;
    map.width = 1;
    map.height = 1;
    map.firstBank = 3;
    map.cells = {{0x0123, 2, true, false, true, 0xBEEF}};
    // The signature fills bytes 0 to 7; version, width, height and first bank follow as two bytes
    // each, low byte first, and the format's name is padded with zeros to 16 bytes. In the cell,
    // the first and third flags are bits 0 and 2, which makes 0x05.
    const Bytes expected{'P', 'X', 'M', 'A', 'P', '\r', '\n', 0x1A, 1, 0, 1, 0, 1, 0, 3, 0,
                         'g', 'e', 'n', 'e', 's', 'i', 's', 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         0x23, 0x01, 2, 0x05, 0xEF, 0xBE};
    EXPECT_EQ(EncodeMapFile(map), expected);
}

TEST(MapFile, WhatIsNoMapFileIsRefusedWithAReason)
{
    WorkMap map;
    map.width = 2;
    map.height = 2;
    map.cells.resize(4);
    const Bytes good = EncodeMapFile(map);
    // Each call copies the good file, so a case differs from it in one byte only and its refusal
    // can have no other cause.
    const auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes bytes = good;
        bytes[at] = value;
        return bytes;
    };
    // The good file has 32 header bytes and 4 cells of 6, 56 in all, so the last two cases have 55
    // and 57. The empty file must be refused for its signature, not its length.
    const struct {
        const char* what;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a Pixoria map file"},
        {"another signature", changed(0, 'Q'), "not a Pixoria map file"},
        {"another version", changed(8, 2), "another version"},
        {"no width", changed(10, 0), "1 to 256"},
        {"a first bank past 7", changed(14, 8), "bank 7"},
        {"an unknown format", changed(16, 'x'), "unknown map format"},
        {"a cell short", Bytes(good.begin(), good.end() - 1), "bytes"},
        {"a byte more", [&] { Bytes b = good; b.push_back(0); return b; }(), "bytes"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so a reason left by the one before cannot satisfy the
        // check.
        std::string why;
        EXPECT_FALSE(DecodeMapFile(c.bytes, &why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

}  // namespace
