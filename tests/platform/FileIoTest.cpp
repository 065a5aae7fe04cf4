#include "platform/FileIo.h"
#include "platform/files/BoundedRead.h"
#include "FileTraps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace {

QByteArray Counting(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
    return bytes;
}

TEST(FileIo, BoundedReadGivesAtMostTheLimit)
{
    QTemporaryDir dir;
    const struct {
        int fileSize;
        int expected;
    } cases[] = {{0, 0}, {100, 100}, {512, 512}, {20480, 20480}, {20481, 20480}, {300000, 20480}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("f%1").arg(c.fileSize));
        ASSERT_TRUE(platform::WriteFileAtomic(path, Counting(c.fileSize)));
        const auto read = platform::ReadFileBounded(path, 20480);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, Counting(c.fileSize).left(c.expected)) << "file of " << c.fileSize;
    }
}

// What cannot give the bytes a decoder needs is a failed read, and nothing of
// it blocks or costs more than a small file.
TEST(FileIo, PrefixReadFailsOnWhatCannotGiveTheBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    ASSERT_TRUE(WriteWholeFile(dir.filePath(QStringLiteral("empty")), {}));
    ASSERT_TRUE(WriteWholeFile(dir.filePath(QStringLiteral("short")), Counting(16383)));
    ASSERT_TRUE(WriteWholeFile(dir.filePath(QStringLiteral("exact")), Counting(16384)));
    ASSERT_TRUE(WriteWholeFile(dir.filePath(QStringLiteral("longer")), Counting(20000)));
    ASSERT_TRUE(MakeFifo(dir.filePath(QStringLiteral("fifo"))));
    ASSERT_TRUE(MakeSparseFile(dir.filePath(QStringLiteral("giant")), std::int64_t{1} << 30, Counting(16384)));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("fifo")), dir.filePath(QStringLiteral("link-to-fifo"))));

    const struct {
        const char* name;
        bool readable;
    } cases[] = {
        {"missing", false}, {"folder", false}, {"empty", false},  {"short", false},     {"fifo", false},
        {"link-to-fifo", false}, {"/dev/zero", false}, {"exact", true}, {"longer", true}, {"giant", true},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QString path = name.startsWith(QLatin1Char('/')) ? name : dir.filePath(name);
        const std::uint64_t before = BytesReadByProcess();
        const auto read = platform::ReadFilePrefix(path, 16384);
        const std::uint64_t cost = BytesReadByProcess() - before;
        EXPECT_EQ(read.has_value(), c.readable) << c.name;
        if (read) {
            EXPECT_EQ(read->left(16384), Counting(16384)) << c.name;
        }
        if (ReadsAreCounted()) {
            EXPECT_LT(cost, 64u * 1024u) << c.name << " read " << cost << " bytes";
        }
    }
}

// Reads at chosen offsets give exactly the bytes asked for, or fail when the
// file (also one cut short after it was opened) ends before them.
TEST(FileIo, PartReadsGiveTheBytesAskedOrFail)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("parts"));
    ASSERT_TRUE(WriteWholeFile(path, Counting(5000)));
    const files::PartReader file(QFile::encodeName(path).toStdString());
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.size(), 5000u);
    const struct {
        std::uint64_t offset;
        std::size_t count;
        bool ok;
    } cases[] = {{0, 10, true}, {4990, 10, true}, {4995, 10, false}, {5000, 0, true}, {6000, 1, false}};
    for (const auto& c : cases) {
        QByteArray bytes(static_cast<qsizetype>(c.count), '\0');
        EXPECT_EQ(file.ReadAt(c.offset, reinterpret_cast<std::uint8_t*>(bytes.data()), c.count), c.ok) << c.offset;
        if (c.ok) {
            EXPECT_EQ(bytes, Counting(5000).mid(static_cast<qsizetype>(c.offset), static_cast<qsizetype>(c.count)));
        }
    }
    ASSERT_TRUE(QFile::resize(path, 100));
    std::uint8_t bytes[10];
    EXPECT_TRUE(file.ReadAt(90, bytes, 10));
    EXPECT_FALSE(file.ReadAt(95, bytes, 10));

    ASSERT_TRUE(MakeFifo(dir.filePath(QStringLiteral("fifo"))));
    const files::PartReader fifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).toStdString());
    EXPECT_EQ(fifo.failure(), files::ReadFailure::NotRegular);
    EXPECT_FALSE(fifo.ReadAt(0, bytes, 1));
}

