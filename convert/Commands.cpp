#include "Commands.h"

#include "Conversions.h"
#include "FileAccess.h"
#include "IndexedPng.h"
#include "InputError.h"
#include "PaletteFormats.h"

#include <algorithm>
#include <optional>
#include <vector>

#ifndef PIXORIA_VERSION
#define PIXORIA_VERSION "unknown"
#endif

namespace convert {

namespace {

constexpr const char* kProgram = "pixoria-convert";

constexpr const char* kHelp = R"(Usage: pixoria-convert COMMAND [OPTIONS] FILES

Converts Pixoria's tile banks (CBB) and palettes (GCB) to and from indexed
PNG images and the palette formats of other paint programs, with the editor's
own codecs. Needs no display.

Commands:
  to-png BANK.cbb PALETTE.gcb OUT.png
      A 128x128 8-bit indexed PNG: the bank's pixel indices unchanged, the
      256 palette colours in order, each channel widened from 5 to 8 bits
      as the editor shows it (c * 33 / 4).
  from-png [--round] IN.png OUT.cbb [OUT.gcb]
      A 128x128 indexed PNG (1, 2, 4 or 8 bits a pixel) to a tile bank with
      the same indices, and its palette to a GCB (entries the PNG lacks are
      black). A colour that 15 bits cannot hold exactly is an error, unless
      --round is given: then each channel keeps its top five bits, as the
      editor's save does.
  sheet OUT.png PALETTE.gcb BANK0.cbb [BANK1.cbb ... BANK7.cbb]
      Up to eight banks as one 512x256 indexed PNG in the editor's layout:
      banks 0-3 side by side on top, 4-7 below; missing banks are index 0.
  palette [--round] [--format FORMAT] IN OUT
      Converts a palette. The input's format is told from its content; the
      output's from OUT's extension or --format:
        gcb   .gcb  Pixoria palette, 256 15-bit words
        jasc  .pal  JASC-PAL (Paint Shop Pro and others)
        gpl   .gpl  GIMP palette
        act   .act  Adobe colour table
        raw   .raw  raw little-endian 15-bit words, one a colour
      gcb and raw need colours that 15 bits hold exactly, or --round.

Options:
  --help       show this text and exit
  --version    show the version and exit

Outputs are written through a temporary file: a failed conversion leaves no
partial file and an existing one unchanged.

Exit status: 0 success, 1 bad input (one line on standard error naming the
file, the place in it and the reason), 2 bad usage.
)";

struct UsageError {
    std::string reason;
};

struct CommandLine {
    std::string command;
    std::vector<std::string> files;
    bool round = false;
    std::optional<std::string> format;
    bool help = false;
};

CommandLine Parse(std::span<const std::string> args)
{
    CommandLine line;
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "-h")) {
            line.help = true;
        } else if (options && arg == "--round") {
            line.round = true;
        } else if (options && arg == "--format") {
            if (i + 1 == args.size()) throw UsageError{"--format needs a format"};
            line.format = args[++i];
        } else if (options && arg.starts_with("--format=")) {
            line.format = arg.substr(9);
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"unknown option " + Printable(arg, 60)};
        } else if (line.command.empty()) {
            line.command = arg;
        } else {
            line.files.push_back(arg);
        }
    }
    return line;
}

void RequireFiles(const CommandLine& line, std::size_t least, std::size_t most, const char* shape)
{
    if (line.files.size() < least || line.files.size() > most)
        throw UsageError{line.command + " takes " + shape};
}

void Refuse(const CommandLine& line, bool given, const char* option)
{
    if (given) throw UsageError{std::string(option) + " does not apply to " + line.command};
}

// Runs a reader of bytes, naming the file in what it throws.
template <typename Read>
auto FromFile(const std::string& path, Read read)
{
    try {
        return read();
    } catch (InputError& error) {
        if (error.file.empty()) error.file = path;
        throw;
    }
}

CbbImage ReadCbb(const std::string& path)
{
    const std::vector<std::uint8_t> bytes =
        ReadFileBounded(path, kCbbFileBytes, "a CBB file holds exactly 16384 bytes");
    return FromFile(path, [&] { return CbbFromFile(bytes); });
}

