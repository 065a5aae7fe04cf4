#include "FileAccess.h"

#include "AtomicWrite.h"
#include "BoundedRead.h"
#include "InputError.h"

#include <cerrno>
#include <cstring>

namespace convert {

// The formats are the shared library's; this front only reads and writes them.
using namespace formats;

namespace {

std::string Reason(int error)
{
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
        throw InputError(shown, "size",
                         (read.size > 0 ? std::to_string(read.size) + " bytes; "
                                        : "more than " + std::to_string(limit) + " bytes; ") +
                             tooLargeReason);
    case files::ReadFailure::Read: throw InputError(shown, "byte " + std::to_string(read.bytes.size()), Reason(read.error));
    }
    return std::move(read.bytes);
}

std::vector<std::uint8_t> ReadInputPart(const std::string& name, const StandardStreams& streams, std::uint64_t offset,
                                        std::size_t most, const std::function<std::size_t(std::uint64_t size)>& plan)
{
    const std::string shown = ShownInput(name);
    const auto planned = [&](std::uint64_t size) {
        try {
            return plan(size);
        } catch (InputError& error) {
            if (error.file.empty()) error.file = shown;
            throw;
        }
    };
    if (name == kStandardStream) {
        files::ReadResult read = files::ReadStreamPart(streams.input, offset, most);
        if (!read.ok()) throw InputError(shown, "byte " + std::to_string(offset + read.bytes.size()), Reason(read.error));
        const std::uint64_t size = read.bytes.size() == most ? offset + most : read.size;
        read.bytes.resize(planned(size));
        return std::move(read.bytes);
    }
    const files::PartReader file(name);
    switch (file.failure()) {
    case files::ReadFailure::None: break;
    case files::ReadFailure::Folder: throw InputError(shown, "open", "is a folder");
    case files::ReadFailure::NotRegular: throw InputError(shown, "open", "not a regular file");
    default: throw InputError(shown, "open", Reason(file.error()));
    }
    std::vector<std::uint8_t> bytes(planned(file.size()));
    if (!file.ReadAt(offset, bytes.data(), bytes.size()))
        throw InputError(shown, "offset " + std::to_string(offset), "the file ended early or could not be read");
    return bytes;
}

std::vector<std::string> WriteOutputs(std::span<const OutputFile> outputs, const StandardStreams& streams)
{
    std::vector<files::FileToWrite> named;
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
    if (standard) {
        options.last = [&]() -> std::optional<files::WriteFailure> {
            if (auto failure = files::WriteToDescriptor(streams.output, standard->bytes)) {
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
    for (const std::size_t index : report.writtenInPlace) inPlace.push_back(named[index].path);
    return inPlace;
}

}  // namespace convert
