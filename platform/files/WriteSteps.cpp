#include "platform/files/WriteSteps.h"

#include "platform/files/StateFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

namespace files::steps {

namespace {

constexpr std::size_t kSlots = 64;
Slot slots[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
struct sigaction previousActions[std::size(kSignals)];
std::mutex installMutex;
int writesInProgress = 0;

void WriteBack(int fd, const std::uint8_t* bytes, std::size_t size, std::uint64_t offset, bool truncate)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        done += static_cast<std::size_t>(put);
    }
    if (truncate) (void)::ftruncate(fd, static_cast<off_t>(offset + size));
}

void OnSignal(int signal)
{
    const int savedErrno = errno;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (kSignals[i] != signal) continue;
        const struct sigaction& previous = previousActions[i];
        if (previous.sa_handler == SIG_IGN) break;
        if (previous.sa_handler == SIG_DFL) {
            // The signal ends the program: nothing of the write may outlive it.
            for (Slot& slot : slots) Undo(slot);
        }
        // The program's own disposition takes over, and the signal, pending
        // until this handler returns, reaches it.
        ::sigaction(signal, &previous, nullptr);
        ::raise(signal);
        break;
    }
    errno = savedErrno;
}

constexpr std::string_view kTemporaryPrefix = ".pixoria-";
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kTemporaryLetters = 8;
constexpr std::string_view kRecordMagic = "pixoria temporary 1";

bool OfTemporaryShape(std::string_view name)
{
    if (!name.starts_with(kTemporaryPrefix) || name.size() != kTemporaryPrefix.size() + kTemporaryLetters) return false;
    return name.substr(kTemporaryPrefix.size()).find_first_not_of(kLetters) == std::string_view::npos;
}

std::string ReadSmallFile(const char* path)
{
    const Descriptor file(::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) return {};
    char buffer[4096 + 256];
    std::size_t total = 0;
    while (total < sizeof buffer) {
        const ssize_t got = ::read(file.get(), buffer + total, sizeof buffer - total);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
    }
    return std::string(buffer, total);
}

// When process `pid` started, in clock ticks since boot ("" when it is gone).
std::string StartOf(pid_t pid)
{
    const std::string stat = ReadSmallFile(("/proc/" + std::to_string(pid) + "/stat").c_str());
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos) return {};
    // Field 22; the text after the name starts with field 3.
    std::size_t at = name + 2;
    for (int field = 3; field < 22 && at != std::string::npos; ++field) at = stat.find(' ', at) + 1;
    if (at == 0 || at >= stat.size()) return {};
    return stat.substr(at, stat.find(' ', at) - at);
}

std::string BootId()
{
    std::string id = ReadSmallFile("/proc/sys/kernel/random/boot_id");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
}

// This process as a temporary's record names it: "PID START BOOT".
std::string ThisMaker()
{
    static const std::string maker = [] {
        const pid_t pid = ::getpid();
        return std::to_string(pid) + " " + StartOf(pid) + " " + BootId();
    }();
    return maker;
}

// Whether the process a record names ("PID START BOOT") still runs.
bool MakerRuns(const std::string& maker)
{
    long pid = 0;
    char start[32] = {};
    char boot[64] = {};
    if (std::sscanf(maker.c_str(), "%ld %31s %63s", &pid, start, boot) != 3 || pid <= 0) return true;
    if (BootId() != boot) return false;
    return StartOf(static_cast<pid_t>(pid)) == start;
}

