// The recovery copy of work taken from colour words: a range's format comes
// back with it, and a copy from before ranges had a format restores its
// ranges as bgr15.

#include "work/RecoveryFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutLittle(Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

TEST(RecoveryCopy, APaletteRangeKeepsItsColourWordsFormat)
{
    WorkSnapshot work;
    work.palette[4] = 0x0038F8;
    work.sources.palette = {PaletteSource{"/games/a.nes", 0x3F00, 4, 2, {0x16, 0xCF}, {100, 7}, formats::ColourWordFormat::Nes},
                            PaletteSource{"/games/b.md", 0x20, 8, 1, {0x0E, 0xEE}, {64, 9}, formats::ColourWordFormat::Genesis}};
    const std::optional<WorkSnapshot> back = DecodeRecovery(EncodeRecovery(work));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sources, work.sources);
    EXPECT_EQ(back->palette, work.palette);
}

// A version 3 copy, written out here field by field: one palette range,
// record kind 4, which knew no format.
TEST(RecoveryCopy, AVersion3CopyRestoresItsRangesAsBgr15)
{
    const Bytes plain = EncodeRecovery(WorkSnapshot{});
    ASSERT_EQ(plain.size(), kRecoveryFileBytes);
    Bytes copy(plain.begin(), plain.end() - 4);  // without its CRC
    copy[16] = 3;
    const std::string path = "/games/c.sfc";
    Bytes record;
    PutLittle(record, 1, 4);  // one record
    PutLittle(record, 4, 1);  // a palette range
    PutLittle(record, 0, 1);
    PutLittle(record, path.size(), 2);
    record.insert(record.end(), path.begin(), path.end());
    PutLittle(record, 0x1000, 8);  // offset
    PutLittle(record, 16, 2);      // first entry
    PutLittle(record, 2, 2);       // entries
    PutLittle(record, 8192, 8);    // the file's size then
    PutLittle(record, 5, 8);       // and its last change
    PutLittle(record, 4, 4);       // bytes held
    for (const std::uint8_t byte : {0x1F, 0x80, 0xE0, 0x03}) record.push_back(byte);
    PutLittle(copy, record.size(), 4);
    copy.insert(copy.end(), record.begin(), record.end());
    PutLittle(copy, Crc32(copy), 4);

    const std::optional<WorkSnapshot> back = DecodeRecovery(copy);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->sources.palette.size(), 1u);
    EXPECT_EQ(back->sources.palette[0],
              (PaletteSource{path, 0x1000, 16, 2, {0x1F, 0x80, 0xE0, 0x03}, {8192, 5}, formats::ColourWordFormat::Bgr15}));
}

}  // namespace
