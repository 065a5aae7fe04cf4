#pragma once
// Writes that replace their targets only once everything is written, so a
// failure never leaves a partial file or loses the one that was there.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace files {

struct FileToWrite {
    std::string path;
    std::span<const std::uint8_t> bytes;
};

struct WriteFailure {
    std::size_t file = 0;  // the index of the file that failed
    std::string step;      // "create", "byte N" (writing failed there), "write" (flushing), "replace"
    int error = 0;         // errno
};

// Writes each file to a new temporary in its target's folder, flushed to the
// disk, and renames them over their targets only after all of them were
// written; on failure the temporaries are removed and every target is as it
// was. A target that is a symbolic link stays one: the file it leads to is
// replaced. A replaced file keeps its permissions; a new one gets those the
// umask leaves of rw-rw-rw-. An existing target that may not be written is
// refused, as is a folder.
std::optional<WriteFailure> WriteFilesAtomic(std::span<const FileToWrite> files);

// All of `bytes` to an open descriptor (standard output), which stays open;
// a failure's step is "byte N", where it stopped.
std::optional<WriteFailure> WriteToDescriptor(int fd, std::span<const std::uint8_t> bytes);

}  // namespace files
