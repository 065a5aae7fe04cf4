#pragma once
// Which file a name stands for. Two names for one file (x.cbb and ./x.cbb, a
// hard link, a symbolic link) are the same file; their text says nothing.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace files {

// The name a write to `path` lands on: when the last part of `path` is a
// symbolic link, the link's target (relative targets taken from the link's
// folder), followed through further links. Other names come back as given,
// and so do the links of /proc that stand for open descriptors (/dev/fd/N);
// a loop of links fails with ELOOP in `error`.
std::optional<std::string> FollowLinks(const std::string& path, int* error = nullptr);

struct FileIdentity {
    dev_t device = 0;  // of the file, or of its folder while it does not exist
    ino_t inode = 0;
    std::string name;  // empty for an existing file; its name in the folder otherwise

    bool operator==(const FileIdentity&) const = default;
};

// The file that `path` stands for, links followed; a name that does not
// exist yet is known by its folder and its name there. nullopt when even the
// folder cannot be found.
std::optional<FileIdentity> IdentityOf(const std::string& path);
// Whether two names stand for one file: the one rule of "the same file" for
// the converter and the editor. Names whose folder cannot be found are never
// the same as anything.
bool SameFile(const std::string& a, const std::string& b);

// The file behind an open descriptor; nullopt for anything but a regular file.
std::optional<FileIdentity> IdentityOfDescriptor(int fd);

// How a file stood when it was last seen: its size and last change. It
// tells nothing of which file it is, only whether the file changed since
// (for a notice; whether bytes may be written is told from the bytes).
struct FileSeen {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;

    bool operator==(const FileSeen&) const = default;
};
// The file `info` describes, and the file open on `fd` as it stands now
// (all zero when it cannot be told).
FileSeen SeenOf(const struct stat& info);
FileSeen SeenOfDescriptor(int fd);

// Whether `folder` lies on /proc, whose links (/dev/fd/N) stand for open
// files rather than for names in a folder.
bool OnProcFileSystem(const std::string& folder);

}  // namespace files
