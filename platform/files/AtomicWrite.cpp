#include "platform/files/AtomicWrite.h"

#include "platform/files/BoundedRead.h"
#include "platform/files/Descriptor.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/WriteSteps.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>

namespace files {

namespace {

using namespace steps;

// ---- Targets.

enum class Way {
    Replace,         // a regular file or a new name: a temporary renamed over it
    InPlace,         // a FIFO, device or socket: opened and written, never replaced
    InPlaceRegular,  // a regular file written in place, its old bytes kept to put back
};

struct Output {
    Way way = Way::Replace;
    std::string target;  // links followed
    bool exists = false;
    struct stat info {};
    bool noticed = false;  // in place because its folder takes no temporary
    std::string temporary;
    std::string kept;  // Replace: where the old file waits until the write is done
    std::unique_ptr<Descriptor> out;
    std::unique_ptr<Descriptor> lock;  // keeps the temporary locked until the write is done
    std::vector<std::uint8_t> old;  // InPlaceRegular: the bytes to put back
    bool oldKnown = false;
    SlotHandle slot;
};

// "/dev/fd/N", "/proc/self/fd/N" and the like name an open descriptor of
// this process: N, or -1.
int DescriptorNamed(const std::string& path)
{
    const std::string pid = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                      std::string("/proc/thread-self/fd/"), pid}) {
        if (!path.starts_with(prefix) || path.size() == prefix.size()) continue;
        int fd = -1;
        const char* first = path.data() + prefix.size();
        const char* last = path.data() + path.size();
        const auto [end, error] = std::from_chars(first, last, fd);
        if (error == std::errc() && end == last) return fd;
    }
    return -1;
}

// Files larger than this are written in place without their old bytes kept.
constexpr std::size_t kOldBytesLimit = 64u << 20;

