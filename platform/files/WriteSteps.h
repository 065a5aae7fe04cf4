#pragma once
// The steps every write of this library shares: the table a signal handler
// undoes, temporaries beside their targets, flushing a folder, and reads and
// writes at an offset. Only the library's own readers and writers
// (BoundedRead, AtomicWrite, PatchFile, Journal) use these.

#include "platform/files/Descriptor.h"

#include <limits.h>
#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace files::steps {

// ---- What a signal must undo, kept where its handler can reach it.
//
// A handler may only make system calls, so each write in progress keeps its
// names in a fixed table: a temporary to remove, an old file kept aside to
// rename back, a new target to remove, or a file written in place with its
// old bytes to write back. The handler undoes them all and then lets the
// signal do what it did before (end the program, as a rule).

enum SlotState : int {
    kFree,
    kTaken,      // in use, nothing to undo
    kTemporary,  // `path` is a temporary: remove it
    kOldKept,    // `path` holds the old file: rename it back over `target`
    kNewTarget,  // `target` did not exist before: remove it
    kOldBytes,   // `fd` was written in place: its old bytes go back at `oldOffset`, then `path` (a journal) goes
};

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
    char target[PATH_MAX];
    int fd = -1;
    const std::uint8_t* old = nullptr;
    std::size_t oldSize = 0;
    std::uint64_t oldOffset = 0;
    bool truncate = true;  // the old bytes were the whole file: cut it to them
};

// Undoes what `slot` records; only system calls, so a handler may call it.
void Undo(Slot& slot);

// Our handler for SIGINT, SIGTERM, SIGHUP and SIGPIPE while any write is in
// progress, in any thread.
class SignalGuard {
public:
    SignalGuard();
    ~SignalGuard();
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;
};

// The four signals held back in this thread while a step and its record in
// the table change together, so a handler never sees one without the other.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    // The write is committed: the signals stay held for the rest of the
    // program, so one that arrives now cannot report the new content as
    // interrupted (a program about to exit asks for this).
    void KeepForGood() { keep_ = true; }

private:
    sigset_t previous_;
    bool keep_ = false;
};

// A slot of the table, or one of its own when the table is full or a name
// too long for it (a write then goes on, only without a handler's help).
class SlotHandle {
public:
    SlotHandle();
    ~SlotHandle();
    SlotHandle(const SlotHandle&) = delete;
    SlotHandle& operator=(const SlotHandle&) = delete;

    Slot& operator*() const { return *slot_; }
    Slot* operator->() const { return slot_; }
    // Records `state` with its names; a name too long for the table is kept
    // unrecorded (no such name can be opened anyway).
    void Set(int state, const std::string& path, const std::string& target);

private:
    Slot* slot_ = nullptr;
    std::unique_ptr<Slot> own_;
};

// ---- Names and folders.

// The folder part of `path` with its slash ("" for a name in the working folder).
std::string FolderOf(const std::string& path);

// A new name beside `target`, short and of one length (".pixoria-" and eight
// random letters) so that it fits wherever the target's name fits.
std::string TemporaryName(const std::string& target);

// Creates a temporary beside `target` (O_EXCL), recorded in `slot` before it
// exists so no moment leaves it unrecorded, and locked (flock) for as long
// as `lock` stays open, so no other run takes it for a leftover. Its maker
// (this process and when it started) goes on record in the user's state
// folder (RecordTemporary). Returns the descriptor, or -1 with errno.
int CreateTemporary(SlotHandle& slot, const std::string& target, std::string& temporary, std::unique_ptr<Descriptor>& lock);

// The record that proves the file at `path` a temporary of this process:
// the name it has and this process's id and start time, kept under the
// file's identity in a folder of this user's (in memory where there is one,
// else in the state folder). A name alone proves nothing.
void RecordTemporary(const std::string& path);
// The temporary at `path` took another name or is gone: its record goes
// (looked up by the identity it had, `device` and `inode`).
void ForgetTemporary(dev_t device, ino_t inode);
// The same for the file that now has the name `path` (a temporary renamed
// over its target).
void ForgetTemporaryAt(const std::string& path);

// Removes the temporaries that runs killed before they could clean up left
// in `folder`: a file goes only when its record proves it one of ours under
// this very name, the process that made it has ended, and no one holds it
// locked. Any other file, whatever its name, is never touched.
void RemoveLeftoverTemporaries(const std::string& folder);

// Flushes the folder that holds `path`, so that a rename or removal in it
// survives a power cut: 0, or errno (a file system that cannot flush a
// folder counts as done).
int SyncFolder(const std::string& path);

// ---- A hook for tests: with PIXORIA_TEST_PATCH_HOOK set to "PHASE:kill"
// or "PHASE:stop", a patch that reaches PHASE ends itself with SIGKILL, or
// stops with SIGSTOP until continued, so a test can take a run apart at each
// step without depending on how fast the machine is. The phases, in order:
// locked, journal-partial, journal-written, journal-flushed, range-partial,
// range-written, range-flushed, journal-removed.
void PatchPhase(const char* phase);

// ---- Writing.

// Writes everything, going on after a signal or a short write: 0, or errno
// with `total` the bytes that went.
int WriteAll(int fd, std::span<const std::uint8_t> bytes, std::size_t& total);

// The same at `offset` of a file (pwrite): 0, or errno with `total` the
// bytes that went.
int WriteAllAt(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes, std::size_t& total);

// Reads exactly `into.size()` bytes at `offset` (pread), going on after a
// signal or a short read: true, or false with `error` (0 when the file
// ends first).
bool ReadAllAt(int fd, std::uint64_t offset, std::span<std::uint8_t> into, int& error);

// The same for a FIFO or socket whose reader may be gone, as a failed write
// to report rather than a SIGPIPE.
int WriteAllQuietly(int fd, std::span<const std::uint8_t> bytes, std::size_t& total);

}  // namespace files::steps
