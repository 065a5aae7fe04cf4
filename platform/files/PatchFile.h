#pragma once
// Patching a range of an existing file (tiles or colour words in a game
// image) without losing a byte: the whole read-patch-replace runs under an
// exclusive lock on the file, and a file that changed on disk since it was
// read is refused rather than written over.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace files {

// A file as it was when it was read: which file, its size and last change.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    long modifiedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file `path` stands for (links followed); nothing when it
// cannot be found or is not a regular file.
std::optional<FileStamp> StampOf(const std::string& path);

struct PatchRange {
    std::uint64_t offset = 0;
    std::size_t length = 0;
};

struct PatchFailure {
    enum class Kind {
        Open,        // the name cannot be opened for writing; `error` says why
        Folder,      // the name is a folder
        NotRegular,  // a FIFO, device or socket: only files are patched
        Busy,        // another patcher held the lock for the whole wait
        Changed,     // the file is not what was read (size, last change or identity)
        Read,        // the range could not be read; `error` says why (0: the file ends before it)
        Write,       // writing, flushing or replacing failed; `step` says which, `error` why
    };
    Kind kind = Kind::Open;
    int error = 0;
    std::string step;  // for Write: "create", "byte N", "write", "replace", "flush folder"
};

struct PatchReport {
    bool changed = false;          // false when the patch left every byte as it was: nothing written
    bool inPlace = false;          // written in place rather than replaced
    bool linked = false;           // in place because the file has more than one name
    bool folderLocked = false;     // in place because its folder takes no temporary
    FileStamp after;               // the file as the patch left it
};

struct PatchOptions {
    // The file as the caller read it earlier: a file that is no longer this
    // one is refused (Changed) before anything is read.
    std::optional<FileStamp> expected;
    // How long a second patcher waits for the lock before it is refused.
    std::chrono::milliseconds lockWait{5000};
    // As WriteOptions::holdSignalsAfterCommit: once the new bytes are in
    // place, a signal no longer reports the write as interrupted.
    bool holdSignalsAfterCommit = false;
    PatchReport* report = nullptr;
};

// Patches one range of the regular file `path` (links followed):
// 1. opens it for writing and takes an exclusive lock (flock), waiting at
//    most `lockWait` for another patcher;
// 2. gives its size to `plan`, which returns the range (or throws: nothing
//    is written), reads only that range and hands it to `patch`, which
//    changes the bytes in place (or throws);
// 3. writes the result: a file with one name is copied to a temporary beside
//    it with the range replaced, flushed, and renamed over it after a last
//    check that the file did not change meanwhile (size, last change, which
//    file the name stands for); the folder is then flushed. A file with more
//    than one name (hard links), or in a folder that takes no temporary, is
//    written in place over the range only, so every name sees the change.
// Bytes outside the range are never changed, memory is needed for the range
// alone, and SIGINT, SIGTERM, SIGHUP or SIGPIPE before the commit leave the
// file as it was. What a lock cannot stop: a program that ignores locks and
// writes after the last check.
std::optional<PatchFailure> PatchFile(const std::string& path, const std::function<PatchRange(std::uint64_t size)>& plan,
                                      const std::function<void(std::span<std::uint8_t> range)>& patch,
                                      const PatchOptions& options = {});

}  // namespace files
