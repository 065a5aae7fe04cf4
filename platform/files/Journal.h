#pragma once
// The journal of a patch in place, kept as database engines keep one for a
// page write: before a range of a file is written, its old bytes go to a
// journal that is flushed first, and the journal goes once the new bytes
// are flushed. A run killed at any point leaves either no journal (the range
// wholly old or wholly new) or one from which the next patch or read of the
// file tells which, and puts the old bytes back where the range is neither.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace files {

// A journal: which file (identity, and its size at the patch), where the
// written bytes lie, their old content, and checksums of the old and the new.
struct JournalRecord {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t fileSize = 0;
    std::uint64_t offset = 0;
    std::uint64_t oldSum = 0;
    std::uint64_t newSum = 0;
    std::vector<std::uint8_t> old;
};

// The checksum journals keep (64-bit FNV-1a).
std::uint64_t JournalChecksum(std::span<const std::uint8_t> bytes);

// The most bytes one patch writes, and so one journal holds.
constexpr std::size_t kJournalMaxRange = 16u << 20;

std::vector<std::uint8_t> EncodeJournal(const JournalRecord& record);

enum class JournalShape {
    Whole,       // a complete journal: `record` holds it
    Unfinished,  // begins as a journal but its writing never ended
    Foreign,     // not a journal of ours
};
JournalShape DecodeJournal(std::span<const std::uint8_t> bytes, JournalRecord& record);

// Where a journal of a file may be, both named by the file's identity, so
// that any name of the file in that folder finds it (renamed since, or a
// second link): beside it as ".pixoria-journal-DEVICE-INODE" (empty for a
// name of /proc such as /dev/fd/N, which stands for no folder), and in the
// state folder as journals/DEVICE-INODE.journal, for a file whose folder
// takes no new file. A file with more than one name keeps its journal in the
// state folder first, since its other names may lie in other folders.
struct JournalPlaces {
    std::string beside;
    std::string state;
    bool stateFirst = false;
};
// `target` with its links followed (FollowLinks); `links` its link count.
JournalPlaces JournalPlacesFor(const std::string& target, dev_t device, ino_t inode, nlink_t links);
// Whether anything is at either place (one lstat each).
bool AnyJournalAt(const JournalPlaces& places);

// What became of a journal found for a file.
struct JournalOutcome {
    enum class Kind {
        KeptNew,     // the range held the new bytes: kept, the journal removed
        PutBackOld,  // the range was written part way: the old bytes are back, the journal removed
        NotBegun,    // the range still held the old bytes: the journal removed
        Unfinished,  // the journal was never completed, so the file was not touched: removed
        ReadOld,     // the file may not be written here: reads see the old bytes from the journal, which stays
        Refused,     // not applied, and left where it is: `reason` says why
        Failed,      // putting the old bytes back failed (`error`): the journal stays for the next run
    };
    Kind kind = Kind::Refused;
    std::string journal;  // its name
    std::string reason;   // for Refused
    int error = 0;        // for Failed
};

// Old bytes a reader sees in place of the file's, where a journal says so.
struct JournalOverlay {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;
};

struct SettledJournals {
    std::vector<JournalOutcome> outcomes;  // one for each journal found, said to the user
    std::vector<JournalOverlay> overlays;  // for reads that could not repair
    bool besideTaken = false;              // a file that stays at the place beside
    bool stateTaken = false;               // a file that stays at the state folder's place
    bool failed = false;                   // an outcome is Failed: the file is not whole yet
};

// Settles the journals left for the regular file open on `fd`. `locked`:
// the caller holds the file's exclusive lock, so no patch is under way; with
// `writable` too, a journal is applied and removed. Without the lock (a
// patch is under way) or without write access, nothing changes and reads
// see the old bytes where the range holds other than the new ones. A
// journal is applied only when it is a regular file owned by this user or
// the file's owner, writable by no one else, and names this very file
// (identity and size); any other is refused, named, and never touched.
SettledJournals SettleJournals(int fd, bool locked, bool writable, const JournalPlaces& places);

// Writes `bytes` as a new journal at `path` (never over an existing name:
// EEXIST), writable by its owner alone and readable by whom `readers` (the
// file's read bits, 0044 at most) lets read the file, and flushes it and
// its folder. 0, or errno; a half-made journal is removed again.
int WriteJournalAt(const std::string& path, std::span<const std::uint8_t> bytes, unsigned readers);

// "game.bin: a patch that was killed part way was taken back from its
// journal .pixoria-journal-fd01-8a3c2: the old bytes are in place", for the
// converter's messages.
std::string DescribeJournalOutcome(const std::string& file, const JournalOutcome& outcome);

}  // namespace files
