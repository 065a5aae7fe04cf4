#pragma once
// The converter's file access: reads bounded in size, writes that replace
// their targets only once everything is written.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace convert {

// The whole file when it holds at most `limit` bytes. A larger file is never
// read into memory: it fails with place "size" and `tooLargeReason`. Failures
// throw InputError naming the file.
std::vector<std::uint8_t> ReadFileBounded(const std::string& path, std::size_t limit,
                                          const std::string& tooLargeReason);

struct OutputFile {
    std::string path;
    std::vector<std::uint8_t> bytes;
};

// Writes each file to a temporary beside its target and renames them over
// their targets only after all of them were written and flushed; on failure
// the temporaries are removed and every target is as it was. Throws
// InputError naming the file that failed.
void WriteFilesAtomic(std::span<const OutputFile> files);

}  // namespace convert
