#include "Commands.h"

#include "Conversions.h"
#include "FileIdentity.h"
#include "FileNames.h"
#include "IndexedPng.h"
#include "InputError.h"
#include "PaletteFormats.h"
#include "TileArrangement.h"
#include "TileLayouts.h"
#include "TilePictures.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#ifndef PIXORIA_VERSION
#define PIXORIA_VERSION "unknown"
#endif

namespace convert {

// The formats are the shared library's; this front only reads and writes them.
using namespace formats;

namespace {

constexpr const char* kProgram = "pixoria-convert";

constexpr const char* kIntro = R"(Converts Pixoria's tile banks (CBB) and palettes (GCB) to and from indexed
PNG images and the palette formats of other paint programs, with the editor's
own codecs. Needs no display.
)";

// The palette formats for the help: one line a row of the formats' table.
std::string FormatTable()
{
    std::string table;
    for (const PaletteFormatInfo& info : PaletteFormatTable()) {
        char line[160];
        std::snprintf(line, sizeof line, "        %-8s .%-4s %s\n", info.name, info.extension, info.summary);
        table += line;
    }
    return table;
}

constexpr const char* kFilesAndStatus = R"(Files:
  -            in place of one input reads standard input, in place of one
               output writes standard output (binary data never to a terminal)
  An output's extension must name what is written into it (.png a PNG image,
  .cbb a bank, .gcb a GCB palette, .pal, .gpl, .act, .raw, .hex, .txt
  palettes); a name without one of these extensions is taken as given. Two
  names for one file (x.cbb and ./x.cbb, links) are refused, and so is an
  output that is also an input. Binary data is neither read from nor
  written to a terminal.

Options:
  --help       show this text and exit (COMMAND --help: that command's)
  --version    show the version and exit
  --           the arguments that follow are file names

Outputs are written all or none: each file through a temporary beside it,
and the old files are kept until every new one is in place, so a failed
command leaves every output as it was (standard output, written last,
cannot be taken back). A FIFO, a device or /dev/fd/N is written in place,
never replaced; so is a writable file whose folder takes no temporary, with
a line saying so. An output that is a symbolic link stays one; the file it
leads to is replaced.

Exit status: 0 success, 1 bad input or a failed write (one line on standard
error naming the file, the place in it and the reason), 2 bad usage.
)";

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

struct Context {
    StandardStreams streams;
    std::ostream& err;
    std::ostream* out = nullptr;  // for commands that print text, such as layouts
};

struct Command {
    const char* name;
    const char* synopsis;  // one line a form of the command
    const char* text;
    unsigned options;
    void (*run)(const CommandLine&, const Context&);
};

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

void RequireFiles(const CommandLine& line, std::size_t least, std::size_t most, const char* shape)
{
    if (line.files.size() < least || line.files.size() > most)
        throw UsageError{line.command + " takes " + shape};
    if (std::find(line.files.begin(), line.files.end(), std::string()) != line.files.end())
        throw UsageError{"an empty file name; name a file, or - for standard input or output"};
}

// Runs a reader of bytes, naming the file in what it throws.
template <typename Read>
auto FromFile(const std::string& name, Read read)
{
    try {
        return read();
    } catch (InputError& error) {
        if (error.file.empty()) error.file = ShownInput(name);
        throw;
    }
}

// ---- What goes where: the outputs' kinds, and checks before anything is read.

enum class Kind { Png, Bank, Palette };

struct Target {
    std::string name;
    Kind kind;
    PaletteFormat format = PaletteFormat::Gcb;  // for a palette
};

// What a file named with `extension` holds ("a JASC-PAL or RIFF palette"),
// and whether `target` fits it; nothing for an extension of no kind.
struct Extension {
    std::string holds;
    bool fits;
};

std::optional<Extension> ExtensionKind(const std::string& extension, const Target& target)
{
    if (extension == "png") return Extension{"a PNG image", target.kind == Kind::Png};
    if (extension == "cbb") return Extension{"a tile bank", target.kind == Kind::Bank};
    std::optional<Extension> found;
    for (const PaletteFormatInfo& info : PaletteFormatTable()) {
        if (extension != info.extension) continue;
        if (!found) found = Extension{};
        if (info.byExtension) found->holds = info.extensionHolds;
        found->fits = found->fits || (target.kind == Kind::Palette && target.format == info.format);
    }
    return found;
}

std::string WhatGoes(const Target& target)
{
    switch (target.kind) {
    case Kind::Png: return "a PNG image";
    case Kind::Bank: return "a tile bank";
    case Kind::Palette: break;
    }
    return FormatInfo(target.format).what;
}

const char* ExtensionFor(const Target& target)
{
    switch (target.kind) {
    case Kind::Png: return "png";
    case Kind::Bank: return "cbb";
    case Kind::Palette: break;
    }
    return FormatInfo(target.format).extension;
}

bool IsBinary(const Target& target)
{
    return target.kind != Kind::Palette || !IsTextPaletteFormat(target.format);
}

// Every input is binary but a palette's, unless --from names a binary format.
bool BinaryInput(const CommandLine& line)
{
    if (line.command != "palette") return true;
    const std::optional<PaletteFormat> from = line.from ? PaletteFormatFromName(*line.from) : std::nullopt;
    return from && !IsTextPaletteFormat(*from);
}

