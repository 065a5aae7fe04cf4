/*
 * Keeps the old bytes of a file range in a checksummed journal, so that a patch killed part way
 * can be taken back later. EncodeJournal builds the bytes and WriteJournalAt makes them durable.
 * On a later open, JournalPlacesFor names the two places a journal may lie, and SettleJournals
 * passes each to SettleOne, which decodes the journal, matches it to the open file and judges by
 * checksums how far the patch came. With the lock and write access the file is repaired and the
 * journal removed; otherwise the old bytes become overlays that readers lay over what they read.
 */
#include "platform/files/Journal.h"

#include "platform/files/BoundedRead.h"
#include "platform/files/Descriptor.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/StateFolder.h"
#include "platform/files/WriteSteps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace files {

namespace {

// magic, device, inode, file size, offset, length, old sum, new sum; then
// the old bytes and a checksum of everything before it.
constexpr char kMagic[8] = {'P', 'X', 'J', 'O', 'U', 'R', 'N', '1'};
// The magic and seven 64-bit fields make 64 bytes, so with the trailer a journal of an empty range
// takes 72.
constexpr std::size_t kHeaderBytes = 8 + 7 * 8;
constexpr std::size_t kTrailerBytes = 8;
constexpr const char* kBesidePrefix = ".pixoria-journal-";

void Put64(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    // Lowest byte first whatever the machine's own order: 0x0102 is stored as 02 01 and six zeros.
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t Get64(const std::uint8_t* at)
{
    std::uint64_t value = 0;
    // Starts at the last stored byte, the highest, to undo Put64.
    for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

JournalOutcome Refused(const std::string& journal, std::string reason)
{
    JournalOutcome outcome;
    outcome.kind = JournalOutcome::Kind::Refused;
    outcome.journal = journal;
    outcome.reason = std::move(reason);
    return outcome;
}

JournalOutcome Outcome(JournalOutcome::Kind kind, const std::string& journal, int error = 0)
{
    JournalOutcome outcome;
    outcome.kind = kind;
    outcome.journal = journal;
    outcome.error = error;
    return outcome;
}

// Settles one journal place; nothing when no file is there. `taken` tells
// whether a file stays at the place afterwards.
std::optional<JournalOutcome> SettleOne(int fd, const struct stat& file, bool locked, bool writable,
                                        const std::string& journal, SettledJournals& settled, bool& taken)
{
    // The place beside the file is empty when its folder lies on /proc.
    if (journal.empty()) return std::nullopt;
    struct stat named {};
    if (::lstat(journal.c_str(), &named) != 0) return std::nullopt;
    // Set before any check, so a refused or failed journal still counts as occupying its place;
    // only a successful removal clears it.
    taken = true;
    if (S_ISLNK(named.st_mode)) return Refused(journal, "a symbolic link, not a journal");
    if (!S_ISREG(named.st_mode)) return Refused(journal, "not a regular file, so not a journal");
    // The name may have been replaced since lstat: O_NOFOLLOW refuses a link, O_NONBLOCK keeps a
    // FIFO from hanging the open, and the fstat below checks the type again.
    const Descriptor in(::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (in.get() < 0 || ::fstat(in.get(), &info) != 0) return Refused(journal, std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return Refused(journal, "not a regular file, so not a journal");
    // The journal's bytes may end up in the file, so whoever owns the journal matters: it must be
    // the effective user or the owner of the file itself.
    if (info.st_uid != ::geteuid() && info.st_uid != file.st_uid)
        return Refused(journal, "owned by neither you nor the file's owner");
    // Write permission for group or others is enough to refuse: 0644 passes, 0664 does not.
    if ((info.st_mode & 022) != 0) return Refused(journal, "others may write it");
    const ReadResult read = ReadWholeDescriptor(in.get(), kHeaderBytes + kJournalMaxRange + kTrailerBytes);
    if (!read.ok()) return Refused(journal, "too large or unreadable for a journal");
    JournalRecord record;
    const bool repair = locked && writable;
    switch (DecodeJournal(read.bytes, record)) {
    case JournalShape::Foreign: return Refused(journal, "not a Pixoria journal");
    case JournalShape::Unfinished:
        // Its writing never ended, and the range is written only after the
        // journal is whole and flushed: the file was not touched.
        if (!repair) return std::nullopt;
        // Without the lock this could be a journal still being written, so only a repairing run
        // gets as far as removing it.
        if (::unlink(journal.c_str()) != 0) return Outcome(JournalOutcome::Kind::Failed, journal, errno);
        taken = false;
        return Outcome(JournalOutcome::Kind::Unfinished, journal);
    case JournalShape::Whole: break;
    }
    // The identity stored inside must match as well as the place where the journal was found.
    if (record.device != static_cast<std::uint64_t>(file.st_dev) || record.inode != static_cast<std::uint64_t>(file.st_ino))
        return Refused(journal, "it is the journal of another file");
    if (record.fileSize != static_cast<std::uint64_t>(file.st_size))
        return Refused(journal, "it was written when the file held " + std::to_string(record.fileSize) +
                                    " bytes; it now holds " + std::to_string(file.st_size));
    std::vector<std::uint8_t> now(record.old.size());
    // EIO stands in when the failed read gives no code of its own.
    if (int error = 0; !steps::ReadAllAt(fd, record.offset, now, error))
        return Outcome(JournalOutcome::Kind::Failed, journal, error ? error : EIO);
    const std::uint64_t sum = JournalChecksum(now);
    // The new bytes are not in the journal, so their checksum alone tells that the patch finished.
    // The old bytes are at hand and are compared in full. When neither matches, the range is taken
    // as partly written.
    const bool isNew = sum == record.newSum;
    const bool isOld = sum == record.oldSum && now == record.old;
    if (!repair) {
        // A patch may be under way, or this user may not write the file:
        // reads see the range as it was before the patch, unless it is done.
        if (!isNew && !isOld) {
            settled.overlays.push_back(JournalOverlay{record.offset, std::move(record.old)});
            // Without the lock a running patch may own this journal, so the overlay is used but
            // nothing is reported.
            if (!locked) return std::nullopt;
            return Outcome(JournalOutcome::Kind::ReadOld, journal);
        }
        return std::nullopt;
    }
    // If old and new bytes are the same, both tests hold and KeptNew wins.
    JournalOutcome::Kind kind = isNew ? JournalOutcome::Kind::KeptNew : JournalOutcome::Kind::NotBegun;
    if (!isNew && !isOld) {
        kind = JournalOutcome::Kind::PutBackOld;
        std::size_t written = 0;
        // The old bytes must be written and flushed before the journal is removed below. A kill in
        // between leaves the journal in place, and the next run can write the same bytes again.
        int error = steps::WriteAllAt(fd, record.offset, record.old, written);
        if (error == 0 && ::fsync(fd) != 0) error = errno;
        if (error != 0) {
            // The range may now hold a mixture, so reads take the old bytes from the overlay while
            // the journal stays for another try.
            settled.overlays.push_back(JournalOverlay{record.offset, std::move(record.old)});
            return Outcome(JournalOutcome::Kind::Failed, journal, error);
        }
    }
    // A journal that is already gone counts as removed.
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT) return Outcome(JournalOutcome::Kind::Failed, journal, errno);
    taken = false;
    return Outcome(kind, journal);
}

}  // namespace

// 64-bit FNV-1a, which notices damage but has no key. The result is stored in journals: with
// another formula, those already on disk would fail their trailer check, count as Unfinished and
// be deleted by a repairing run.
std::uint64_t JournalChecksum(std::span<const std::uint8_t> bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The caller fills in both sums; the length is taken from the old bytes themselves. With 100 old
// bytes the result is 64 + 100 + 8 = 172 bytes.
std::vector<std::uint8_t> EncodeJournal(const JournalRecord& record)
{
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    out.reserve(kHeaderBytes + record.old.size() + kTrailerBytes);
    for (const std::uint64_t value : {record.device, record.inode, record.fileSize, record.offset,
                                      static_cast<std::uint64_t>(record.old.size()), record.oldSum, record.newSum})
        Put64(out, value);
    out.insert(out.end(), record.old.begin(), record.old.end());
    // The sum is computed before Put64 appends to the same vector, so it covers everything but
    // itself.
    Put64(out, JournalChecksum(out));
    return out;
}

// Fills `record` only when the answer is Whole; in the other cases it is left as it was.
JournalShape DecodeJournal(std::span<const std::uint8_t> bytes, JournalRecord& record)
{
    // A journal cut short anywhere, even in its magic, is one whose writing
    // never ended; only bytes that differ from the magic make it foreign.
    const std::size_t magic = std::min(bytes.size(), sizeof kMagic);
    if (magic == 0 || std::memcmp(bytes.data(), kMagic, magic) != 0) return JournalShape::Foreign;
    if (bytes.size() < kHeaderBytes + kTrailerBytes) return JournalShape::Unfinished;
    const std::uint8_t* at = bytes.data() + sizeof kMagic;
    // The length is the fifth field after the magic, hence offset 32. It is bounded before it
    // enters the size sums below, so a wild value cannot overflow them.
    const std::uint64_t length = Get64(at + 32);
    if (length > kJournalMaxRange) return JournalShape::Foreign;
    // For a length of 100 the size must be 172: 150 bytes are a journal cut short, 180 are no
    // journal of this format.
    if (bytes.size() != kHeaderBytes + length + kTrailerBytes) {
        return bytes.size() < kHeaderBytes + length + kTrailerBytes ? JournalShape::Unfinished : JournalShape::Foreign;
    }
    const std::size_t body = kHeaderBytes + static_cast<std::size_t>(length);
    // The right size does not prove that all bytes arrived, so a wrong sum also counts as writing
    // that never ended.
    if (Get64(bytes.data() + body) != JournalChecksum(bytes.first(body))) return JournalShape::Unfinished;
    record.device = Get64(at);
    record.inode = Get64(at + 8);
    record.fileSize = Get64(at + 16);
    record.offset = Get64(at + 24);
    record.oldSum = Get64(at + 40);
    record.newSum = Get64(at + 48);
    record.old.assign(bytes.begin() + kHeaderBytes, bytes.begin() + static_cast<std::ptrdiff_t>(body));
    return JournalShape::Whole;
}

JournalPlaces JournalPlacesFor(const std::string& target, dev_t device, ino_t inode, nlink_t links)
{
    JournalPlaces places;
    char key[64];
    // Both numbers are in hex: device 2049 and inode 255 give "801-ff". Two 64-bit values need at
    // most 34 characters with the dash and the final zero.
    std::snprintf(key, sizeof key, "%llx-%llx", static_cast<unsigned long long>(device),
                  static_cast<unsigned long long>(inode));
    const std::string folder = steps::FolderOf(target);
    if (!OnProcFileSystem(folder.empty() ? "." : folder)) places.beside = folder + kBesidePrefix + key;
    places.state = StateFolder() + "/journals/" + key + ".journal";
    // Hard links may lie in different folders, each giving another place beside the file. The
    // place in the state folder depends only on device and inode, so it is the same for every
    // name.
    places.stateFirst = links > 1;
    return places;
}

// Looks only at names, without opening anything, so PartReader can skip the lock and the second
// descriptor when there is nothing to settle. A dangling link counts as present, since lstat does
// not follow it.
bool AnyJournalAt(const JournalPlaces& places)
{
    struct stat info {};
    return (!places.beside.empty() && ::lstat(places.beside.c_str(), &info) == 0) ||
           ::lstat(places.state.c_str(), &info) == 0;
}

// Tries the place beside the file first, then the state folder, and goes on to the second whatever
// the first gave. If the file cannot be examined, the result is empty and no journal is touched.
SettledJournals SettleJournals(int fd, bool locked, bool writable, const JournalPlaces& places)
{
    SettledJournals settled;
    struct stat file {};
    if (::fstat(fd, &file) != 0) return settled;
    for (const auto& [journal, taken] : {std::pair{&places.beside, &settled.besideTaken},
                                         std::pair{&places.state, &settled.stateTaken}}) {
        if (auto outcome = SettleOne(fd, file, locked, writable, *journal, settled, *taken)) {
            settled.failed = settled.failed || outcome->kind == JournalOutcome::Kind::Failed;
            settled.outcomes.push_back(std::move(*outcome));
        }
    }
    return settled;
}

// Returns 0 once the journal and its name are flushed, else an errno value. A file already at
// `path` makes O_EXCL fail and is left alone; after creation, any failure removes the new file.
int WriteJournalAt(const std::string& path, std::span<const std::uint8_t> bytes, unsigned readers)
{
    Descriptor out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    if (out.get() < 0) return errno;
    // The error comes in as an argument, read from errno before unlink can change it.
    const auto fail = [&](int error) {
        ::unlink(path.c_str());
        return error;
    };
    // The umask may have trimmed the mode given to open, so it is set outright. Only read bits are
    // taken over: 0664 gives 0644, because SettleOne refuses a journal that group or others may
    // write.
    if (::fchmod(out.get(), 0600 | (readers & 0044)) != 0) return fail(errno);
    const std::size_t half = bytes.size() / 2;
    std::size_t written = 0;
    // A stop after this first half leaves a journal that DecodeJournal calls Unfinished.
    if (const int error = steps::WriteAll(out.get(), bytes.first(half), written)) return fail(error);
    steps::PatchPhase("journal-partial");
    if (const int error = steps::WriteAll(out.get(), bytes.subspan(half), written)) return fail(error);
    steps::PatchPhase("journal-written");
    if (::fsync(out.get()) != 0 || !out.close()) return fail(errno);
    // Flushing the file does not make its folder entry durable; that takes a flush of the folder.
    if (const int error = steps::SyncFolder(path)) return fail(error);
    return 0;
}

std::string DescribeJournalOutcome(const std::string& file, const JournalOutcome& outcome)
{
    using Kind = JournalOutcome::Kind;
    const std::string journal = " " + outcome.journal;
    switch (outcome.kind) {
    case Kind::KeptNew:
        return file + ": a patch that was killed had written all its bytes; kept them and removed its journal" + journal;
    case Kind::PutBackOld:
        return file + ": a patch that was killed part way was taken back from its journal" + journal +
               ": the old bytes are in place";
    case Kind::NotBegun:
        return file + ": a patch that was killed before it wrote anything left its journal" + journal + "; removed";
    case Kind::Unfinished:
        return file + ": a patch that was killed while writing its journal" + journal +
               " had not touched the file; removed the journal";
    // SettleOne reports ReadOld only while holding the lock, so missing write access is the one
    // reason left.
    case Kind::ReadOld:
        return file + ": a patch that was killed part way left its journal" + journal +
               "; read with the old bytes from it, since this user may not write the file";
    case Kind::Refused:
        return file + ": not applied:" + journal + ": " + outcome.reason + "; left as it is";
    case Kind::Failed:
        return file + ": could not settle the journal" + journal + " of a killed patch: " + std::strerror(outcome.error) +
               "; it stays for the next run";
    }
    return {};
}

}  // namespace files