GcbImage ReadGcb(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = ReadFileBounded(path, kGcbFileBytes, "a GCB file holds exactly 512 bytes");
    return FromFile(path, [&] { return GcbFromFile(bytes); });
}

std::string Stem(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

void ToPng(const CommandLine& line)
{
    RequireFiles(line, 3, 3, "BANK.cbb PALETTE.gcb OUT.png");
    Refuse(line, line.round, "--round");
    Refuse(line, line.format.has_value(), "--format");
    const CbbImage bank = ReadCbb(line.files[0]);
    const GcbImage palette = ReadGcb(line.files[1]);
    const OutputFile png{line.files[2], BankToPng(bank, palette)};
    WriteFilesAtomic(std::span(&png, 1));
}

void FromPng(const CommandLine& line)
{
    RequireFiles(line, 2, 3, "IN.png OUT.cbb [OUT.gcb]");
    Refuse(line, line.format.has_value(), "--format");
    if (line.files.size() == 3 && line.files[1] == line.files[2])
        throw UsageError{"the bank and the palette need two different output files"};
    const std::string& in = line.files[0];
    const std::vector<std::uint8_t> png =
        ReadFileBounded(in, kPngInputLimit, "more than a PNG of 128x128 pixels needs; the limit is 16 MiB");
    const BankAndPalette converted = FromFile(in, [&] { return PngToBank(png, line.round); });
    std::vector<OutputFile> outputs{{line.files[1], {converted.bank.begin(), converted.bank.end()}}};
    if (line.files.size() == 3) outputs.push_back({line.files[2], {converted.palette.begin(), converted.palette.end()}});
    WriteFilesAtomic(outputs);
}

void Sheet(const CommandLine& line)
{
    RequireFiles(line, 3, 2 + kMaxSheetBanks, "OUT.png PALETTE.gcb BANK0.cbb [BANK1.cbb ... BANK7.cbb]");
    Refuse(line, line.round, "--round");
    Refuse(line, line.format.has_value(), "--format");
    const GcbImage palette = ReadGcb(line.files[1]);
    std::vector<CbbImage> banks;
    for (std::size_t i = 2; i < line.files.size(); ++i) banks.push_back(ReadCbb(line.files[i]));
    const OutputFile png{line.files[0], SheetToPng(banks, palette)};
    WriteFilesAtomic(std::span(&png, 1));
}

void ConvertPalette(const CommandLine& line)
{
    RequireFiles(line, 2, 2, "IN OUT");
    const std::string& in = line.files[0];
    const std::string& outPath = line.files[1];
    std::optional<PaletteFormat> outFormat;
    if (line.format) {
        outFormat = PaletteFormatFromName(*line.format);
        if (!outFormat) throw UsageError{"unknown format " + Printable(*line.format, 60) + " (gcb, jasc, gpl, act, raw)"};
    } else {
        outFormat = PaletteFormatFromExtension(outPath);
        if (!outFormat)
            throw UsageError{"cannot tell the output format from the name " + Printable(outPath) +
                             "; give --format gcb, jasc, gpl, act or raw"};
    }
    const std::vector<std::uint8_t> bytes =
        ReadFileBounded(in, kPaletteInputLimit, "a palette file is at most 1 MiB");
    const Palette palette = FromFile(in, [&] { return ReadPalette(bytes, DetectPaletteFormat(bytes)); });
    const OutputFile out{outPath, FromFile(in, [&] { return WritePalette(palette, *outFormat, line.round, Stem(outPath)); })};
    WriteFilesAtomic(std::span(&out, 1));
}

}  // namespace

int RunConverter(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    try {
        if (!args.empty() && args[0] == "--version") {
            out << kProgram << ' ' << PIXORIA_VERSION << '\n';
            return kSuccess;
        }
        const CommandLine line = Parse(args);
        if (line.help) {
            out << kHelp;
            return kSuccess;
        }
        if (line.command.empty()) throw UsageError{"no command given"};
        if (line.command == "to-png")
            ToPng(line);
        else if (line.command == "from-png")
            FromPng(line);
        else if (line.command == "sheet")
            Sheet(line);
        else if (line.command == "palette")
            ConvertPalette(line);
        else
            throw UsageError{"unknown command " + Printable(line.command, 60)};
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