// What the command line asks is refused before any file is read: standard
// input or output named twice, two names for one file, outputs whose names
// say another kind, binary data for a terminal.
void CheckPlan(const CommandLine& line, const Context& context, const std::vector<std::string>& inputs,
               const std::vector<Target>& outputs)
{
    if (std::count(inputs.begin(), inputs.end(), kStandardStream) > 1)
        throw UsageError{"standard input (-) can stand for one input only"};
    const auto standardOutput = [](const Target& t) { return t.name == kStandardStream; };
    if (std::count_if(outputs.begin(), outputs.end(), standardOutput) > 1)
        throw UsageError{"standard output (-) can stand for one output only"};

    // Files by identity: device and inode, links followed. Inputs count only
    // when they exist; an output that does not exist yet is its folder and name.
    struct Known {
        std::string shown;
        files::FileIdentity identity;
    };
    std::vector<Known> read, written;
    for (const std::string& input : inputs) {
        const auto identity = input == kStandardStream ? files::IdentityOfDescriptor(context.streams.input)
                                                       : files::IdentityOf(input);
        if (identity && identity->name.empty()) read.push_back({ShownInput(input), *identity});
    }
    for (const Target& target : outputs) {
        const auto identity = target.name == kStandardStream ? files::IdentityOfDescriptor(context.streams.output)
                                                             : files::IdentityOf(target.name);
        if (!identity) continue;
        for (const Known& other : written) {
            if (other.identity == *identity)
                throw UsageError{Printable(other.shown) + " and " + Printable(ShownOutput(target.name)) +
                                 " are one file; each output needs a file of its own"};
        }
        for (const Known& input : read) {
            if (input.identity == *identity)
                throw UsageError{Printable(ShownOutput(target.name)) + " is also the input " + Printable(input.shown) +
                                 "; write to another file"};
        }
        written.push_back({ShownOutput(target.name), *identity});
    }

    for (const Target& target : outputs) {
        if (target.name == kStandardStream) continue;
        const std::string extension = files::LowerExtension(target.name);
        if (const std::optional<Extension> known = ExtensionKind(extension, target); known && !known->fits) {
            std::string reason = Printable(target.name) + ": " + WhatGoes(target) + " would go into a file named as " +
                                 known->holds + " (." + extension + "); give it the extension ." +
                                 ExtensionFor(target) + " or a name without a known one";
            if (line.command == "sheet" && files::LowerExtension(line.files.front()) == "png")
                reason += "; sheet takes its output last: sheet PALETTE.gcb BANK0.cbb [...] OUT.png";
            throw UsageError{reason};
        }
    }

    for (const Target& target : outputs) {
        if (standardOutput(target) && IsBinary(target) && ::isatty(context.streams.output))
            throw UsageError{"not writing " + WhatGoes(target) +
                             " to a terminal; redirect standard output or name a file"};
    }
    if (std::count(inputs.begin(), inputs.end(), kStandardStream) > 0 && BinaryInput(line) &&
        ::isatty(context.streams.input))
        throw UsageError{"not reading binary data from a terminal; redirect standard input or name a file"};
}

// Writes the outputs, all or none, and says which were written in place.
void WriteFiles(const std::vector<OutputFile>& outputs, const Context& context)
{
    for (const std::string& name : WriteOutputs(outputs, context.streams))
        context.err << kProgram << ": " << Printable(name) << ": written in place: its folder takes no temporary file\n";
}

void Write(const std::vector<Target>& targets, std::vector<std::vector<std::uint8_t>> contents, const Context& context)
{
    std::vector<OutputFile> outputs;
    for (std::size_t i = 0; i < targets.size(); ++i) outputs.push_back({targets[i].name, std::move(contents[i])});
    WriteFiles(outputs, context);
}

// "3" or "0, 5-7": entries in ascending order.
std::string EntryList(const std::vector<int>& entries)
{
    std::string list;
    for (std::size_t i = 0; i < entries.size();) {
        std::size_t j = i;
        while (j + 1 < entries.size() && entries[j + 1] == entries[j] + 1) ++j;
        if (!list.empty()) list += ", ";
        list += std::to_string(entries[i]);
        if (j > i) {
            list += '-';
            list += std::to_string(entries[j]);
        }
        i = j + 1;
    }
    return list;
}

// "entry 3 is transparent, entries 5-7 partly transparent": what an output
// drops, told fully from partly transparent.
std::string Transparency(const char* one, const char* many, const std::vector<int>& fully, const std::vector<int>& partly)
{
    std::string text;
    const auto part = [&](const std::vector<int>& entries, const char* what) {
        if (entries.empty()) return;
        const bool single = entries.size() == 1;
        const bool first = text.empty();  // only the first part has its verb
        text += std::string(first ? "" : ", ") + (single ? one : many) + " " + EntryList(entries) +
                (first ? (single ? " is " : " are ") : " ") + what;
    };
    part(fully, "transparent");
    part(partly, "partly transparent");
    return text;
}

void ReportTransparency(const Context& context, const std::string& png, const std::vector<int>& fully,
                        const std::vector<int>& partly)
{
    if (fully.empty() && partly.empty()) return;
    context.err << kProgram << ": " << Printable(ShownInput(png))
                << ": tRNS: palette " << Transparency("entry", "entries", fully, partly)
                << "; CBB and GCB keep no transparency\n";
}

CbbImage ReadCbb(const std::string& name, const Context& context)
{
    const std::vector<std::uint8_t> bytes =
        ReadInput(name, context.streams, kCbbFileBytes, "a CBB file holds exactly 16384 bytes");
    return FromFile(name, [&] { return CbbFromFile(bytes); });
}

GcbImage ReadGcb(const std::string& name, const Context& context)
{
    const std::vector<std::uint8_t> bytes =
        ReadInput(name, context.streams, kGcbFileBytes, "a GCB file holds exactly 512 bytes");
    return FromFile(name, [&] { return GcbFromFile(bytes); });
}

std::vector<std::uint8_t> ReadPng(const std::string& name, const Context& context)
{
    return ReadInput(name, context.streams, kPngInputLimit, "more than an indexed PNG needs; the limit is 16 MiB");
}

