#pragma once
// The converter's options: how the command line is read into a CommandLine,
// and the refusal of an option given to a command it does not apply to.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace convert {

// A command line the converter cannot run: told with "(see pixoria-convert
// --help)", exit status 2.
struct UsageError {
    std::string reason;
};

enum Option : unsigned {
    kRound = 1,
    kFormat = 2,
    kFrom = 4,
    kTransparent = 8,
    // The options of the commands that reach into other programs' files.
    kLayout = 16,
    kOffset = 32,
    kTiles = 64,
    kColours = 128,
    kMask = 256,
    kArrangement = 512,
    kPng = 1024,          // extract and insert: a PNG in place of the CBB
    kPaletteFile = 2048,  // the colours of extract --png
};

struct CommandLine {
    std::string command;
    std::vector<std::string> files;
    unsigned given = 0;  // the Options on the line
    bool round = false;
    std::optional<std::string> format;
    std::optional<std::string> from;
    std::optional<int> transparent;
    std::optional<std::string> layout;
    std::optional<std::string> arrangement;
    std::optional<std::string> png;
    std::optional<std::string> palette;
    std::uint64_t offset = 0;
    std::optional<int> tiles;
    std::optional<int> colours;
    bool mask = false;
    enum class Info { None, Help, Version } info = Info::None;  // the first of --help and --version
    std::optional<UsageError> error;  // kept so that --help or --version later on the line still win
};

CommandLine Parse(std::span<const std::string> args);

// Refuses the first option on `line` that is not among `options`.
void RefuseOptions(const CommandLine& line, unsigned options);

}  // namespace convert