// A folder of this user's alone, made if need be: owned by the user, a real
// folder (no link), open to no one else.
bool OwnFolder(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

// Where the records of temporaries are kept, worked out once: in memory
// where it can be (the session's runtime folder, else a folder of this
// user's in /dev/shm), since a record only has to outlive its process, not
// the machine, and costs the disk nothing there; else in the state folder.
// "" when none can be made (temporaries then go unrecorded: a leftover of
// a killed run stays).
const std::string& RecordFolder()
{
    static const std::string folder = [] {
        std::vector<std::string> tried;
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
            tried.push_back(std::string(runtime) + "/pixoria");
        tried.push_back("/dev/shm/pixoria-" + std::to_string(::geteuid()));
        for (const std::string& base : tried)
            if (OwnFolder(base) && OwnFolder(base + "/temporaries")) return base + "/temporaries";
        const std::string state = StateFolder() + "/temporaries";
        return MakeFolders(state, 0700) == 0 ? state : std::string();
    }();
    return folder;
}

std::string RecordPath(dev_t device, ino_t inode)
{
    char key[64];
    std::snprintf(key, sizeof key, "/%llx-%llx", static_cast<unsigned long long>(device),
                  static_cast<unsigned long long>(inode));
    return RecordFolder() + key;
}

// The maker ("PID START BOOT") a record text names, when it is a record of
// the file `name` ("" otherwise): magic, maker and name, one line each.
std::string MakerIn(const std::string& record, const std::string& name)
{
    const std::size_t first = record.find('\n');
    const std::size_t second = first == std::string::npos ? first : record.find('\n', first + 1);
    if (second == std::string::npos || record.compare(0, first, kRecordMagic) != 0) return {};
    const std::string recordedName = record.substr(second + 1, record.find('\n', second + 1) - second - 1);
    if (recordedName != name) return {};
    return record.substr(first + 1, second - first - 1);
}

// The maker of the file `name` with identity `info`, when a record proves
// it one of our temporaries under that name ("" when nothing does).
std::string RecordedMaker(const std::string& name, const struct stat& info)
{
    if (RecordFolder().empty()) return {};
    return MakerIn(ReadSmallFile(RecordPath(info.st_dev, info.st_ino).c_str()), name);
}

}  // namespace

void Undo(Slot& slot)
{
    switch (slot.state.load()) {
    case kTemporary: ::unlink(slot.path); break;
    case kOldKept: ::rename(slot.path, slot.target); break;
    case kNewTarget: ::unlink(slot.target); break;
    case kOldBytes:
        WriteBack(slot.fd, slot.old, slot.oldSize, slot.oldOffset, slot.truncate);
        // A patch's journal goes once the old bytes are back on the disk.
        if (slot.path[0] != '\0' && ::fsync(slot.fd) == 0) ::unlink(slot.path);
        break;
    default: break;
    }
}

SignalGuard::SignalGuard()
{
    const std::lock_guard lock(installMutex);
    if (writesInProgress++ > 0) return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &previousActions[i]);
}

SignalGuard::~SignalGuard()
{
    const std::lock_guard lock(installMutex);
    if (--writesInProgress > 0) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        // A disposition the program set meanwhile stays.
        struct sigaction current {};
        ::sigaction(kSignals[i], nullptr, &current);
        if (current.sa_handler == OnSignal) ::sigaction(kSignals[i], &previousActions[i], nullptr);
    }
}

SignalsHeld::SignalsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kSignals) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld()
{
    if (!keep_) ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

SlotHandle::SlotHandle()
{
    for (Slot& slot : slots) {
        int expected = kFree;
        if (slot.state.compare_exchange_strong(expected, kTaken)) {
            slot_ = &slot;
            return;
        }
    }
    own_ = std::make_unique<Slot>();
    own_->state = kTaken;
    slot_ = own_.get();
}

SlotHandle::~SlotHandle()
{
    slot_->state = kFree;
}

void SlotHandle::Set(int state, const std::string& path, const std::string& target)
{
    slot_->state = kTaken;
    if (path.size() >= PATH_MAX || target.size() >= PATH_MAX) return;
    std::memcpy(slot_->path, path.c_str(), path.size() + 1);
    std::memcpy(slot_->target, target.c_str(), target.size() + 1);
    slot_->state = state;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

std::string TemporaryName(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        random = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 32);
    }
    random += counter.fetch_add(1) * 0x9E3779B97F4A7C15ull;
    std::string name = FolderOf(target) + std::string(kTemporaryPrefix);
    for (int i = 0; i < kTemporaryLetters; ++i) {
        name += kLetters[random % 36];
        random /= 36;
    }
    return name;
}

int CreateTemporary(SlotHandle& slot, const std::string& target, std::string& temporary, std::unique_ptr<Descriptor>& lock)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryName(target);
        slot.Set(kTemporary, temporary, target);
        const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            // A second descriptor holds the lock after the first is closed.
            lock = std::make_unique<Descriptor>(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
            if (lock->get() >= 0) (void)::flock(lock->get(), LOCK_EX | LOCK_NB);
            RecordTemporary(temporary);
            return fd;
        }
        const int error = errno;
        slot.Set(kTaken, {}, {});
        temporary.clear();
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

