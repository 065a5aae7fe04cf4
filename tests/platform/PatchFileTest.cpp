// The journalled patch in place, in one process: what a patch leaves of the
// file besides the bytes it changes, what its journal is and when one is
// applied, and what a reader sees when it may not repair. Killed runs with
// real processes are in tests/convert/patch_test.sh.

#include "platform/files/BoundedRead.h"
#include "platform/files/Journal.h"
#include "platform/files/PatchFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Random(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

void Write(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Writes `bytes` over the range at `offset`.
std::optional<files::PatchFailure> Patch(const std::string& path, std::uint64_t offset, const Bytes& bytes,
                                         files::PatchReport* report = nullptr)
{
    files::PatchOptions options;
    options.report = report;
    return files::PatchFile(
        path, [&](std::uint64_t) { return files::PatchRange{offset, bytes.size()}; },
        [&](std::span<std::uint8_t> range) { std::copy(bytes.begin(), bytes.end(), range.begin()); }, options);
}

// Where a patch keeps the journal of the file `path` beside it.
std::string BesideJournal(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    char name[64];
    std::snprintf(name, sizeof name, ".pixoria-journal-%llx-%llx", static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    return path.substr(0, path.rfind('/') + 1) + name;
}

class PatchFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Journals of folders that take no new file go here, not to the user's.
        ::setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
    }
    void TearDown() override { ::unsetenv("XDG_STATE_HOME"); }

    QTemporaryDir dir;
    std::string folder = dir.path().toStdString();
};

// Only the bytes from the first that changed to the last are written, in
// the file itself: its identity, mode, extended attributes and hard links
// stay, a writer's bytes outside the range written meanwhile through a
// shared mapping are kept (with its mtime put back, as cp -p does), and no
// journal or temporary is left.
TEST_F(PatchFile, WritesOnlyWhatChangedInTheFileItself)
{
    const std::string path = folder + "/game.bin";
    const Bytes game = Random(1 << 20, 1);
    Write(path, game);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(::link(path.c_str(), (folder + "/other-name.bin").c_str()), 0);
    const bool xattrs = ::setxattr(path.c_str(), "user.note", "kept", 4, 0) == 0;
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    // Another writer, through a shared mapping, outside the range.
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    void* mapped = ::mmap(nullptr, game.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* map = static_cast<std::uint8_t*>(mapped);
    map[900000] ^= 0xFF;
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);

    Bytes patch(game.begin() + 5000, game.begin() + 5000 + 16384);
    patch[100] ^= 1;
    patch[9000] ^= 2;
    files::PatchReport report;
    ASSERT_FALSE(Patch(path, 5000, patch, &report));
    EXPECT_TRUE(report.changed);
    EXPECT_EQ(report.writtenOffset, 5100u);
    EXPECT_EQ(report.writtenBytes, 8901u);
    EXPECT_TRUE(report.journalInStateFolder) << "a file with a second name keeps its journal in the state folder";
    EXPECT_EQ(report.journalLeft, 0);

    Bytes expected = game;
    expected[900000] ^= 0xFF;
    expected[5100] ^= 1;
    expected[14000] ^= 2;
    EXPECT_EQ(Read(path), expected);
    EXPECT_EQ(Read(folder + "/other-name.bin"), expected);
    EXPECT_EQ(map[5100], expected[5100]) << "the mapping sees the patch: it is the same file";
    ::munmap(mapped, game.size());
    ::close(fd);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_nlink, 2u);
    if (xattrs) {
        char value[8] = {};
        EXPECT_EQ(::getxattr(path.c_str(), "user.note", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no journal or temporary left";

    // A patch that changes nothing writes nothing.
    ASSERT_FALSE(Patch(path, 5000, Bytes(expected.begin() + 5000, expected.begin() + 5100), &report));
    EXPECT_FALSE(report.changed);
}

// A journal is told whole, unfinished (cut short anywhere, or its checksum
// broken) or foreign, and nothing else.
TEST_F(PatchFile, AJournalIsWholeUnfinishedOrForeign)
{
    files::JournalRecord record{1, 2, 3000, 100, 0, 0, Random(40, 2)};
    record.oldSum = files::JournalChecksum(record.old);
    const Bytes whole = files::EncodeJournal(record);
    files::JournalRecord decoded;
    ASSERT_EQ(files::DecodeJournal(whole, decoded), files::JournalShape::Whole);
    EXPECT_EQ(decoded.old, record.old);
    EXPECT_EQ(decoded.fileSize, 3000u);
    for (std::size_t cut = 1; cut < whole.size(); ++cut)
        EXPECT_EQ(files::DecodeJournal(std::span(whole).first(cut), decoded), files::JournalShape::Unfinished) << cut;
    Bytes broken = whole;
    broken[80] ^= 1;
    EXPECT_EQ(files::DecodeJournal(broken, decoded), files::JournalShape::Unfinished);
    Bytes longer = whole;
    longer.push_back(0);
    EXPECT_EQ(files::DecodeJournal(longer, decoded), files::JournalShape::Foreign);
    EXPECT_EQ(files::DecodeJournal(Random(200, 3), decoded), files::JournalShape::Foreign);
    EXPECT_EQ(files::DecodeJournal(Bytes{}, decoded), files::JournalShape::Foreign);
}

// A journal left beside the file by a killed patch: one that belongs to it
// is applied by the next reader that may write it (the old bytes back where
// the range is neither old nor new); one that does not is refused, named
// and left, and the next patch keeps its own journal in the state folder.
TEST_F(PatchFile, AJournalIsAppliedOnlyWhenItIsThisFilesOwn)
{
    const std::string path = folder + "/game.bin";
    const Bytes game = Random(8192, 4);
    Write(path, game);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    const std::string beside = BesideJournal(path);
    const auto journal = [&](std::uint64_t size, std::uint64_t inode) {
        files::JournalRecord record{static_cast<std::uint64_t>(info.st_dev), inode, size, 1000, 0, 0,
                                    Bytes(game.begin() + 1000, game.begin() + 1100)};
        record.oldSum = files::JournalChecksum(record.old);
        record.newSum = files::JournalChecksum(Bytes(100, 0xAA));
        return files::EncodeJournal(record);
    };
    const auto halfWritten = [&] {
        Bytes half = game;
        std::fill(half.begin() + 1000, half.begin() + 1050, 0xAA);
        Write(path, half);
        return half;
    };
    const auto readerOutcome = [&] {
        const files::PartReader reader(path);
        return reader.journalOutcomes();
    };

    // Its own: applied, the old bytes back, the journal gone.
    halfWritten();
    Write(beside, journal(8192, info.st_ino));
    ::chmod(beside.c_str(), 0600);
    auto outcomes = readerOutcome();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, files::JournalOutcome::Kind::PutBackOld);
    EXPECT_EQ(Read(path), game);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(beside)));

    // Not its own: refused with the reason, never applied or removed.
    const struct {
        const char* name;
        Bytes bytes;
        mode_t mode;
        const char* reason;
    } foreign[] = {
        {"another file's", journal(8192, info.st_ino + 1), 0600, "another file"},
        {"for another size", journal(8191, info.st_ino), 0600, "8191"},
        {"writable by others", journal(8192, info.st_ino), 0620, "others may write"},
        {"a user's file", Random(300, 5), 0600, "not a Pixoria journal"},
    };
    for (const auto& c : foreign) {
        SCOPED_TRACE(c.name);
        const Bytes half = halfWritten();
        Write(beside, c.bytes);
        ASSERT_EQ(::chmod(beside.c_str(), c.mode), 0);
        outcomes = readerOutcome();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].kind, files::JournalOutcome::Kind::Refused);
        EXPECT_NE(outcomes[0].reason.find(c.reason), std::string::npos) << outcomes[0].reason;
        EXPECT_EQ(Read(path), half);
        EXPECT_EQ(Read(beside), c.bytes);
    }

    // A patch beside the foreign one: its journal in the state folder, the
    // foreign file untouched.
    files::PatchReport report;
    ASSERT_FALSE(Patch(path, 2000, Bytes(16, 0x55), &report));
    EXPECT_TRUE(report.journalInStateFolder);
    EXPECT_EQ(report.journal.rfind(folder + "/state/pixoria/journals/", 0), 0u) << report.journal;
    EXPECT_EQ(Read(beside), foreign[3].bytes);
    EXPECT_EQ(Read(path)[2000], 0x55);
}