std::string Stem(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// ---- The commands.

TileArrangement ArrangementNamed(const CommandLine& line);

void ToPng(const CommandLine& line, const Context& context)
{
    RequireFiles(line, 3, 3, "BANK.cbb PALETTE.gcb OUT.png");
    const TileArrangement arrangement = ArrangementNamed(line);
    const std::vector<Target> outputs{{line.files[2], Kind::Png}};
    CheckPlan(line, context, {line.files[0], line.files[1]}, outputs);
    CbbImage bank = ReadCbb(line.files[0], context);
    const GcbImage palette = ReadGcb(line.files[1], context);
    if (arrangement != TileArrangement::Rows) {
        // Bank tile n goes where a sprite order puts tile n of a file, so
        // that consecutive tiles show as one sprite.
        BankPixels shown;
        DecodeArrangedTiles(TileLayout::Cbb, arrangement, bank, kBankTiles, shown.data(), kBankSide);
        EncodeCbbPixels(shown.data(), kBankSide, bank);
    }
    Write(outputs, {BankToPng(bank, palette, line.transparent)}, context);
}

void FromPng(const CommandLine& line, const Context& context)
{
    RequireFiles(line, 2, 3, "IN.png OUT.cbb [OUT.gcb]");
    std::vector<Target> outputs{{line.files[1], Kind::Bank}};
    if (line.files.size() == 3) outputs.push_back({line.files[2], Kind::Palette, PaletteFormat::Gcb});
    CheckPlan(line, context, {line.files[0]}, outputs);
    const std::vector<std::uint8_t> png = ReadPng(line.files[0], context);
    const BankAndPalette converted = FromFile(line.files[0], [&] { return PngToBank(png, line.round); });
    std::vector<std::vector<std::uint8_t>> contents{{converted.bank.begin(), converted.bank.end()}};
    if (outputs.size() == 2) contents.push_back({converted.palette.begin(), converted.palette.end()});
    Write(outputs, std::move(contents), context);
    ReportTransparency(context, line.files[0], converted.transparent, converted.partly);
}

void Sheet(const CommandLine& line, const Context& context)
{
    RequireFiles(line, 3, 2 + kMaxSheetBanks, "PALETTE.gcb BANK0.cbb [BANK1.cbb ... BANK7.cbb] OUT.png");
    const std::vector<std::string> inputs(line.files.begin(), line.files.end() - 1);
    const std::vector<Target> outputs{{line.files.back(), Kind::Png}};
    CheckPlan(line, context, inputs, outputs);
    const GcbImage palette = ReadGcb(inputs[0], context);
    std::vector<CbbImage> banks;
    for (std::size_t i = 1; i < inputs.size(); ++i) banks.push_back(ReadCbb(inputs[i], context));
    Write(outputs, {SheetToPng(banks, palette, line.transparent)}, context);
}

void Unsheet(const CommandLine& line, const Context& context)
{
    RequireFiles(line, 3, 2 + kMaxSheetBanks, "SHEET.png PALETTE.gcb BANK0.cbb [BANK1.cbb ... BANK7.cbb]");
    std::vector<Target> outputs{{line.files[1], Kind::Palette, PaletteFormat::Gcb}};
    for (std::size_t i = 2; i < line.files.size(); ++i) outputs.push_back({line.files[i], Kind::Bank});
    CheckPlan(line, context, {line.files[0]}, outputs);
    const std::vector<std::uint8_t> png = ReadPng(line.files[0], context);
    const SheetBanks sheet = FromFile(line.files[0], [&] { return PngToSheet(png, outputs.size() - 1, line.round); });
    std::vector<std::vector<std::uint8_t>> contents{{sheet.palette.begin(), sheet.palette.end()}};
    for (const CbbImage& bank : sheet.banks) contents.push_back({bank.begin(), bank.end()});
    Write(outputs, std::move(contents), context);
    ReportTransparency(context, line.files[0], sheet.transparent, sheet.partly);
}

// Every palette format's name, as --format and --from take them.
std::string FormatNames()
{
    std::string names;
    for (const PaletteFormatInfo& info : PaletteFormatTable()) names += std::string(names.empty() ? "" : ", ") + info.name;
    return names;
}

PaletteFormat FormatNamed(const std::string& name)
{
    const std::optional<PaletteFormat> format = PaletteFormatFromName(name);
    if (!format) throw UsageError{"unknown format " + Printable(name, 60) + " (" + FormatNames() + ")"};
    return *format;
}

void ConvertPalette(const CommandLine& line, const Context& context)
{
    RequireFiles(line, 2, 2, "IN OUT");
    const std::string& in = line.files[0];
    const std::string& out = line.files[1];
    if (line.from) FormatNamed(*line.from);  // a usage error before anything is read
    std::optional<PaletteFormat> outFormat = line.format ? FormatNamed(*line.format) : PaletteFormatFromExtension(out);
    if (!outFormat) {
        const std::string extension = files::LowerExtension(out);
        if (extension == "png" || extension == "cbb")
            outFormat = PaletteFormat::Gcb;  // refused below as a name of another kind, with its hint
        else
            throw UsageError{"cannot tell the output format from the name " + Printable(ShownOutput(out)) +
                             "; give --format gcb, jasc, riff, gpl, act, raw, hex or paintnet"};
    }
    const std::vector<Target> outputs{{out, Kind::Palette, *outFormat}};
    CheckPlan(line, context, {in}, outputs);

    const std::vector<std::uint8_t> bytes = ReadInput(in, context.streams, kPaletteInputLimit, "a palette file is at most 1 MiB");
    const Palette palette = FromFile(in, [&] {
        return ReadPalette(bytes, line.from ? FormatNamed(*line.from)
                                            : DetectPaletteFormat(bytes, in == kStandardStream ? std::string() : in));
    });
    const std::string name = Stem(out == kStandardStream ? (in == kStandardStream ? "Palette" : in) : out);
    Write(outputs, {FromFile(in, [&] { return WritePalette(palette, *outFormat, line.round, name); })}, context);
    if (const DroppedTransparency dropped = TransparencyDropped(palette, *outFormat); !dropped.empty()) {
        const std::string kept = *outFormat == PaletteFormat::Act ? "keeps one transparent colour" : "keeps no transparency";
        context.err << kProgram << ": " << Printable(ShownInput(in)) << ": "
                    << Transparency("colour", "colours", dropped.transparent, dropped.partly) << "; "
                    << WhatGoes(outputs[0]) << " " << kept << "\n";
    }
}

// ---- Tiles and colour words at an offset of any file.

TileLayout LayoutNamed(const CommandLine& line)
{
    if (!line.layout) throw UsageError{line.command + " needs --layout (pixoria-convert layouts lists them)"};
    const std::optional<TileLayout> layout = TileLayoutFromName(*line.layout);
    if (!layout) {
        std::string names;
        for (const TileLayoutInfo& info : TileLayouts()) names += std::string(names.empty() ? "" : ", ") + info.name;
        throw UsageError{"unknown layout " + Printable(*line.layout, 60) + " (" + names + ")"};
    }
    return *layout;
}

TileArrangement ArrangementNamed(const CommandLine& line)
{
    if (!line.arrangement) return TileArrangement::Rows;
    const std::optional<TileArrangement> arrangement = TileArrangementFromName(*line.arrangement);
    if (!arrangement) {
        std::string names;
        for (const TileArrangementInfo& info : TileArrangements())
            names += std::string(names.empty() ? "" : ", ") + info.name;
        throw UsageError{"unknown arrangement " + Printable(*line.arrangement, 60) + " (" + names + ")"};
    }
    return *arrangement;
}

// The file named by --png or --palette, which RequireFiles does not see.
void RequireName(const std::optional<std::string>& name)
{
    if (name && name->empty()) throw UsageError{"an empty file name; name a file, or - for standard input or output"};
}

// For messages that number tiles: in a sprite order they are the file's
// numbers, not the bank's.
std::string FileOrderNote(TileArrangement arrangement)
{
    if (arrangement == TileArrangement::Rows) return {};
    return std::string("; tiles numbered as the file holds them (") + ArrangementInfo(arrangement).name + " order)";
}

// insert and insert-palette patch TARGET: it is read and written, so it must
// not be the file its new content comes from. "-" writes the new bytes alone,
// which takes no offset and never goes to a terminal.
void CheckPatch(const CommandLine& line, const Context& context, const std::string& input, const std::string& target,
                const char* what)
{
    CheckPlan(line, context, {input}, {});
    if (target == kStandardStream) {
        if (line.given & kOffset)
            throw UsageError{"--offset needs a TARGET file; with - the " + std::string(what) + " alone are written"};
        if (::isatty(context.streams.output))
            throw UsageError{"not writing " + std::string(what) + " to a terminal; redirect standard output or name a file"};
        return;
    }
    const auto read = input == kStandardStream ? files::IdentityOfDescriptor(context.streams.input) : files::IdentityOf(input);
    const auto written = files::IdentityOf(target);
    if (read && read->name.empty() && written && *read == *written)
        throw UsageError{Printable(target) + " is also the input " + Printable(ShownInput(input)) + "; " + line.command +
                         " takes what it writes from another file"};
}

// Says how TARGET was written when not through a temporary renamed over it.
void ReportPatch(const files::PatchReport& report, const std::string& target, const Context& context)
{
    if (report.linked)
        context.err << kProgram << ": " << Printable(target)
                    << ": written in place: it has more than one name (hard links), and every name sees the change\n";
    else if (report.folderLocked)
        context.err << kProgram << ": " << Printable(target) << ": written in place: its folder takes no temporary file\n";
}

bool TileEmpty(const BankPixels& pixels, int n)
{
    for (int y = 0; y < 8; ++y) {
        const std::uint8_t* row = pixels.data() + (8 * (n / 16) + y) * kBankSide + 8 * (n % 16);
        if (std::any_of(row, row + 8, [](std::uint8_t v) { return v != 0; })) return false;
    }
    return true;
}

// The colours of extract --png: a palette file's, or the layout's grey ramp.
Palette ExtractColours(const CommandLine& line, TileLayout layout, const Context& context)
{
    const int bits = LayoutInfo(layout).bits;
    if (!line.palette) return PngColours(Palette{GreyRamp(bits), {}, {}, {}}, bits);
    const std::string& in = *line.palette;
    const std::vector<std::uint8_t> bytes = ReadInput(in, context.streams, kPaletteInputLimit, "a palette file is at most 1 MiB");
    return PngColours(FromFile(in, [&] {
                          return ReadPalette(bytes, DetectPaletteFormat(bytes, in == kStandardStream ? std::string() : in));
                      }),
                      bits);
}

void Extract(const CommandLine& line, const Context& context)
{
    if (line.png)
        RequireFiles(line, 1, 1, "INPUT alone with --png OUT.png");
    else
        RequireFiles(line, 2, 2, "INPUT OUT.cbb");
    RequireName(line.png);
    RequireName(line.palette);
    if (line.palette && !line.png) throw UsageError{"--palette needs --png OUT.png: a CBB holds no colours"};
    const TileLayout layout = LayoutNamed(line);
    const TileArrangement arrangement = ArrangementNamed(line);
    const std::vector<Target> outputs{line.png ? Target{*line.png, Kind::Png} : Target{line.files[1], Kind::Bank}};
    std::vector<std::string> inputs{line.files[0]};
    if (line.palette) inputs.push_back(*line.palette);
    CheckPlan(line, context, inputs, outputs);
    const std::optional<Palette> colours =
        line.png ? std::optional<Palette>(ExtractColours(line, layout, context)) : std::nullopt;
    FileRange range;
    const std::vector<std::uint8_t> bytes = ReadInputPart(
        line.files[0], context.streams, line.offset, TileRangeBytes(layout, line.tiles.value_or(kBankTiles)),
        [&](std::uint64_t size) {
            range = PlanTileRange(layout, size, line.offset, line.tiles);
            return range.bytes;
        });
    BankPixels pixels;
    DecodeArrangedTiles(layout, arrangement, bytes, range.count, pixels.data(), kBankSide);
    if (colours) {
        Write(outputs, {PixelsToPng(pixels, *colours)}, context);
        return;
    }
    CbbImage bank;
    EncodeCbbPixels(pixels.data(), kBankSide, bank);
    Write(outputs, {{bank.begin(), bank.end()}}, context);
}

// What insert writes: the bank's tiles in the file's order (tile n is bank
// tile BankTileOf(n)), so that every check numbers tiles as the file does.
struct InsertTiles {
    std::string source;  // the CBB or the PNG
    std::string target;
    TileArrangement arrangement;
    BankPixels pixels;   // in file order
};

// Refuses pixels the layout cannot hold (unless --mask), listing them, and
// bank tiles that would be left out unasked because TARGET holds fewer from
// the offset.
void CheckTilesFit(const CommandLine& line, TileLayout layout, const InsertTiles& tiles, const FileRange& range)
{
    const TileLayoutInfo& info = LayoutInfo(layout);
    if (!line.mask) {
        const WidePixels wide = FindWidePixels(layout, tiles.pixels.data(), kBankSide, range.count);
        if (wide.count > 0)
            throw InputError(ShownInput(tiles.source), "tile " + std::to_string(wide.first[0].tile),
                             DescribeWidePixels(wide, layout) + FileOrderNote(tiles.arrangement) + "; --mask keeps the low " +
                                 std::to_string(info.bits) + " bits");
    }
    if (line.tiles || range.count == kBankTiles) return;
    for (int n = range.count; n < kBankTiles; ++n) {
        if (!TileEmpty(tiles.pixels, n))
            throw InputError(ShownInput(tiles.source), "tile " + std::to_string(n),
                             "not empty, but " + Printable(tiles.target) + " holds only " + std::to_string(range.count) +
                                 " tiles of " + info.name + " from offset " + ShownOffset(line.offset) + "; --tiles " +
                                 std::to_string(range.count) + " leaves the rest out" + FileOrderNote(tiles.arrangement));
    }
}

// A bank does not say how many of its tiles were meant: a run of empty tiles
// at its end over tiles that TARGET holds drawn is taken for tiles never
// extracted (extract --tiles N leaves the others empty), not for tiles to
// clear, unless --tiles asks for them.
void CheckNoSilentZeros(const CommandLine& line, TileLayout layout, const InsertTiles& tiles, const FileRange& range,
                        std::span<const std::uint8_t> old)
{
    if (line.tiles) return;
    int drawn = range.count;
    while (drawn > 0 && TileEmpty(tiles.pixels, drawn - 1)) --drawn;
    if (drawn == range.count) return;
    BankPixels there{};
    DecodeTiles(layout, old, range.count, there.data(), kBankSide);
    for (int n = drawn; n < range.count; ++n) {
        if (TileEmpty(there, n)) continue;
        throw InputError(ShownInput(tiles.source), "tiles " + std::to_string(drawn) + "-" + std::to_string(range.count - 1),
                         "empty in the bank, but " + Printable(tiles.target) + " holds drawn tiles there (tile " +
                             std::to_string(n) + " first); nothing written: --tiles " + std::to_string(drawn) +
                             " writes only the tiles before them, --tiles " + std::to_string(range.count) +
                             " clears them too" + FileOrderNote(tiles.arrangement));
    }
}

void Insert(const CommandLine& line, const Context& context)
{
    if (line.png)
        RequireFiles(line, 1, 1, "TARGET alone with --png IN.png");
    else
        RequireFiles(line, 2, 2, "BANK.cbb TARGET");
    RequireName(line.png);
    const TileLayout layout = LayoutNamed(line);
    InsertTiles tiles{line.png ? *line.png : line.files[0], line.files.back(), ArrangementNamed(line), {}};
    const std::string& target = tiles.target;
    CheckPatch(line, context, tiles.source, target, "encoded tiles");
    BankPixels pixels;
    if (line.png) {
        const std::vector<std::uint8_t> png = ReadPng(tiles.source, context);
        pixels = FromFile(tiles.source, [&] { return PngToPixels(png); });
    } else {
        DecodeCbbPixels(ReadCbb(tiles.source, context), pixels.data(), kBankSide);
    }
    BankInFileOrder(tiles.arrangement, pixels.data(), kBankSide, tiles.pixels.data());

    FileRange range;
    if (target == kStandardStream) {
        range.count = line.tiles.value_or(kBankTiles);
        range.bytes = TileRangeBytes(layout, range.count);
        CheckTilesFit(line, layout, tiles, range);
        std::vector<std::uint8_t> bytes(range.bytes, 0);
        EncodeTiles(layout, tiles.pixels.data(), kBankSide, range.count, bytes);
        WriteFiles(std::vector<OutputFile>{{target, std::move(bytes)}}, context);
        return;
    }
    const files::PatchReport report = PatchOutput(
        target,
        [&](std::uint64_t size) {
            range = PlanTileRange(layout, size, line.offset, line.tiles);
            CheckTilesFit(line, layout, tiles, range);
            return files::PatchRange{range.offset, range.bytes};
        },
        [&](std::span<std::uint8_t> bytes) {
            CheckNoSilentZeros(line, layout, tiles, range, bytes);
            EncodeTiles(layout, tiles.pixels.data(), kBankSide, range.count, bytes);
        });
    ReportPatch(report, target, context);
}

void ExtractPalette(const CommandLine& line, const Context& context)
{
    RequireFiles(line, 2, 2, "INPUT OUT");
    const std::string& in = line.files[0];
    const std::string& out = line.files[1];
    std::optional<PaletteFormat> format = line.format ? FormatNamed(*line.format) : PaletteFormatFromExtension(out);
    if (!format) {
        const std::string extension = files::LowerExtension(out);
        if (extension == "png" || extension == "cbb")
            format = PaletteFormat::Gcb;  // refused as a name of another kind, with its hint
        else
            throw UsageError{"cannot tell the output format from the name " + Printable(ShownOutput(out)) +
                             "; give --format with one of " + FormatNames()};
    }
    const std::vector<Target> outputs{{out, Kind::Palette, *format}};
    CheckPlan(line, context, {in}, outputs);
    const std::vector<std::uint8_t> words = ReadInputPart(
        in, context.streams, line.offset, 2 * static_cast<std::size_t>(line.colours.value_or(kGcbColours)),
        [&](std::uint64_t size) { return PlanWordRange(size, line.offset, line.colours).bytes; });
    const Palette palette = ColoursFromWords(words, line.offset);
    const std::string name = Stem(out == kStandardStream ? (in == kStandardStream ? "Palette" : in) : out);
    Write(outputs, {FromFile(in, [&] { return WritePalette(palette, *format, false, name); })}, context);
}

void InsertPalette(const CommandLine& line, const Context& context)
{
    RequireFiles(line, 2, 2, "IN TARGET");
    const std::string& in = line.files[0];
    const std::string& target = line.files[1];
    if (line.from) FormatNamed(*line.from);
    CheckPatch(line, context, in, target, "colour words");
    const std::vector<std::uint8_t> file = ReadInput(in, context.streams, kPaletteInputLimit, "a palette file is at most 1 MiB");
    // As `palette` reads its input: the name's extension decides between formats the content fits.
    const PaletteFormat format = FromFile(in, [&] {
        return line.from ? FormatNamed(*line.from) : DetectPaletteFormat(file, in == kStandardStream ? std::string() : in);
    });
    Palette palette = FromFile(in, [&] { return ReadPalette(file, format); });
    const int held = static_cast<int>(palette.colours.size());
    if (line.colours && *line.colours > held)
        throw InputError(ShownInput(in), "colours",
                         std::to_string(held) + " in the palette, fewer than --colours " + std::to_string(*line.colours));

    // A GCB, or an ACT without its count, always holds 256 colours: the black
    // ones at its end may be colours never extracted rather than colours.
    const bool fixedCount = format == PaletteFormat::Gcb || (format == PaletteFormat::Act && file.size() == 768);
    const auto words = [&](std::span<std::uint8_t> bytes, int count) {
        palette.colours.resize(static_cast<std::size_t>(count));
        palette.places.resize(static_cast<std::size_t>(count));
        FromFile(in, [&] {
            WriteColourWords(palette, line.round, bytes.first(2 * static_cast<std::size_t>(count)));
            return 0;
        });
    };
    if (target == kStandardStream) {
        std::vector<std::uint8_t> bytes(2 * static_cast<std::size_t>(line.colours.value_or(held)), 0);
        words(bytes, line.colours.value_or(held));
        WriteFiles(std::vector<OutputFile>{{target, std::move(bytes)}}, context);
        return;
    }
    FileRange range;
    const files::PatchReport report = PatchOutput(
        target,
        [&](std::uint64_t size) {
            // Without --colours the range is the room from the offset, then cut to the palette.
            range = PlanWordRange(size, line.offset, line.colours);
            if (!line.colours) {
                // The palette's own colours, as many as there is room for; a
                // colour left out must be black, as a GCB's unused entries are.
                for (int i = range.count; i < held; ++i)
                    if (palette.colours[static_cast<std::size_t>(i)] != 0)
                        throw InputError(ShownInput(in), palette.places[static_cast<std::size_t>(i)],
                                         "not black, but " + Printable(target) + " holds only " +
                                             std::to_string(range.count) + " colour words from offset " +
                                             ShownOffset(line.offset) + "; --colours " + std::to_string(range.count) +
                                             " leaves the rest out");
                range.count = std::min(range.count, held);
                range.bytes = 2 * static_cast<std::size_t>(range.count);
            }
            return files::PatchRange{range.offset, range.bytes};
        },
        [&](std::span<std::uint8_t> bytes) {
            if (fixedCount && !line.colours) {
                int meant = range.count;
                while (meant > 0 && palette.colours[static_cast<std::size_t>(meant - 1)] == 0) --meant;
                for (int i = meant; i < range.count; ++i) {
                    const unsigned word = bytes[2 * static_cast<std::size_t>(i)] | (bytes[2 * static_cast<std::size_t>(i) + 1] & 0x7Fu) << 8;
                    if (word == 0) continue;
                    throw InputError(ShownInput(in), "colours " + std::to_string(meant) + "-" + std::to_string(range.count - 1),
                                     "black in the palette, but " + Printable(target) + " holds other colours there (colour " +
                                         std::to_string(i) + " first), and a " + PaletteFormatName(format) +
                                         " file always holds 256 colours; nothing written: --colours " +
                                         std::to_string(meant) + " writes only the colours before them, --colours " +
                                         std::to_string(range.count) + " makes them black too");
                }
            }
            words(bytes, range.count);
        });
    ReportPatch(report, target, context);
}

void Layouts(const CommandLine& line, const Context& context)
{
    RequireFiles(line, 0, 0, "no files");
    std::string table = "layout       bits  bytes a tile  also known as             order of the bytes\n";
    for (const TileLayoutInfo& info : TileLayouts()) {
        char row[200];
        const std::string bytes = info.layout == TileLayout::Cbb ? std::to_string(info.tileBytes) + " a bank"
                                                                 : std::to_string(info.tileBytes);
        std::snprintf(row, sizeof row, "%-12s %4d  %12s  %-24s  %s\n", info.name, info.bits, bytes.c_str(),
                      LayoutAliases(info.layout).c_str(), info.summary);
        table += row;
    }
    table += "\narrangement  where tile n of a file goes in the bank (--arrangement)\n";
    for (const TileArrangementInfo& info : TileArrangements()) {
        char row[200];
        std::snprintf(row, sizeof row, "%-12s %s\n", info.name, info.summary);
        table += row;
    }
    *context.out << table;
}

const Command kCommands[] = {
    {"to-png", "to-png [--transparent INDEX] [--arrangement A] BANK.cbb PALETTE.gcb OUT.png",
     R"(A 128x128 8-bit indexed PNG: the bank's pixel indices unchanged, the
256 palette colours in order, each channel widened from 5 to 8 bits
as the editor shows it (c * 33 / 4). --transparent INDEX makes that
palette entry fully transparent (a tRNS chunk), as sprite pipelines
want of index 0. --arrangement 8x16 or 16x16 draws bank tile n where
that sprite order puts tile n, so that consecutive tiles of the bank
show as one sprite (default rows: the bank as it is).
)",
     kTransparent | kArrangement, ToPng},
    {"from-png", "from-png [--round] IN.png OUT.cbb [OUT.gcb]",
     R"(A 128x128 indexed PNG (1, 2, 4 or 8 bits a pixel) to a tile bank with
the same indices, and its palette to a GCB (entries the PNG lacks are
black). A colour that 15 bits cannot hold exactly is an error, unless
--round is given: then each channel becomes the nearest 15-bit value
(c * 33 / 4 closest to it, the lower on a tie). A PNG's transparency
(tRNS) is reported on standard error; CBB and GCB keep none.
)",
     kRound, FromPng},
    {"sheet", "sheet [--transparent INDEX] PALETTE.gcb BANK0.cbb [BANK1.cbb ... BANK7.cbb] OUT.png",
     R"(Up to eight banks as one 512x256 indexed PNG in the editor's layout:
banks 0-3 side by side on top, 4-7 below; missing banks are index 0.
--transparent INDEX as for to-png.
)",
     kTransparent, Sheet},
    {"unsheet", "unsheet [--round] SHEET.png PALETTE.gcb BANK0.cbb [BANK1.cbb ... BANK7.cbb]",
     R"(The inverse of sheet: a 512x256 indexed PNG in the editor's layout to
its palette and as many banks as names are given, bank i from its
place in the layout; the rest of the sheet is not read. --round as
for from-png.
)",
     kRound, Unsheet},
    {"palette", "palette [--round] [--from FORMAT] [--format FORMAT] IN OUT",
     R"(Converts a palette. The input's format is told from its content (RIFF,
JASC-PAL and GIMP by their header, Paint.NET and hex palettes by their
lines, GCB and ACT by their size), and by IN's extension where the
content fits more than one; text is never read as a binary format
unless its extension says so, and raw words only as IN.raw or with
--from raw. The output's format comes from OUT's extension or --format;
format names may be given in any case. GCB, ACT and raw hold up to 256
colours; the other formats keep more, and the palette's name where they
have one. Transparency that the output cannot keep is reported. Formats:
)",
     kRound | kFormat | kFrom, ConvertPalette},
    {"extract",
     "extract --layout LAYOUT [--offset N] [--tiles N] [--arrangement A] INPUT OUT.cbb\n"
     "extract ... --png OUT.png [--palette PALETTE] INPUT",
     R"(Tiles 0..N-1 of a bank from the bytes of INPUT at byte offset N
(decimal or 0x hexadecimal, default 0), in a layout of tile hardware
(see layouts; its name or a console's, in any case). --tiles defaults
to 256, or to the whole tiles INPUT holds from the offset when fewer;
the bank's other tiles are 0. Only those bytes are read, from a file,
a FIFO or standard input alike. An offset or a range past the end is
refused. --arrangement places tile n of INPUT in the bank: rows
(default) at column n % 16, row n / 16; 8x16 and 16x16 in sprite
order, consecutive tiles making one sprite (see layouts).
--png OUT.png writes the bank as a 128x128 8-bit indexed PNG instead
of a CBB, in a grey ramp of the layout's values (1 bit: black and
white, 2 bits: four greys, ..., 8 bits: 256), or in the colours of
--palette PALETTE (any palette file that palette reads; its first 256
colours, black for values it lacks).
)",
     kLayout | kOffset | kTiles | kArrangement | kPng | kPaletteFile, Extract},
    {"insert",
     "insert --layout LAYOUT [--offset N] [--tiles N] [--arrangement A] [--mask] BANK.cbb TARGET\n"
     "insert ... --png IN.png TARGET",
     R"(The inverse of extract: tiles 0..N-1 of the bank encoded into TARGET at
the offset, every other byte of TARGET kept as it was. TARGET is
patched under a lock (a second patcher waits up to 5 s, then is
refused), only the range is read, and a TARGET that changes on disk
meanwhile is refused, not written over. It is replaced through a
temporary file, or written in place when it has more than one name
(hard links), so every name sees the change. --tiles defaults to 256,
or to the whole tiles TARGET holds from the offset when fewer (the
tiles left out must be empty). Empty tiles at the bank's end over tiles
TARGET holds drawn are refused without --tiles: extract --tiles N
leaves the rest of its bank empty, and they are not meant to clear
TARGET's. Pixels whose value the layout's bits cannot hold are refused,
listing them (tile, x, y and value); --mask keeps their low bits
instead. A range past TARGET's end is refused. TARGET - writes the
encoded tiles alone. --arrangement takes tile n of TARGET from where
extract put it; messages then number tiles as TARGET holds them.
--png IN.png takes the pixels from a 128x128 indexed PNG (as extract
--png writes it) instead of a CBB: its indices are the values, its
palette plays no part.
)",
     kLayout | kOffset | kTiles | kMask | kArrangement | kPng, Insert},
    {"extract-palette", "extract-palette [--offset N] [--colours N] [--format FORMAT] INPUT OUT",
     R"(Colours from 15-bit little-endian words (a GCB's own colour form) at
byte offset N of INPUT, to a palette file; bit 15 of a word plays no
part. --colours defaults to 256, or to the whole words INPUT holds from
the offset when fewer. The format comes from OUT's extension or
--format (a GCB always holds 256 colours; the rest are black):
)",
     kOffset | kColours | kFormat, ExtractPalette},
    {"insert-palette", "insert-palette [--offset N] [--colours N] [--from FORMAT] [--round] IN TARGET",
     R"(The inverse of extract-palette: the palette file's colours as 15-bit
words into TARGET at the offset, every other byte (and bit 15 of each
word written) kept as it was, TARGET patched as by insert. --colours
defaults to the palette's colours, or to the whole words TARGET holds
from the offset when fewer (the colours left out must be black). A GCB
always holds 256 colours: black ones at its end over other colours in
TARGET are refused without --colours, as extract-palette --colours N
writes the rest black. IN's format is told from its content or named
with --from. A colour that 15 bits cannot hold exactly is refused
unless --round. TARGET - writes the words alone.
)",
     kOffset | kColours | kFrom | kRound, InsertPalette},
    {"layouts", "layouts",
     R"(Lists the tile layouts of extract and insert: bits a pixel, bytes a
tile, the console names each goes by (--layout takes them too) and the
order of the bytes. A tile is 8x8 pixels; in a plane byte bit 7 is the
leftmost pixel, and plane k holds bit k of each pixel. Below them, the
arrangements of --arrangement: where tile n of a file goes in the bank
(tile n of a bank is the 8x8 block at column n % 16, row n / 16).
Layout and arrangement names may be given in any case.
)",
     0, Layouts},
};

