#pragma once
// Reads bounded in size: never more of a file than its reader can use, and
// memory for the bytes that are there, not for the bound.

#include "platform/files/Descriptor.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/Journal.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace files {

enum class ReadFailure {
    None,
    Open,        // the name cannot be opened; `error` says why
    Folder,      // the name is a folder
    NotRegular,  // a FIFO, device or socket where only regular files are read
    TooLarge,    // more bytes than the bound
    Read,        // reading failed part way; `bytes` holds what came before
};

struct ReadResult {
    std::vector<std::uint8_t> bytes;
    ReadFailure failure = ReadFailure::None;
    int error = 0;           // errno of an Open or Read failure
    std::uint64_t size = 0;  // TooLarge: the size a regular file states; 0 for a stream

    bool ok() const { return failure == ReadFailure::None; }
};

// The first bytes of a regular file, at most `limit` of them. Anything else
// (missing, a folder, a FIFO, a device, a socket) fails at once: the name is
// opened without blocking and its type checked on the open descriptor. The
// cost is the same for a file of any size.
ReadResult ReadFilePrefix(const std::string& path, std::size_t limit);

// A regular file held open and read a part at a time, so that its reader
// needs memory only for the part in hand. Opened as ReadFilePrefix opens.
// A journal that a killed patch left for the file is settled first
// (SettleJournals): repaired when this user may write the file and no patch
// is under way; otherwise reads see the old bytes it holds.
class PartReader {
public:
    explicit PartReader(const std::string& path);
    PartReader(const PartReader&) = delete;
    PartReader& operator=(const PartReader&) = delete;

    bool ok() const { return failure_ == ReadFailure::None; }
    ReadFailure failure() const { return failure_; }
    int error() const { return error_; }
    // The size the file stated when it was opened.
    std::uint64_t size() const { return size_; }
    // Exactly `count` bytes from `offset`; false when the file now ends
    // before them or reading fails.
    bool ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) const;
    // The open descriptor, for reading on from the start; -1 when not ok.
    int descriptor() const;
    // The file's size and last change when it was opened.
    const FileSeen& seen() const { return seen_; }
    // What became of journals found for the file when it was opened, for
    // the user to read.
    const std::vector<JournalOutcome>& journalOutcomes() const { return journals_.outcomes; }

private:
    void SettleLeftJournals(const std::string& path);

    ReadFailure failure_ = ReadFailure::None;
    int error_ = 0;
    std::uint64_t size_ = 0;
    Descriptor fd_;  // after the fields opening sets
    SettledJournals journals_;
    FileSeen seen_;
};

// The whole content of a file, pipe or device when it holds at most `limit`
// bytes; more is TooLarge. A regular file whose size says so is refused
// unread; a stream is read to at most one byte past the bound.
ReadResult ReadWholeFile(const std::string& path, std::size_t limit);
// The same from an open descriptor (standard input), which stays open.
ReadResult ReadWholeDescriptor(int fd, std::size_t limit);

// Part of a stream that cannot seek (standard input): `skip` bytes read and
// dropped, then at most `count` kept; nothing past them is read. Fewer bytes
// when the stream ends first; `size` is then all that it held.
ReadResult ReadStreamPart(int fd, std::uint64_t skip, std::size_t count);

}  // namespace files