// A reader that may not write the file sees the old bytes the journal
// holds, and changes nothing; the file's owner then repairs it.
TEST_F(PatchFile, AReaderThatMayNotWriteSeesTheOldBytes)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to read as another user";
    const std::string path = folder + "/game.bin";
    const Bytes game = Random(4096, 6);
    Bytes half = game;
    std::fill(half.begin() + 100, half.begin() + 150, 0xEE);
    Write(path, half);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    const std::string beside = BesideJournal(path);
    files::JournalRecord record{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), 4096,
                                100, 0, 0, Bytes(game.begin() + 100, game.begin() + 200)};
    record.oldSum = files::JournalChecksum(record.old);
    record.newSum = files::JournalChecksum(Bytes(100, 0xEE));
    Write(beside, files::EncodeJournal(record));
    ASSERT_EQ(::chmod(beside.c_str(), 0644), 0);  // as readable as the file, as a patch makes it

    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const files::PartReader reader(path);
        Bytes seen(4096);
        const bool read = reader.ok() && reader.ReadAt(0, seen.data(), seen.size());
        const bool readOld = reader.journalOutcomes().size() == 1 &&
                             reader.journalOutcomes()[0].kind == files::JournalOutcome::Kind::ReadOld;
        ::_exit(read && seen == game && readOld ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(Read(path), half) << "a reader that may not write changes nothing";
    const files::PartReader owner(path);
    ASSERT_EQ(owner.journalOutcomes().size(), 1u);
    EXPECT_EQ(owner.journalOutcomes()[0].kind, files::JournalOutcome::Kind::PutBackOld);
    EXPECT_EQ(Read(path), game);
}

}  // namespace
