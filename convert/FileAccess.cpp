/*
 * Carries bytes between the commands and the platform's file layer, and turns that layer's failure
 * codes into InputErrors with a name, a place and a reason. Reading takes a whole input or one
 * part of it, writing replaces a set of outputs together, and patching changes a range inside an
 * existing file. For a part or a patch the caller passes a plan, which learns the size first and
 * can refuse by throwing before any byte is handed on or changed.
 */
#include "convert/FileAccess.h"

#include "formats/InputError.h"
#include "platform/files/AtomicWrite.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/Descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace convert {

// The formats are the shared library's; this front only reads and writes them.
using namespace formats;

namespace {

std::string Reason(int error)
{
    // Gives the same words as the Folder failures below, so a folder reads alike however it was
    // noticed.
    if (error == EISDIR) return "is a folder";
    return std::strerror(error);
}

}  // namespace

std::string ShownInput(const std::string& name)
{
    return name == kStandardStream ? "standard input" : name;
}

std::string ShownOutput(const std::string& name)
{
    return name == kStandardStream ? "standard output" : name;
}

std::vector<std::uint8_t> ReadInput(const std::string& name, const StandardStreams& streams, std::size_t limit,
                                    const std::string& tooLargeReason)
{
    files::ReadResult read = name == kStandardStream ? files::ReadWholeDescriptor(streams.input, limit)
                                                     : files::ReadWholeFile(name, limit);
    const std::string shown = ShownInput(name);
    switch (read.failure) {
    case files::ReadFailure::None: break;
    case files::ReadFailure::Open: throw InputError(shown, "open", Reason(read.error));
    case files::ReadFailure::Folder: throw InputError(shown, "open", "is a folder");
    case files::ReadFailure::NotRegular: throw InputError(shown, "open", "not a regular file");
    case files::ReadFailure::TooLarge:
        // The size is not always known: a value above 0 is quoted exactly, otherwise the message
        // can only say that the input exceeds the limit.
        throw InputError(shown, "size",
                         (read.size > 0 ? Counted(read.size, "byte", "bytes") + "; "
                                        : "more than " + Counted(limit, "byte", "bytes") + "; ") +
                             tooLargeReason);
    // The count of bytes already read is also the offset of the first one that could not be had.
    case files::ReadFailure::Read: throw InputError(shown, "byte " + std::to_string(read.bytes.size()), Reason(read.error));
    }
    // A member is not moved by a plain return, so without std::move the whole content would be
    // copied.
    return std::move(read.bytes);
}

