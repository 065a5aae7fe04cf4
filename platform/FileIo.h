#pragma once
// Bounded file reads and atomic file writes: the only way the program touches
// its data files.

#include <QByteArray>
#include <QString>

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

// Writes the whole file through a temporary in the target's folder that
// replaces the target only when everything was written, so a failed write
// leaves the old file as it was and no temporary behind. On failure `error`
// receives the reason.
bool WriteFileAtomic(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace platform