void RecordTemporary(const std::string& path)
{
    struct stat info {};
    const std::string& folder = RecordFolder();
    if (folder.empty() || ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    const std::string name = path.substr(FolderOf(path).size());
    const std::string text = std::string(kRecordMagic) + "\n" + ThisMaker() + "\n" + name + "\n";
    // The record's place is the file's identity, so a record left by a
    // killed run for an inode since used again is simply replaced.
    const Descriptor out(::open(RecordPath(info.st_dev, info.st_ino).c_str(),
                                O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
    if (out.get() < 0) return;
    std::size_t written = 0;
    (void)WriteAll(out.get(), std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), written);
}

void ForgetTemporary(dev_t device, ino_t inode)
{
    if (!RecordFolder().empty()) (void)::unlink(RecordPath(device, inode).c_str());
}

void ForgetTemporaryAt(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) ForgetTemporary(info.st_dev, info.st_ino);
}

void RemoveLeftoverTemporaries(const std::string& folder)
{
    const std::string where = folder.empty() ? std::string(".") : folder;
    const Descriptor dir(::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return;
    const int listed = ::fcntl(dir.get(), F_DUPFD_CLOEXEC, 0);
    if (listed < 0) return;
    DIR* entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (!OfTemporaryShape(entry->d_name)) continue;
        const Descriptor file(::openat(dir.get(), entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
        struct stat info {};
        // Only this user's own files; a writer of another process namespace
        // holds its temporary locked.
        if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        // Only a file our record proves a temporary of a run that has ended.
        const std::string maker = RecordedMaker(entry->d_name, info);
        if (maker.empty() || MakerRuns(maker) || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
        struct stat named {};
        if (::fstatat(dir.get(), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != info.st_ino ||
            named.st_dev != info.st_dev)
            continue;
        if (::unlinkat(dir.get(), entry->d_name, 0) == 0) ForgetTemporary(info.st_dev, info.st_ino);
    }
    ::closedir(entries);
}

void PatchPhase(const char* phase)
{
    const char* value = std::getenv("PIXORIA_TEST_PATCH_HOOK");
    if (!value || !*value) return;
    const std::string hook = value;
    const std::size_t colon = hook.rfind(':');
    if (colon == std::string::npos || hook.compare(0, colon, phase) != 0) return;
    const std::string action = hook.substr(colon + 1);
    if (action == "kill") ::raise(SIGKILL);
    if (action == "stop") ::raise(SIGSTOP);
}

int SyncFolder(const std::string& path)
{
    const std::string folder = FolderOf(path);
    const Descriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return errno == EACCES ? 0 : errno;  // a folder we may not open: nothing more to do
    if (::fsync(dir.get()) == 0) return 0;
    return errno == EINVAL || errno == EROFS || errno == ENOTSUP ? 0 : errno;
}

int WriteAll(int fd, std::span<const std::uint8_t> bytes, std::size_t& total)
{
    total = 0;
    while (total < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + total, bytes.size() - total);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        total += static_cast<std::size_t>(put);
    }
    return 0;
}

int WriteAllAt(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes, std::size_t& total)
{
    total = 0;
    while (total < bytes.size()) {
        const ssize_t put = ::pwrite(fd, bytes.data() + total, bytes.size() - total, static_cast<off_t>(offset + total));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return put < 0 ? errno : EIO;
        total += static_cast<std::size_t>(put);
    }
    return 0;
}

bool ReadAllAt(int fd, std::uint64_t offset, std::span<std::uint8_t> into, int& error)
{
    std::size_t total = 0;
    while (total < into.size()) {
        const ssize_t got = ::pread(fd, into.data() + total, into.size() - total, static_cast<off_t>(offset + total));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            return false;
        }
        total += static_cast<std::size_t>(got);
    }
    return true;
}

int WriteAllQuietly(int fd, std::span<const std::uint8_t> bytes, std::size_t& total)
{
    sigset_t pipe, previous, pending;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    sigemptyset(&pending);
    ::sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE);
    const int error = WriteAll(fd, bytes, total);
    if (error == EPIPE && !alreadyPending) {
        const timespec now{};
        ::sigtimedwait(&pipe, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return error;
}

}  // namespace files::steps
