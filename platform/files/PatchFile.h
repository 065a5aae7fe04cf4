#pragma once
// Patching a range of an existing file (tiles or colour words in a game
// image) in place, journalled: under an exclusive lock on the file, the old
// bytes of what changes go to a journal that is flushed first, then the new
// bytes are written over them and flushed, then the journal goes. Nothing
// outside the bytes that change is written, so the file's owner, mode, ACLs,
// extended attributes, hard links, open descriptors and other writers' bytes
// stay as they are.

#include "platform/files/FileIdentity.h"
#include "platform/files/Journal.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace files {

// How long a patch waits for another patcher's lock, in the editor and the
// converter alike.
constexpr std::chrono::milliseconds kLockWait{5000};

struct PatchRange {
    std::uint64_t offset = 0;
    std::size_t length = 0;
};

struct PatchFailure {
    enum class Kind {
        Open,        // the name cannot be opened for writing; `error` says why
        Folder,      // the name is a folder
        NotRegular,  // a FIFO, device or socket: only files are patched
        Busy,        // another program held the lock for the whole wait; `holder` says which, when known
        Cancelled,   // the caller gave up waiting for the lock
        Changed,     // the file no longer holds the range (it is shorter now)
        Read,        // the range could not be read; `error` says why
        Journal,     // no place took the journal (`error` of the last tried), or an earlier one could not be settled
        Write,       // writing or flushing failed (`step`, `error`); the old bytes are back
    };
    Kind kind = Kind::Open;
    int error = 0;
    std::string step;    // for Write: "byte N", "write"; for Journal: the journal's name
    std::string holder;  // for Busy: "process 1234 (pixoria-convert)", or ""
    std::string journalKept;  // for Write: the journal, when the old bytes could not be put back at once
};

struct PatchReport {
    bool changed = false;              // false when the patch left every byte as it was: nothing written
    std::uint64_t writtenOffset = 0;   // the bytes written: from the first that changed to the last
    std::size_t writtenBytes = 0;
    std::string journal;               // where the journal was kept
    bool journalInStateFolder = false; // the file's folder took no journal
    int journalLeft = 0;               // errno when the journal could not be removed after the commit
    std::vector<JournalOutcome> settled;  // journals of earlier runs found and settled first
    FileSeen before;                   // the file as the lock found it (its size among it)
    FileSeen after;                    // and as the patch left it
};

struct PatchOptions {
    std::chrono::milliseconds lockWait = kLockWait;
    // Called about every 20 ms while the lock is held by another program;
    // false gives up (Cancelled). For a window that shows the wait.
    std::function<bool()> waiting;
    // As WriteOptions::holdSignalsAfterCommit: once the new bytes are in
    // place, a signal no longer reports the write as interrupted.
    bool holdSignalsAfterCommit = false;
    PatchReport* report = nullptr;
};

// Patches one range of the regular file `path` (links followed, /dev/fd/N
// too):
// 1. opens it for writing and takes an exclusive lock (flock), waiting at
//    most `lockWait` for another patcher; a name replaced meanwhile is
//    opened again;
// 2. settles any journal an earlier, killed patch of this file left
//    (SettleJournals), so the range is whole before it is read;
// 3. gives the file's size to `plan`, which returns the range (or throws:
//    nothing is written), reads the range and hands it to `patch`, which
//    changes the bytes in place (or throws);
// 4. writes the bytes from the first that changed to the last: their old
//    content to a journal beside the file (or in the state folder when the
//    folder takes no new file), flushed with its folder; then the new bytes
//    over them, flushed; then the journal is removed. The commit is the
//    flush of the new bytes.
// Memory is needed for the range alone, and SIGINT, SIGTERM, SIGHUP or
// SIGPIPE before the commit put the old bytes back. What a lock cannot
// stop: a program that ignores it and writes inside the range meanwhile.
std::optional<PatchFailure> PatchFile(const std::string& path, const std::function<PatchRange(std::uint64_t size)>& plan,
                                      const std::function<void(std::span<std::uint8_t> range)>& patch,
                                      const PatchOptions& options = {});

}  // namespace files