std::optional<WriteFailure> Prepare(const FileToWrite& file, std::size_t index, Output& output)
{
    const auto failure = [index](std::string step, int error) {
        return std::optional<WriteFailure>(WriteFailure{index, std::move(step), error});
    };
    if (file.path.empty()) return failure("create", ENOENT);
    int error = 0;
    const std::optional<std::string> target = FollowLinks(file.path, &error);
    if (!target) return failure("create", error);
    output.target = *target;
    output.exists = ::stat(target->c_str(), &output.info) == 0;
    if (output.exists && S_ISDIR(output.info.st_mode)) return failure("create", EISDIR);

    // A name for an open descriptor: written there, whatever it is.
    if (const int named = DescriptorNamed(output.target); named >= 0) {
        struct stat info {};
        if (::fstat(named, &info) != 0) return failure("create", errno);
        if (S_ISDIR(info.st_mode)) return failure("create", EISDIR);
        output.info = info;
        output.exists = true;
        if (!S_ISREG(info.st_mode)) {
            output.way = Way::InPlace;
            output.out = std::make_unique<Descriptor>(::fcntl(named, F_DUPFD_CLOEXEC, 0));
            if (output.out->get() < 0) return failure("create", errno);
            return std::nullopt;
        }
        output.way = Way::InPlaceRegular;
    } else if (output.exists && !S_ISREG(output.info.st_mode)) {
        output.way = Way::InPlace;
        // Opening a FIFO waits for its reader, as any writer of one does.
        output.out = std::make_unique<Descriptor>(::open(target->c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
        if (output.out->get() < 0) return failure("create", errno);
        return std::nullopt;
    }
    if (output.exists && ::access(target->c_str(), W_OK) != 0) return failure("create", errno);

    if (output.way == Way::Replace) {
        RemoveLeftoverTemporaries(FolderOf(output.target));
        Descriptor out(CreateTemporary(output.slot, output.target, output.temporary, output.lock));
        if (out.get() < 0) {
            error = errno;
            if (!output.exists || (error != EACCES && error != EPERM)) return failure("create", error);
            // The folder takes no new name, the file takes new bytes.
            output.way = Way::InPlaceRegular;
            output.noticed = true;
        } else {
            if (output.exists) {
                // The owner and group stay the file's as far as this user may
                // give them (root always); chown drops set-id bits, so the
                // mode follows it.
                if (output.info.st_uid != ::geteuid() || output.info.st_gid != ::getegid())
                    (void)::fchown(out.get(), ::geteuid() == 0 ? output.info.st_uid : static_cast<uid_t>(-1),
                                   output.info.st_gid);
                if (::fchmod(out.get(), output.info.st_mode & 07777) != 0) return failure("create", errno);
            }
            std::size_t written = 0;
            if (const int failed = WriteAll(out.get(), file.bytes, written))
                return failure("byte " + std::to_string(written), failed);
            if (::fsync(out.get()) != 0 || !out.close()) return failure("write", errno);
            return std::nullopt;
        }
    }

    // In place: opened now, so that a refusal changes nothing, and written
    // once the files that can be put back are in place. The old bytes are
    // read first, to be written back if a later step fails.
    output.out = std::make_unique<Descriptor>(::open(target->c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (output.out->get() < 0)
        output.out = std::make_unique<Descriptor>(::open(target->c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (output.out->get() < 0) return failure("create", errno);
    struct stat info {};
    if (::fstat(output.out->get(), &info) == 0 && static_cast<std::uint64_t>(info.st_size) <= kOldBytesLimit) {
        ReadResult old = ReadWholeDescriptor(output.out->get(), kOldBytesLimit);
        if (old.ok()) {
            output.old = std::move(old.bytes);
            output.oldKnown = true;
        }
    }
    // Room for the new bytes now, where the file system can promise it.
    if (file.bytes.size() > output.old.size()) {
        const int failed = ::fallocate(output.out->get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(file.bytes.size()));
        if (failed != 0 && (errno == ENOSPC || errno == EDQUOT)) return failure("write", errno);
    }
    return std::nullopt;
}

// Keeps a copy of the target under a new name, for file systems that can
// neither exchange two names nor link: false when that fails too.
bool CopyAside(Output& output)
{
    output.kept = TemporaryName(output.target);
    ReadResult old = ReadWholeFile(output.target, kOldBytesLimit);
    if (!old.ok()) return false;
    Descriptor copy(::open(output.kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600));
    if (copy.get() < 0) return false;
    std::size_t written = 0;
    if (WriteAll(copy.get(), old.bytes, written) != 0 || ::fchmod(copy.get(), output.info.st_mode & 07777) != 0 ||
        ::fsync(copy.get()) != 0 || !copy.close()) {
        ::unlink(output.kept.c_str());
        return false;
    }
    return true;
}

// The new file takes the target's name; the old one is kept under another
// name until the whole write is done.
int Replace(Output& output)
{
    const SignalsHeld held;
    if (!output.exists) {
        int result = ::renameat2(AT_FDCWD, output.temporary.c_str(), AT_FDCWD, output.target.c_str(), RENAME_NOREPLACE);
        if (result != 0 && errno == EINVAL) result = ::rename(output.temporary.c_str(), output.target.c_str());
        if (result != 0) return errno;
        output.slot.Set(kNewTarget, {}, output.target);
        ForgetTemporaryAt(output.target);
        return 0;
    }
    // At once where the file system can: the temporary's name then holds the old file.
    if (::renameat2(AT_FDCWD, output.temporary.c_str(), AT_FDCWD, output.target.c_str(), RENAME_EXCHANGE) == 0) {
        output.kept = output.temporary;
        output.slot.Set(kOldKept, output.kept, output.target);
        ForgetTemporaryAt(output.target);
        RecordTemporary(output.kept);
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    output.kept = TemporaryName(output.target);
    if (::link(output.target.c_str(), output.kept.c_str()) != 0 && !CopyAside(output)) return errno ? errno : EIO;
    RecordTemporary(output.kept);
    if (::rename(output.temporary.c_str(), output.target.c_str()) != 0) {
        const int error = errno;
        ::unlink(output.kept.c_str());
        return error;
    }
    output.slot.Set(kOldKept, output.kept, output.target);
    ForgetTemporaryAt(output.target);
    return 0;
}

std::optional<WriteFailure> WriteInPlace(const FileToWrite& file, std::size_t index, Output& output, bool brokenPipeFails)
{
    std::size_t written = 0;
    const int fd = output.out->get();
    if (output.way == Way::InPlace) {
        if (const int failed = brokenPipeFails ? WriteAllQuietly(fd, file.bytes, written) : WriteAll(fd, file.bytes, written))
            return WriteFailure{index, "byte " + std::to_string(written), failed};
        return std::nullopt;
    }
    if (output.oldKnown) {
        const SignalsHeld held;
        output.slot->fd = fd;
        output.slot->old = output.old.data();
        output.slot->oldSize = output.old.size();
        output.slot->oldOffset = 0;
        output.slot->truncate = true;
        output.slot.Set(kOldBytes, {}, {});
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) return WriteFailure{index, "write", errno};
    if (const int failed = WriteAll(fd, file.bytes, written))
        return WriteFailure{index, "byte " + std::to_string(written), failed};
    if (::ftruncate(fd, static_cast<off_t>(file.bytes.size())) != 0 || ::fsync(fd) != 0)
        return WriteFailure{index, "write", errno};
    return std::nullopt;
}

// Every step taken is taken back, the last first.
void PutBack(std::vector<std::unique_ptr<Output>>& outputs)
{
    const SignalsHeld held;
    for (auto output = outputs.rbegin(); output != outputs.rend(); ++output) {
        Undo(*(*output)->slot);
        (*output)->slot.Set(kTaken, {}, {});
        if ((*output)->way == Way::InPlaceRegular && (*output)->oldKnown) (void)::fsync((*output)->out->get());
    }
}

// The write is done: the old files kept aside go.
void LetGo(std::vector<std::unique_ptr<Output>>& outputs)
{
    for (auto& output : outputs) {
        if (output->slot->state == kOldKept) {
            struct stat kept {};
            if (::lstat(output->kept.c_str(), &kept) == 0 && ::unlink(output->kept.c_str()) == 0)
                ForgetTemporary(kept.st_dev, kept.st_ino);
        }
        output->slot.Set(kTaken, {}, {});
    }
}

// Flushes the folders where names were given or taken back, each once, so
// that what the write did (or undid) survives a power cut: the first
// failure's index and errno, or nothing.
std::optional<WriteFailure> SyncFolders(const std::vector<std::unique_ptr<Output>>& outputs)
{
    std::vector<std::string> done;
    std::optional<WriteFailure> failure;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i]->way != Way::Replace || outputs[i]->temporary.empty()) continue;
        const std::string folder = FolderOf(outputs[i]->target);
        if (std::find(done.begin(), done.end(), folder) != done.end()) continue;
        done.push_back(folder);
        if (const int error = SyncFolder(outputs[i]->target); error && !failure)
            failure = WriteFailure{i, "flush folder", error};
    }
    return failure;
}

}  // namespace

std::optional<WriteFailure> WriteFilesAtomic(std::span<const FileToWrite> files, const WriteOptions& options)
{
    const SignalGuard guard;
    std::vector<std::unique_ptr<Output>> outputs;
    std::optional<WriteFailure> failure;
    for (std::size_t i = 0; i < files.size() && !failure; ++i) {
        outputs.push_back(std::make_unique<Output>());
        failure = Prepare(files[i], i, *outputs.back());
    }
    // Renames first (each can be taken back), then what is written in place,
    // then the caller's last step.
    for (std::size_t i = 0; i < files.size() && !failure; ++i) {
        if (outputs[i]->way != Way::Replace) continue;
        if (const int error = Replace(*outputs[i])) failure = WriteFailure{i, "replace", error};
    }
    for (std::size_t i = 0; i < files.size() && !failure; ++i) {
        if (outputs[i]->way != Way::Replace) failure = WriteInPlace(files[i], i, *outputs[i], options.brokenPipeFails);
    }
    if (!failure && options.last) failure = options.last();
    // The new names reach the disk before the write counts as done.
    if (!failure) failure = SyncFolders(outputs);
    if (failure) {
        PutBack(outputs);
        (void)SyncFolders(outputs);
        return failure;
    }
    // The commit: a signal from here on finds the new files in place.
    SignalsHeld held;
    if (options.holdSignalsAfterCommit) held.KeepForGood();
    LetGo(outputs);
    (void)SyncFolders(outputs);
    if (options.report) {
        for (std::size_t i = 0; i < outputs.size(); ++i)
            if (outputs[i]->noticed) options.report->writtenInPlace.push_back(i);
    }
    return std::nullopt;
}

std::optional<WriteFailure> WriteToDescriptor(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t written = 0;
    if (const int failed = WriteAll(fd, bytes, written)) return WriteFailure{0, "byte " + std::to_string(written), failed};
    return std::nullopt;
}

}  // namespace files
