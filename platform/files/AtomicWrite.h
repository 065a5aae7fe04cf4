#pragma once
// Writes that replace their targets only once everything is written, all of
// them or none, so a failure never leaves a partial file, a half-new set of
// files or a temporary behind, and never loses the file that was there.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace files {

struct FileToWrite {
    std::string path;
    std::span<const std::uint8_t> bytes;
};

struct WriteFailure {
    std::size_t file = 0;  // the index of the file that failed
    std::string step;      // "create", "byte N" (writing failed there), "write" (flushing), "replace",
                           // "flush folder"
    int error = 0;         // errno
};

// What a write did besides replacing its targets.
struct WriteReport {
    // Regular files written in place because their folder takes no temporary
    // (a writable file in a folder the user may not write): indices.
    std::vector<std::size_t> writtenInPlace;
};

struct WriteOptions {
    WriteReport* report = nullptr;
    // Runs once every file is in place and before the old ones are let go
    // (the converter writes standard output here, which cannot be taken
    // back); a failure it returns puts every file back as it was.
    std::function<std::optional<WriteFailure>()> last;
    // A FIFO or socket whose reader is gone fails the write instead of
    // raising SIGPIPE, which would end a program that keeps its default
    // (the editor must outlive a failed save).
    bool brokenPipeFails = false;
    // SIGINT, SIGTERM, SIGHUP and SIGPIPE stay held in this thread once the
    // new files are in place, for a program that exits after the write: a
    // signal then no longer ends it as interrupted with the new content on
    // disk (the exit status tells the truth).
    bool holdSignalsAfterCommit = false;
};

// Writes each file as its target asks, all or none:
// - a regular file (or a new name) is written to a temporary beside it,
//   flushed to the disk, and renamed over it only after every file was
//   written; the old files are kept under their temporaries' names until all
//   new ones are in place, and put back when a later step fails;
// - a FIFO, a device or a socket, and a name for an open descriptor
//   (/dev/fd/N, /proc/self/fd/N), is opened and written in place, never
//   replaced or removed, after the files that can be put back are in place;
// - a writable regular file whose folder takes no temporary is written in
//   place once the content is ready (see WriteReport), and its old bytes
//   put back when a later step fails.
// Once every new name is given, its folder is flushed too, so that after a
// power cut the names hold the new files; temporaries that killed runs left
// in a target's folder are removed on the way (WriteSteps.h).
// A target that is a symbolic link stays one: the file it leads to is
// written. A replaced file keeps its permissions, and its owner and group as
// far as the user may give them; a new one gets the permissions the umask
// leaves of rw-rw-rw-. An existing target that may not be written is
// refused, as is a folder. Temporaries have short names of one length
// (".pixoria-" and eight letters), so any name the file system takes can be
// a target, and SIGINT, SIGTERM, SIGHUP and SIGPIPE during a write first
// remove them and put back the old files, then end the program as before.
std::optional<WriteFailure> WriteFilesAtomic(std::span<const FileToWrite> files, const WriteOptions& options = {});

// All of `bytes` to an open descriptor (standard output), which stays open;
// a failure's step is "byte N", where it stopped.
std::optional<WriteFailure> WriteToDescriptor(int fd, std::span<const std::uint8_t> bytes);

}  // namespace files
