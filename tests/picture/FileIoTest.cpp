/*
 * Checks that a bounded read returns a file's leading bytes up to a limit, and that a failed
 * atomic write leaves the earlier content in place. Both tests work in a temporary folder and use
 * the writer to prepare what the reader then checks.
 */
#include "FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Counting(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Neighbouring bytes differ and the pattern repeats after 256, so shifted content shows up in
    // a comparison.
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
        // An empty file must still give a value, an empty one; no value is kept for failures such
        // as a missing file.
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, Counting(c.fileSize).left(c.expected)) << "file of " << c.fileSize;
    }
    EXPECT_FALSE(platform::ReadFileBounded(dir.filePath(QStringLiteral("missing")), 10).has_value());
    EXPECT_FALSE(platform::ReadFileBounded(dir.path(), 10).has_value());  // a folder
}

TEST(FileIo, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.cbb"));
    ASSERT_TRUE(platform::WriteFileAtomic(path, "old"));
    EXPECT_TRUE(platform::WriteFileAtomic(path, "new"));
    EXPECT_EQ(platform::ReadFileBounded(path, 10), QByteArray("new"));

    // A folder that cannot be written: the write fails and the file stays.
    if (QFile(dir.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner) &&
        !QFile(dir.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly)) {
        // Reached only if the probe could not be created, since root may write despite the
        // permissions.
        EXPECT_FALSE(platform::WriteFileAtomic(path, "lost"));
        EXPECT_EQ(platform::ReadFileBounded(path, 10), QByteArray("new"));
    }
    // Write permission returns so that QTemporaryDir can delete the contents.
    QFile(dir.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(platform::WriteFileAtomic(dir.filePath(QStringLiteral("no/such/folder/x.cbb")), "x"));
}

}  // namespace