const Command* FindCommand(const std::string& name)
{
    for (const Command& command : kCommands)
        if (name == command.name) return &command;
    return nullptr;
}

std::string Indented(const char* text, const char* indent)
{
    std::string out;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        if (!line.empty()) out.append(indent).append(line);
        out += '\n';
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    return out;
}

std::string CommandText(const Command& command, const char* indent)
{
    std::string text = Indented(command.text, indent);
    if (command.run == ConvertPalette) {
        text += FormatTable();
        text += Indented("gcb and raw need colours that 15 bits hold exactly, or --round.\n", indent);
    }
    if (command.run == ExtractPalette) text += FormatTable();
    if (command.run == Extract || command.run == Insert) {
        std::string names = "Layouts:";
        for (const TileLayoutInfo& info : TileLayouts()) names += std::string(" ") + info.name;
        text += Indented((names + "\n").c_str(), indent);
    }
    if (command.run == Extract || command.run == Insert || command.run == ToPng) {
        std::string names = "Arrangements:";
        for (const TileArrangementInfo& info : TileArrangements()) names += std::string(" ") + info.name;
        text += Indented((names + "\n").c_str(), indent);
    }
    return text;
}

// The synopsis, its first line after `first` and each other line after `next`.
std::string Synopsis(const Command& command, const std::string& first, const std::string& next)
{
    std::string text;
    for (std::string_view rest = command.synopsis; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        text += (text.empty() ? first : next) + std::string(rest.substr(0, end)) + "\n";
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    return text;
}

std::string GeneralHelp()
{
    std::string help = std::string("Usage: ") + kProgram + " COMMAND [OPTIONS] FILES\n\n" + kIntro + "\nCommands:\n";
    for (const Command& command : kCommands) help += Synopsis(command, "  ", "  ") + CommandText(command, "      ");
    return help + "\n" + kFilesAndStatus;
}

std::string CommandHelp(const Command& command)
{
    return Synopsis(command, std::string("Usage: ") + kProgram + " ", std::string("       ") + kProgram + " ") + "\n" +
           CommandText(command, "") + "\n" + kFilesAndStatus;
}

void RefuseOptions(const CommandLine& line, const Command& command)
{
    const std::pair<Option, const char*> names[] = {
        {kRound, "--round"},           {kFormat, "--format"}, {kFrom, "--from"},       {kTransparent, "--transparent"},
        {kLayout, "--layout"},         {kOffset, "--offset"}, {kTiles, "--tiles"},     {kColours, "--colours"},
        {kMask, "--mask"},             {kArrangement, "--arrangement"}, {kPng, "--png"}, {kPaletteFile, "--palette"}};
    for (const auto& [option, name] : names)
        if ((line.given & option) && !(command.options & option))
            throw UsageError{std::string(name) + " does not apply to " + line.command};
}

}  // namespace

