// The converter's options: each one's parsing, and the refusal of those that
// do not apply to the command given.

#include "Options.h"

#include "FileAccess.h"
#include "InputError.h"

#include <charconv>
#include <utility>

namespace convert {

using formats::Printable;

namespace {

int TransparentIndex(const std::string& text)
{
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 255)
        throw UsageError{"--transparent takes a palette index 0..255, not " + Printable(text, 60)};
    return value;
}

// A byte offset: decimal, or hexadecimal after 0x.
std::uint64_t ByteOffset(const std::string& text)
{
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    const char* begin = text.data() + (hex ? 2 : 0);
    const char* end = text.data() + text.size();
    std::uint64_t value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
    if (begin == end || error != std::errc() || stop != end)
        throw UsageError{"--offset takes a byte offset, decimal or 0x hexadecimal, not " + Printable(text, 60)};
    return value;
}

// --tiles and --colours: 1..256, decimal or 0x hexadecimal.
int CountOf(const std::string& text, const char* option, const char* what)
{
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    const char* begin = text.data() + (hex ? 2 : 0);
    const char* end = text.data() + text.size();
    int value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
    if (begin == end || error != std::errc() || stop != end || value < 1 || value > 256)
        throw UsageError{std::string(option) + " takes 1 to 256 " + what + ", not " + Printable(text, 60)};
    return value;
}

}  // namespace

CommandLine Parse(std::span<const std::string> args)
{
    CommandLine line;
    bool options = true;
    const auto info = [&line](CommandLine::Info which) {
        if (line.info == CommandLine::Info::None) line.info = which;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        try {
            // An option's value: "--name VALUE" or "--name=VALUE".
            const auto value = [&](const char* name, const char* what) -> std::optional<std::string> {
                const std::string option = name;
                if (arg == option) {
                    if (i + 1 == args.size()) throw UsageError{option + " needs " + what};
                    return args[++i];
                }
                if (arg.starts_with(option + "=")) return arg.substr(option.size() + 1);
                return std::nullopt;
            };
            if (!options || arg == kStandardStream || arg.empty() || arg[0] != '-') {
                if (line.command.empty())
                    line.command = arg;
                else
                    line.files.push_back(arg);
            } else if (arg == "--") {
                options = false;
            } else if (arg == "--help" || arg == "-h") {
                info(CommandLine::Info::Help);
            } else if (arg == "--version") {
                info(CommandLine::Info::Version);
            } else if (arg == "--round") {
                line.round = true;
                line.given |= kRound;
            } else if (auto format = value("--format", "a format")) {
                line.format = *format;
                line.given |= kFormat;
            } else if (auto from = value("--from", "a format")) {
                line.from = *from;
                line.given |= kFrom;
            } else if (auto index = value("--transparent", "a palette index")) {
                line.given |= kTransparent;
                line.transparent = TransparentIndex(*index);
            } else if (auto layout = value("--layout", "a layout")) {
                line.layout = *layout;
                line.given |= kLayout;
            } else if (auto offset = value("--offset", "a byte offset")) {
                line.offset = ByteOffset(*offset);
                line.given |= kOffset;
            } else if (auto tiles = value("--tiles", "a number of tiles")) {
                line.tiles = CountOf(*tiles, "--tiles", "tiles");
                line.given |= kTiles;
            } else if (auto colours = value("--colours", "a number of colours")) {
                line.colours = CountOf(*colours, "--colours", "colours");
                line.given |= kColours;
            } else if (auto arrangement = value("--arrangement", "an arrangement")) {
                line.arrangement = *arrangement;
                line.given |= kArrangement;
            } else if (auto png = value("--png", "a PNG file")) {
                line.png = *png;
                line.given |= kPng;
            } else if (auto palette = value("--palette", "a palette file")) {
                line.palette = *palette;
                line.given |= kPaletteFile;
            } else if (arg == "--mask") {
                line.mask = true;
                line.given |= kMask;
            } else {
                throw UsageError{"unknown option " + Printable(arg, 60)};
            }
        } catch (const UsageError& error) {
            if (!line.error) line.error = error;
        }
    }
    return line;
}

void RefuseOptions(const CommandLine& line, unsigned options)
{
    const std::pair<Option, const char*> names[] = {
        {kRound, "--round"},           {kFormat, "--format"}, {kFrom, "--from"},       {kTransparent, "--transparent"},
        {kLayout, "--layout"},         {kOffset, "--offset"}, {kTiles, "--tiles"},     {kColours, "--colours"},
        {kMask, "--mask"},             {kArrangement, "--arrangement"}, {kPng, "--png"}, {kPaletteFile, "--palette"}};
    for (const auto& [option, name] : names)
        if ((line.given & option) && !(options & option))
            throw UsageError{std::string(name) + " does not apply to " + line.command};
}

}  // namespace convert
