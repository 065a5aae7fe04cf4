#pragma once
// Bounded file reads and atomic file writes.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>

namespace platform {

// Reads at most `limit` bytes from the start of the file; nullopt when it
// cannot be opened or read. A longer file gives its first `limit` bytes.
std::optional<QByteArray> ReadFileBounded(const QString& path, std::size_t limit);

// Writes the whole file through a temporary that replaces the target only when
// everything was written, so a failed write never destroys the old file.
bool WriteFileAtomic(const QString& path, const QByteArray& bytes);

}  // namespace platform