std::vector<std::uint8_t> ReadInputPart(const std::string& name, const StandardStreams& streams, std::uint64_t offset,
                                        std::size_t most, const std::function<std::size_t(std::uint64_t size)>& plan,
                                        const std::function<void(const std::string& line)>& notice)
{
    const std::string shown = ShownInput(name);
    // The plan knows sizes but not the input's name, so an empty name is filled in here. The catch
    // is by reference and `throw;` passes on that same changed object.
    const auto planned = [&](std::uint64_t size) {
        try {
            return plan(size);
        } catch (InputError& error) {
            if (error.file.empty()) error.file = shown;
            throw;
        }
    };
    // A stream is read from its start up to the part's end and no further.
    const auto fromStream = [&](int fd) {
        if (offset > kStreamOffsetLimit)
            throw InputError(shown, "offset " + std::to_string(offset),
                             "a stream is read at most 4 GiB far; save it to a file to reach further");
        files::ReadResult read = files::ReadStreamPart(fd, offset, most);
        if (!read.ok()) throw InputError(shown, "byte " + std::to_string(offset + read.bytes.size()), Reason(read.error));
        // When all `most` bytes came, the stream may go on, so the plan is told only how far it is
        // known to reach. With offset 100 and most 8192, a full read gives 8292; a shorter read
        // gives the size found.
        const std::uint64_t size = read.bytes.size() == most ? offset + most : read.size;
        // A plan that asked for more than was read would get zeros appended here, so it must stay
        // within the size it is given.
        read.bytes.resize(planned(size));
        return std::move(read.bytes);
    };
    if (name == kStandardStream) return fromStream(streams.input);
    // A FIFO, /dev/stdin, <(...) or a device: opened as any reader opens it.
    struct stat info {};
    // If stat itself fails, control goes on to PartReader, whose failure then supplies the
    // message.
    if (::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        const files::Descriptor stream(::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
        if (stream.get() < 0) throw InputError(shown, "open", Reason(errno));
        return fromStream(stream.get());
    }
    const files::PartReader file(name);
    switch (file.failure()) {
    case files::ReadFailure::None: break;
    case files::ReadFailure::Folder: throw InputError(shown, "open", "is a folder");
    case files::ReadFailure::NotRegular: throw InputError(shown, "open", "not a regular file");
    default: throw InputError(shown, "open", Reason(file.error()));
    }
    for (const files::JournalOutcome& outcome : file.journalOutcomes()) notice(files::DescribeJournalOutcome(shown, outcome));
    // The plan runs before the buffer is made, so a refused range costs neither memory nor a read.
    std::vector<std::uint8_t> bytes(planned(file.size()));
    if (!file.ReadAt(offset, bytes.data(), bytes.size()))
        throw InputError(shown, "offset " + std::to_string(offset), "the file ended early or could not be read");
    return bytes;
}

std::vector<std::string> WriteOutputs(std::span<const OutputFile> outputs, const StandardStreams& streams)
{
    std::vector<files::FileToWrite> named;
    // Kept apart from the named files because bytes sent to a stream cannot be taken back; there
    // is room for one such output.
    const OutputFile* standard = nullptr;
    for (const OutputFile& output : outputs) {
        if (output.path == kStandardStream)
            standard = &output;
        else
            named.push_back({output.path, output.bytes});
    }
    files::WriteReport report;
    files::WriteOptions options;
    options.report = &report;
    // The converter exits once its outputs are written: a signal after that
    // must not report them as interrupted.
    options.holdSignalsAfterCommit = true;
    if (standard) {
        options.last = [&]() -> std::optional<files::WriteFailure> {
            if (auto failure = files::WriteToDescriptor(streams.output, standard->bytes)) {
                // One past the last named file stands for standard output. With two named files
                // the index is 2, which the test after WriteFilesAtomic finds out of range and
                // shows as standard output.
                failure->file = named.size();
                return failure;
            }
            return std::nullopt;
        };
    }
    if (const auto failure = files::WriteFilesAtomic(named, options)) {
        const std::string shown = failure->file < named.size() ? named[failure->file].path : ShownOutput(kStandardStream);
        throw InputError(shown, failure->step, Reason(failure->error));
    }
    std::vector<std::string> inPlace;
    // The report's indexes count the named files only, so they must be looked up in `named` and
    // not in `outputs`.
    for (const std::size_t index : report.writtenInPlace) inPlace.push_back(named[index].path);
    return inPlace;
}

// Unlike WriteOutputs this needs an existing regular file, since it changes a range inside it. The
// plan chooses the range from the file's size, and `patch` then edits those bytes.
files::PatchReport PatchOutput(const std::string& name, const std::function<files::PatchRange(std::uint64_t size)>& plan,
                               const std::function<void(std::span<std::uint8_t> range)>& patch)
{
    files::PatchReport report;
    files::PatchOptions options;
    options.report = &report;
    options.holdSignalsAfterCommit = true;
    const std::optional<files::PatchFailure> failure = files::PatchFile(
        name,
        [&](std::uint64_t size) {
            try {
                return plan(size);
            } catch (InputError& error) {
                if (error.file.empty()) error.file = name;
                throw;
            }
        },
        patch, options);
    if (!failure) return report;
    using Kind = files::PatchFailure::Kind;
    switch (failure->kind) {
    case Kind::Open: throw InputError(name, "open", Reason(failure->error));
    case Kind::Folder: throw InputError(name, "open", "is a folder");
    case Kind::NotRegular: throw InputError(name, "open", "not a regular file; only a file can be patched in place");
    case Kind::Busy:
    case Kind::Cancelled:
        throw InputError(name, "lock",
                         "the file stayed locked for the whole " +
                             std::to_string(files::kLockWait.count() / 1000) + " s wait" +
                             (failure->holder.empty() ? "" : " (held at the end by " + failure->holder + ")") +
                             "; nothing written, try again");
    case Kind::Changed: throw InputError(name, "changed", "the file now ends before the range; nothing written");
    case Kind::Read:
        // An error number of 0 means that no system call failed and the file was simply shorter
        // than expected.
        throw InputError(name, "read", failure->error ? Reason(failure->error) : "the file ended early; nothing written");
    case Kind::Journal:
        throw InputError(name, "journal", failure->step + ": " + Reason(failure->error) + "; nothing written");
    case Kind::Write:
        // An empty journalKept means the old content was restored; otherwise the message names the
        // journal, which must stay until the next patch or read has used it.
        throw InputError(name, failure->step,
                         Reason(failure->error) +
                             (failure->journalKept.empty()
                                  ? "; the old bytes are back, nothing written"
                                  : "; the old bytes could not be put back yet: the journal " + failure->journalKept +
                                        " holds them, and the next patch or read of the file puts them back"));
    }
    return report;
}

}  // namespace convert