int RunConverter(std::span<const std::string> args, std::ostream& out, std::ostream& err, const StandardStreams& streams)
{
    try {
        const CommandLine line = Parse(args);
        const Command* command = FindCommand(line.command);
        // A text that does not reach its reader (a full disk, a closed
        // pipe) is a failure like any other write.
        const auto shown = [&out, &err](const std::string& text) {
            out << text << std::flush;
            if (out) return kSuccess;
            err << kProgram << ": standard output: write error\n";
            return kBadInput;
        };
        if (line.info == CommandLine::Info::Version) return shown(std::string(kProgram) + ' ' + PIXORIA_VERSION + '\n');
        if (line.info == CommandLine::Info::Help) {
            if (!line.command.empty() && !command) throw UsageError{"unknown command " + Printable(line.command, 60)};
            return shown(command ? CommandHelp(*command) : GeneralHelp());
        }
        if (line.error) throw *line.error;
        if (line.command.empty()) throw UsageError{"no command given"};
        if (!command) throw UsageError{"unknown command " + Printable(line.command, 60)};
        RefuseOptions(line, *command);
        command->run(line, Context{streams, err, &out});
        // Text a command printed (layouts) must reach its reader too.
        out << std::flush;
        if (!out) {
            err << kProgram << ": standard output: write error\n";
            return kBadInput;
        }
        return kSuccess;
    } catch (const UsageError& error) {
        err << kProgram << ": " << error.reason << " (see " << kProgram << " --help)\n";
        return kBadUsage;
    } catch (const InputError& error) {
        err << kProgram << ": " << Printable(error.file) << ": " << error.place << ": " << Printable(error.what(), 400)
            << '\n';
        return kBadInput;
    } catch (const std::exception& error) {
        err << kProgram << ": " << Printable(error.what(), 400) << '\n';
        return kBadInput;
    }
}

}  // namespace convert
