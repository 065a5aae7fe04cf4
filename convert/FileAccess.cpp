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
