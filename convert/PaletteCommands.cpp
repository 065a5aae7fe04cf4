// The commands on palettes: palette, extract-palette and insert-palette.

#include "convert/PaletteCommands.h"

#include "formats/FileKinds.h"
#include "formats/TileLayouts.h"
#include "platform/files/FileNames.h"

#include <algorithm>

namespace convert {

using namespace formats;

namespace {

// Gives the palette its name from a path: the directories and the last extension go, so
// "art/sky.day.pal" becomes "sky.day". A dot at the very start is part of the name, so ".pal"
// stays as it is instead of becoming empty.
std::string Stem(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Every palette format's name, as --format and --from take them.
std::string FormatNames()
{
    std::string names;
    for (const PaletteFormatInfo& info : PaletteFormatTable()) names += std::string(names.empty() ? "" : ", ") + info.name;
    return names;
}

// Turns the text of --format or --from into a format, or throws a UsageError that lists the names
// it could have been. Some callers drop the result and want only that check.
PaletteFormat FormatNamed(const std::string& name)
{
    const std::optional<PaletteFormat> format = PaletteFormatFromName(name);
    if (!format) throw UsageError{"unknown format " + Printable(name, 60) + " (" + FormatNames() + ")"};
    return *format;
}

// The format of a palette written to `out`: --format, else told by the name's
// extension. A picture's or a bank's name counts as GCB, to be refused with
// the others as a name of another kind, with its hint.
PaletteFormat OutputFormat(const CommandLine& line, const std::string& out)
{
    // --format goes before the name's extension, so a palette can be written under a name that
    // tells another format or none.
    if (line.format) return FormatNamed(*line.format);
    if (const std::optional<PaletteFormat> format = PaletteFormatFromExtension(out)) return *format;
    if (files::LowerExtension(out) == "png" || KindByName(out) == FileKind::Bank) return PaletteFormat::Gcb;
    throw UsageError{"cannot tell the output format from the name " + Printable(ShownOutput(out)) +
                     "; give --format with one of " + FormatNames()};
}

// The colour words' format that --words names, bgr15 when not given.
ColourWordFormat WordFormat(const CommandLine& line)
{
    if (!line.words) return ColourWordFormat::Bgr15;
    const std::optional<ColourWordFormat> format = ColourWordFormatNamed(*line.words);
    if (!format)
        throw UsageError{"unknown colour words " + Printable(*line.words, 60) + " (" + ColourWordFormatNames() + ")"};
    return *format;
}

}  // namespace

// Everything that can be refused from the command line alone is refused before the input is read:
// the number of files, --from, the output's format, then the plan. The palette is then read whole,
// turned into the output's format in memory and written, and lost transparency is told last.
void ConvertPalette(const CommandLine& line, const Context& context)
{
    RequireFiles(line, 2, 2, "IN OUT");
    const std::string& in = line.files[0];
    const std::string& out = line.files[1];
    if (line.from) FormatNamed(*line.from);  // a usage error before anything is read
    const PaletteFormat outFormat = OutputFormat(line, out);
    const std::vector<Target> outputs{{out, Kind::Palette, outFormat}};
    CheckPlan(line, context, {in}, outputs);

    const std::vector<std::uint8_t> bytes = ReadInput(in, context.streams, kPaletteInputLimit, "a palette file is at most 1 MiB");
    const Palette palette = FromFile(in, [&] {
        // --from skips the detection altogether. Standard input has no name whose extension could
        // help, so an empty one is passed and the bytes have to tell the format.
        return ReadPalette(bytes, line.from ? FormatNamed(*line.from)
                                            : DetectPaletteFormat(bytes, in == kStandardStream ? std::string() : in));
    });
    // Named after OUT, else after IN when OUT is standard output, and "Palette" when both are
    // streams.
    const std::string name = Stem(out == kStandardStream ? (in == kStandardStream ? "Palette" : in) : out);
    // The conversion runs under the input's name, although it makes the output, because what it
    // can refuse is a colour of the input. It is done before Write is called, so a refused palette
    // writes nothing.
    Write(outputs, {FromFile(in, [&] { return WritePalette(palette, outFormat, line.round, name); })}, context);
    // A notice and not an error: the file is already written. It goes to the error stream because
    // the palette itself may be going to standard output.
    if (const DroppedTransparency dropped = TransparencyDropped(palette, outFormat); !dropped.empty()) {
        const std::string kept = outFormat == PaletteFormat::Act ? "keeps one transparent colour" : "keeps no transparency";
        context.err << kProgram << ": " << Printable(ShownInput(in)) << ": "
                    << Transparency("colour", "colours", dropped.transparent, dropped.partly) << "; "
                    << WhatGoes(outputs[0]) << " " << kept << "\n";
    }
}

// Reads colour words out of any file at --offset and writes them as a palette file. The two
// formats, of the words and of the output, are settled first, because not every pair can be
// written exactly.
void ExtractPalette(const CommandLine& line, const Context& context)
{
    RequireFiles(line, 2, 2, "INPUT OUT");
    const std::string& in = line.files[0];
    const std::string& out = line.files[1];
    const ColourWordFormat wordFormat = WordFormat(line);
    const PaletteFormat format = OutputFormat(line, out);
    const std::vector<Target> outputs{{out, Kind::Palette, format}};
    CheckPlan(line, context, {in}, outputs);
    // The words' colours are exact in 8 bits a channel; only bgr15's are
    // exact in a palette of 15-bit words too.
    if (wordFormat != ColourWordFormat::Bgr15 && (format == PaletteFormat::Gcb || format == PaletteFormat::RawWords))
        throw UsageError{std::string("--words ") + ColourWordInfo(wordFormat).name +
                         " gives colours of 8 bits a channel, which " + FormatInfo(format).what +
                         " cannot hold exactly; name OUT for another palette format (.pal, .gpl, .act, .hex, .txt) or "
                         "give --format"};
    const std::size_t wordBytes = ColourWordInfo(wordFormat).bytes;
    // The length asked for is the words' size times --colours, or times kGcbColours without it: 16
    // colours of two-byte words are 32 bytes. The lambda works out the range again from the
    // input's size, by the same PlanWordRange that InsertPalette uses.
    const std::vector<std::uint8_t> words = ReadInputPart(
        in, context.streams, line.offset, wordBytes * static_cast<std::size_t>(line.colours.value_or(kGcbColours)),
        [&](std::uint64_t size) { return PlanWordRange(size, line.offset, line.colours, wordFormat).bytes; },
        NoticeTo(context));
    const Palette palette = ColoursFromWords(words, line.offset, wordFormat);
    const std::string name = Stem(out == kStandardStream ? (in == kStandardStream ? "Palette" : in) : out);
    // Rounding is off because nothing is left to round: the check above has refused the pairs that
    // would need it, and --round does not apply to this command.
    Write(outputs, {FromFile(in, [&] { return WritePalette(palette, format, false, name); })}, context);
}

// The reverse of ExtractPalette: writes a palette's colours as words into an existing target at
// --offset, or as bare words to standard output. The palette is read and checked first;
// PatchOutput then asks one lambda which bytes to change and has the other change them.
void InsertPalette(const CommandLine& line, const Context& context)
{
    RequireFiles(line, 2, 2, "IN TARGET");
    const std::string& in = line.files[0];
    const std::string& target = line.files[1];
    if (line.from) FormatNamed(*line.from);
    const ColourWordFormat wordFormat = WordFormat(line);
    const std::size_t wordBytes = ColourWordInfo(wordFormat).bytes;
    CheckPatch(line, context, in, target, "colour words");
    const std::vector<std::uint8_t> file = ReadInput(in, context.streams, kPaletteInputLimit, "a palette file is at most 1 MiB");
    // As `palette` reads its input: the name's extension decides between formats the content fits.
    const PaletteFormat format = FromFile(in, [&] {
        return line.from ? FormatNamed(*line.from) : DetectPaletteFormat(file, in == kStandardStream ? std::string() : in);
    });
    // Not const, because the words lambda below cuts it to the colours that are written.
    Palette palette = FromFile(in, [&] { return ReadPalette(file, format); });
    const int held = static_cast<int>(palette.colours.size());
    // A palette that is too short is refused, not filled up, so the resize in words can only
    // shorten it and never adds colours the file did not hold.
    if (line.colours && *line.colours > held)
        throw InputError(ShownInput(in), "colours",
                         std::to_string(held) + " in the palette, fewer than --colours " + std::to_string(*line.colours));

    // A GCB, or an ACT without its count, always holds 256 colours: the black
    // ones at its end may be colours never extracted rather than colours.
    const bool fixedCount = format == PaletteFormat::Gcb || (format == PaletteFormat::Act && file.size() == 768);
    // Colours and places are cut together because they run side by side, one place for each
    // colour. The cut is for good, so every check that looks at the palette's later colours must
    // come before this is called.
    const auto words = [&](std::span<std::uint8_t> bytes, int count) {
        palette.colours.resize(static_cast<std::size_t>(count));
        palette.places.resize(static_cast<std::size_t>(count));
        FromFile(in, [&] {
            WriteColourWords(palette, line.round, bytes.first(wordBytes * static_cast<std::size_t>(count)), wordFormat);
            return 0;
        });
    };
    // Standard output has no bytes to keep, so a buffer of just the words is filled and written
    // instead of a patch.
    if (target == kStandardStream) {
        std::vector<std::uint8_t> bytes(wordBytes * static_cast<std::size_t>(line.colours.value_or(held)), 0);
        words(bytes, line.colours.value_or(held));
        WriteFiles(std::vector<OutputFile>{{target, std::move(bytes)}}, context);
        return;
    }
    // Shared by the two lambdas: the first sets it from the target's size and the second relies on
    // its count, so the first must have run.
    FileRange range;
    const files::PatchReport report = PatchOutput(
        target,
        [&](std::uint64_t size) {
            // Without --colours the range is the room from the offset, then cut to the palette.
            range = PlanWordRange(size, line.offset, line.colours, wordFormat);
            // With --colours the user has chosen the count, and the colours beyond it are left out
            // without a look at whether they are black.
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
                // The smaller of room and palette wins: 4 colours with room for 100 give 4, and
                // 256 colours with room for 16 give 16, once colours 16 to 255 have proved black.
                // The bytes must follow the new count, or the patch would cover words that get no
                // colour.
                range.count = std::min(range.count, held);
                range.bytes = wordBytes * static_cast<std::size_t>(range.count);
            }
            return files::PatchRange{range.offset, range.bytes};
        },
        [&](std::span<std::uint8_t> bytes) {
            // Giving --colours says that the black colours are meant, so the check is skipped.
            if (fixedCount && !line.colours) {
                // Becomes the number of colours up to the last that is not black. A GCB with 16
                // colours and 240 black ones after them gives 16, and the target's words 16 to 255
                // are then looked at.
                int meant = range.count;
                while (meant > 0 && palette.colours[static_cast<std::size_t>(meant - 1)] == 0) --meant;
                for (int i = meant; i < range.count; ++i) {
                    // A word that already reads as black loses no colour by being written black,
                    // so only another colour in the target stops the insert.
                    if (ReadColourWord(wordFormat, bytes.subspan(wordBytes * static_cast<std::size_t>(i), wordBytes)) == 0)
                        continue;
                    // Thrown before words is called, so the bytes handed to this lambda are still
                    // as they were.
                    throw InputError(ShownInput(in), "colours " + std::to_string(meant) + "-" + std::to_string(range.count - 1),
                                     "black in the palette, but " + Printable(target) + " holds other colours there (colour " +
                                         std::to_string(i) + " first), and a " + PaletteFormatName(format) +
                                         " file always holds 256 colours; nothing written: --colours " +
                                         std::to_string(meant) + " writes only the colours before them, --colours " +
                                         std::to_string(range.count) + " makes them black too");
                }
            }
            // By now range.count is no more than the palette holds, and range.bytes is that count
            // times the word's size, so the words fill the patch exactly.
            words(bytes, range.count);
        });
    ReportPatch(report, target, context);
}

}  // namespace convert
