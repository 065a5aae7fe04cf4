#pragma once
// Bounded file reads and atomic file writes: the only way the program touches
// its data files.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

namespace platform {

// Reads at most `limit` bytes from the start of a regular file; nullopt when it
// is missing, is no regular file (a folder, FIFO, device or socket) or cannot be
// read. It never blocks and costs the same for a file of any size.
std::optional<QByteArray> ReadFileBounded(const QString& path, std::size_t limit);

// The first `needed` bytes of a regular file; nullopt also when it is shorter.
std::optional<QByteArray> ReadFilePrefix(const QString& path, std::size_t needed);

// The name to read for `path`: `path` itself when something of that name
// exists, otherwise a file whose name differs only in the case of its
// extension (hero.cbb for hero.CBB; the first in name order), otherwise `path`.
QString WithExtensionInAnyCase(const QString& path);

// Whether two names stand for one file (files::SameFile): device and inode,
// links followed, never the text of the names.
bool SameFile(const QString& a, const QString& b);

struct FileToSave {
    QString path;
    QByteArray bytes;
};

struct SaveResult {
    int failed = -1;             // the index of the file that could not be written, -1 when all were
    QString error;               // why
    QStringList writtenInPlace;  // written in place, their folder taking no temporary file
    bool ok() const { return failed < 0; }
};

// Writes the files all or none (files::WriteFilesAtomic): each through a
// temporary in its folder that replaces it only when every file was
// written, the old files kept until all new ones are in place and put back
// when one fails, so a failed save leaves every file as it was and no
// temporary behind. A FIFO or device is written in place, never replaced; so
// is a writable file in a folder that takes no temporary (writtenInPlace).
SaveResult WriteFilesAtomic(const QList<FileToSave>& files);

// One file so; on failure `error` receives the reason.
bool WriteFileAtomic(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace platform