// A stream is read up to its bound and not one byte further: through a
// pipe's descriptor and through a FIFO opened by its name, exactly the bound
// is read and one byte more is too large.
TEST(FileIo, StreamsAreReadUpToExactlyTheBound)
{
    constexpr std::size_t kLimit = 100000;  // more than a pipe holds at once
    QTemporaryDir dir;
    const std::string fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).toStdString();
    ASSERT_TRUE(MakeFifo(QString::fromStdString(fifo)));
    // The writer of a stream read only in part meets a closed pipe.
    const auto previousHandler = std::signal(SIGPIPE, SIG_IGN);
    for (const bool byName : {false, true}) {
        for (const std::size_t size : {std::size_t{0}, kLimit - 1, kLimit, kLimit + 1, kLimit + 70000}) {
            SCOPED_TRACE(testing::Message() << (byName ? "FIFO by name, " : "pipe, ") << size << " bytes");
            const QByteArray bytes = Counting(static_cast<int>(size));
            int ends[2] = {-1, -1};
            if (!byName) {
                ASSERT_EQ(::pipe(ends), 0);
            }
            std::thread writer([&] {
                // Opening a FIFO waits for its reader, the read under test.
                const int out = byName ? ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC) : ends[1];
                for (qsizetype at = 0; at < bytes.size();) {
                    const ssize_t put = ::write(out, bytes.constData() + at, static_cast<std::size_t>(bytes.size() - at));
                    if (put <= 0) break;
                    at += put;
                }
                ::close(out);
            });
            const files::ReadResult read =
                byName ? files::ReadWholeFile(fifo, kLimit) : files::ReadWholeDescriptor(ends[0], kLimit);
            if (!byName) ::close(ends[0]);
            writer.join();

            if (size <= kLimit) {
                EXPECT_EQ(read.failure, files::ReadFailure::None);
                EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(read.bytes.data()), static_cast<qsizetype>(read.bytes.size())),
                          bytes);
            } else {
                EXPECT_EQ(read.failure, files::ReadFailure::TooLarge);
                EXPECT_TRUE(read.bytes.empty());
            }
        }
    }
    std::signal(SIGPIPE, previousHandler);
}

TEST(FileIo, ExtensionCaseFallsBackOnlyWhenTheNameIsMissing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("my.dir")));
    for (const char* name : {"hero.cbb", "both.CBB", "both.cbb", "Stem.gcb", "my.dir/tiles.Cbb", "plain"})
        ASSERT_TRUE(WriteWholeFile(dir.filePath(QString::fromUtf8(name)), "x"));
    const struct {
        const char* asked;
        const char* found;
    } cases[] = {
        {"hero.CBB", "hero.cbb"},                  // only the lower-case file exists
        {"both.CBB", "both.CBB"},                  // the exact name wins
        {"stem.GCB", "stem.GCB"},                  // the stem's case must match: nothing found
        {"my.dir/tiles.CBB", "my.dir/tiles.Cbb"},  // in a folder whose name has a dot
        {"hero.GCB", "hero.GCB"},                  // another extension is no match
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        const QString found = platform::WithExtensionInAnyCase(dir.filePath(QString::fromUtf8(c.asked)));
        EXPECT_EQ(QDir(dir.path()).relativeFilePath(found), QString::fromUtf8(c.found)) << c.asked;
    }
}

TEST(FileIo, FailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.cbb"));
    ASSERT_TRUE(platform::WriteFileAtomic(path, Counting(300)));
    ASSERT_TRUE(platform::WriteFileAtomic(path, Counting(400)));
    EXPECT_EQ(ReadWholeFile(path), Counting(400));
    {
        // A full disk: the write fails part way.
        const FileSizeCap cap(100);
        QString reason;
        EXPECT_FALSE(platform::WriteFileAtomic(path, Counting(16384), &reason));
        EXPECT_FALSE(reason.isEmpty());
    }
    EXPECT_EQ(ReadWholeFile(path), Counting(400));
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{QStringLiteral("keep.cbb")});
}

TEST(FileIo, WritesToUnusableTargetsFail)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.filePath(QStringLiteral("regular")), "r"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.CBB")));
    for (const char* target : {"no/such/folder/x.CBB", "regular/x.CBB", "folder.CBB"}) {
        QString reason;
        EXPECT_FALSE(platform::WriteFileAtomic(dir.filePath(QString::fromUtf8(target)), "x", &reason)) << target;
        EXPECT_FALSE(reason.isEmpty()) << target;
    }
    EXPECT_EQ(FolderEntries(dir.path()), (QStringList{QStringLiteral("folder.CBB"), QStringLiteral("regular")}));
    EXPECT_EQ(ReadWholeFile(dir.filePath(QStringLiteral("regular"))), QByteArray("r"));
}

// A name that is a symbolic link stays one: the file it leads to (through a
// chain of links, or one not there yet) is replaced, keeping its permissions.
TEST(FileIo, WritesGoThroughSymbolicLinks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(WriteWholeFile(dir.filePath(QStringLiteral("sub/target")), "old"));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("sub/target")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const struct {
        const char* link;
        const char* leadsTo;  // as the link holds it
        const char* written;  // the file that must hold the bytes
    } cases[] = {
        {"relative", "sub/target", "sub/target"},
        {"sub/inner", "target", "sub/target"},  // relative to the link's own folder
        {"chain", "relative", "sub/target"},
        {"dangling", "sub/fresh", "sub/fresh"},
    };
    for (const auto& c : cases) {
        const QString link = dir.filePath(QString::fromUtf8(c.link));
        ASSERT_TRUE(QFile::link(QString::fromUtf8(c.leadsTo), link)) << c.link;
        const QByteArray bytes = Counting(100) + c.link;
        ASSERT_TRUE(platform::WriteFileAtomic(link, bytes)) << c.link;
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << c.link;
        EXPECT_EQ(ReadWholeFile(dir.filePath(QString::fromUtf8(c.written))), bytes) << c.link;
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(QStringLiteral("sub/target"))).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(FolderEntries(dir.filePath(QStringLiteral("sub"))),
              (QStringList{QStringLiteral("fresh"), QStringLiteral("inner"), QStringLiteral("target")}));
}

}  // namespace
