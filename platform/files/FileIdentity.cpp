#include "platform/files/FileIdentity.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace files {

namespace {

// Enough for any chain of links a user makes; the kernel allows 40.
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameIn(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<std::string> FollowLinks(const std::string& path, int* error)
{
    std::string current = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        // The links of /proc (/dev/fd/N, /proc/self/fd/N) lead to open files
        // that may have no name at all ("pipe:[1234]"): they are the name.
        if (OnProcFileSystem(FolderOf(current))) return current;
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            if (error) *error = length < 0 ? errno : ENAMETOOLONG;
            return std::nullopt;
        }
        std::string next(target.data(), static_cast<std::size_t>(length));
        if (next.empty() || next.front() != '/') next = FolderOf(current) + "/" + next;
        current = std::move(next);
    }
    if (error) *error = ELOOP;
    return std::nullopt;
}

std::optional<FileIdentity> IdentityOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return FileIdentity{info.st_dev, info.st_ino, {}};
    // Not there yet: the name it will have in its folder. Links are followed
    // first, so a dangling link and its target's name are one file too.
    const std::optional<std::string> target = FollowLinks(path);
    if (!target) return std::nullopt;
    const std::string name = NameIn(*target);
    if (name.empty() || name == "." || name == ".." || ::stat(FolderOf(*target).c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, name};
}

std::optional<FileIdentity> IdentityOfDescriptor(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, {}};
}

FileSeen SeenOf(const struct stat& info)
{
    return FileSeen{static_cast<std::uint64_t>(info.st_size),
                    static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

FileSeen SeenOfDescriptor(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) return {};
    return SeenOf(info);
}

bool OnProcFileSystem(const std::string& folder)
{
    struct statfs info {};
    return ::statfs(folder.c_str(), &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

bool SameFile(const std::string& a, const std::string& b)
{
    const std::optional<FileIdentity> first = IdentityOf(a);
    return first && first == IdentityOf(b);
}

}  // namespace files
