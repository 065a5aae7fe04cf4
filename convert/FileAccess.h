#pragma once
// The converter's side of file access: inputs and outputs by name, "-" for
// standard input or output, failures as InputError naming the file. The
// reads and writes themselves are the shared file library's.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/files/PatchFile.h"
#include <span>
#include <string>
#include <vector>

namespace convert {

// The name that stands for standard input or output.
constexpr const char* kStandardStream = "-";

// Standard input and output as descriptors, for "-".
struct StandardStreams {
    int input = 0;
    int output = 1;
};

// A name as messages show it: "standard input" or "standard output" for "-".
std::string ShownInput(const std::string& name);
std::string ShownOutput(const std::string& name);

// The whole input when it holds at most `limit` bytes. A larger file is never
// read into memory: it fails with place "size" and `tooLargeReason`.
std::vector<std::uint8_t> ReadInput(const std::string& name, const StandardStreams& streams, std::size_t limit,
                                    const std::string& tooLargeReason);

struct OutputFile {
    std::string path;  // "-" for standard output
    std::vector<std::uint8_t> bytes;
};

// Part of an input, without reading the rest: `plan` is given the input's
// size and returns how many bytes to take from `offset`, at most `most`. A
// regular file is read there alone; a stream (standard input, a FIFO,
// /dev/stdin, a device), which cannot seek, is read through to the part's
// end and no further, and its size is what it held up to offset + most. An
// offset beyond kStreamOffsetLimit is refused for a stream before reading,
// since an endless one would be read for ever. What `plan` throws names the
// input.
constexpr std::uint64_t kStreamOffsetLimit = std::uint64_t{4} << 30;
// A journal that a killed patch left for the file is settled first
// (files::PartReader), and `notice` is given one line on each.
std::vector<std::uint8_t> ReadInputPart(const std::string& name, const StandardStreams& streams, std::uint64_t offset,
                                        std::size_t most, const std::function<std::size_t(std::uint64_t size)>& plan,
                                        const std::function<void(const std::string& line)>& notice);

// Writes the named files, all or none (see files::WriteFilesAtomic), and
// then the one for standard output, if any: a failure there puts the named
// files back as they were (what reached standard output cannot be taken
// back, which is why it goes last). Gives the names of the files that were
// written in place because their folder takes no temporary.
std::vector<std::string> WriteOutputs(std::span<const OutputFile> outputs, const StandardStreams& streams);

// Patches a range of the file `name` in place through the shared patch
// routine (files::PatchFile): locked, journalled, only the bytes that change
// written. Failures as InputError naming the file; `plan` and `patch` may
// throw their own. Once the new bytes are in place, signals are held for
// the rest of the run (the converter exits next).
files::PatchReport PatchOutput(const std::string& name, const std::function<files::PatchRange(std::uint64_t size)>& plan,
                               const std::function<void(std::span<std::uint8_t> range)>& patch);

}  // namespace convert
