// The converter's dispatcher: the table of commands (name, files, help text,
// runner), the help and version texts, and RunConverter, which
// reads the line, runs its command and turns failures into exit statuses.

#include "convert/Commands.h"

#include "convert/CommandFiles.h"
#include "convert/MapCommands.h"
#include "convert/PaletteCommands.h"
#include "convert/TileCommands.h"

#ifndef PIXORIA_VERSION
// Used when the build sets no version, so that --version still prints a line. RunConverter joins
// the macro to a std::string with +, so a build that sets it must include the quotes in the value.
#define PIXORIA_VERSION "unknown"
#endif

namespace convert {

using namespace formats;

namespace {

// Starts right after the opening bracket and ends with a newline. GeneralHelp relies on both: it
// adds "\nCommands:\n" directly after this text, which gives exactly one blank line between them.
constexpr const char* kIntro = R"(Converts Pixoria's tile banks (CBB) and palettes (GCB) to and from indexed
PNG images and the palette formats of other paint programs, and the tilemaps
of tile hardware to and from pictures, with the editor's own codecs. Needs
no display.
)";

// The help's end (HelpEnd): the files, then the options of every command,
// then how outputs are written and the exit statuses.
constexpr const char* kFiles = R"(Files:
  -            in place of one input reads standard input, in place of one
               output writes standard output (binary data never to a terminal)
  An output's extension must name what is written into it (.png a PNG image,
  .cbb a bank, .gcb a GCB palette, .pal, .gpl, .act, .raw, .hex, .txt
  palettes); a name without one of these extensions is taken as given. Two
  names for one file (x.cbb and ./x.cbb, links) are refused, and so is an
  output that is also an input. Binary data is neither read from nor
  written to a terminal.
)";

// Closes every help output. The three statuses named here are promises to scripts and must stay
// equal to ExitStatus in Commands.h, whose values RunConverter returns; nothing ties the two
// together at compile time.
constexpr const char* kOutputsAndStatus = R"(Outputs are written all or none: each file through a temporary beside it,
and the old files are kept until every new one is in place, so a failed
command leaves every output as it was (standard output, written last,
cannot be taken back). A FIFO, a device or /dev/fd/N is written in place,
never replaced; so is a writable file whose folder takes no temporary, with
a line saying so. An output that is a symbolic link stays one; the file it
leads to is replaced.

Exit status: 0 success, 1 bad input or a failed write (one line on standard
error naming the file, the place in it and the reason), 2 bad usage.
)";

// A command: its usage lines come from the option table, with its files
// after its options.
struct Command {
    // The word FindCommand compares with the one on the command line. It is also the key handed to
    // UsageLines and OptionChoices, so a renamed command must be renamed for the option table as
    // well.
    const char* name;
    // Shown in the usage lines only. Nothing in this dispatcher counts or checks the arguments
    // against it, so it has to be kept in step with the runner by hand. Empty for a command
    // without files, such as layouts.
    const char* files;        // the files it takes: "BANK.cbb PALETTE.gcb OUT.png"
    // For example, extract takes "INPUT OUT.cbb" in its first form and only "INPUT" in its second,
    // because there the output is the value of --png.
    const char* secondFiles;  // those of its second form, which --png makes, or nullptr
    // Lines are broken by hand and each ends with a newline, since Indented adds an indent per
    // line but wraps nothing. A text that ends in a colon, like that of palette, leads into the
    // list OptionChoices puts after it.
    const char* text;         // what it does, for the help; then the names its options take
    // CommandText tests this for nullptr before use, because building a string_view from a null
    // pointer is undefined.
    const char* note;         // a line after those names, or nullptr
    // Returns nothing: a runner reports failure by throwing, and RunConverter picks the exit
    // status from the type of the exception. A runner that returns normally counts as a success,
    // unless text on the output stream then fails to arrive.
    void (*run)(const CommandLine&, const Context&);
};

// The order here is the order of the general help and of CommandNames. Names must be unique, as
// FindCommand stops at the first match and a second entry of the same name could never run.
const Command kCommands[] = {
    {"to-png", "BANK.cbb PALETTE.gcb OUT.png", nullptr,
     R"(A 128x128 8-bit indexed PNG: the bank's pixel indices unchanged, the
256 palette colours in order, each channel widened from 5 to 8 bits
as the editor shows it (c * 33 / 4). --transparent INDEX makes that
palette entry fully transparent (a tRNS chunk), as sprite pipelines
want of index 0. --arrangement in a sprite order (8x16, 16x16,
sprite:WxH; see layouts) draws bank tile n where that order puts tile
n, so that consecutive tiles of the bank show as one sprite (default
rows: the bank as it is); tiles past those its sprites hold (240 of
sprite:3x2) must be empty.
)",
     nullptr, ToPng},
    {"from-png", "IN.png OUT.cbb [OUT.gcb]", nullptr,
     R"(A 128x128 indexed PNG (1, 2, 4 or 8 bits a pixel) to a tile bank with
the same indices, and its palette to a GCB (entries the PNG lacks are
black). A colour that 15 bits cannot hold exactly is an error, unless
--round is given: then each channel becomes the nearest 15-bit value
(c * 33 / 4 closest to it, the lower on a tie). A PNG's transparency
(tRNS) is reported on standard error; CBB and GCB keep none.
)",
     nullptr, FromPng},
    {"sheet", "PALETTE.gcb BANK0.cbb [BANK1.cbb ... BANK7.cbb] OUT.png", nullptr,
     R"(Up to eight banks as one 512x256 indexed PNG in the editor's layout:
banks 0-3 side by side on top, 4-7 below; missing banks are index 0.
--transparent INDEX as for to-png.
)",
     nullptr, Sheet},
    {"unsheet", "SHEET.png PALETTE.gcb BANK0.cbb [BANK1.cbb ... BANK7.cbb]", nullptr,
     R"(The inverse of sheet: a 512x256 indexed PNG in the editor's layout to
its palette and as many banks as names are given, bank i from its
place in the layout; the rest of the sheet is not read. --round as
for from-png.
)",
     nullptr, Unsheet},
    {"palette", "IN OUT", nullptr,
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
     "gcb and raw need colours that 15 bits hold exactly, or --round.\n", ConvertPalette},
    {"extract", "INPUT OUT.cbb", "INPUT",
     R"(Tiles 0..N-1 of a bank from the bytes of INPUT at byte offset N
(decimal or 0x hexadecimal, default 0), in a layout of tile hardware
(see layouts; its name or a console's, in any case). --tiles defaults
to 256, or to the whole tiles INPUT holds from the offset when fewer;
the bank's other tiles are 0. Only those bytes are read, from a file,
a FIFO or standard input alike. An offset or a range past the end is
refused. --arrangement places tile n of INPUT in the bank: rows
(default) at column n % 16, row n / 16; 8x16, 16x16, sprite:WxH and
sprite:WxH:columns (W by H tiles, 1-8 each, a sprite's tiles in rows
or in columns) in sprite order, consecutive tiles making one sprite,
as many whole sprites a row as fit (see layouts). --tiles then
defaults to no more than the sprites hold (240 of sprite:3x2); more
is refused.
--png OUT.png writes the bank as a 128x128 8-bit indexed PNG instead
of a CBB, in a grey ramp of the layout's values (1 bit: black and
white, 2 bits: four greys, ..., 8 bits: 256), or in the colours of
--palette PALETTE (any palette file that palette reads; its first 256
colours, black for values it lacks).
)",
     nullptr, Extract},
    {"insert", "BANK.cbb TARGET", "TARGET",
     R"(The inverse of extract: tiles 0..N-1 of the bank encoded into TARGET at
the offset, every other byte of TARGET kept as it was. TARGET is
patched in place under a lock (a second patcher waits up to 5 s, then
is refused), and only the bytes that change are written, so its owner,
mode, ACLs, extended attributes, hard links and other writers' bytes
stay. Their old content goes first to a journal beside TARGET
(.pixoria-journal-DEVICE-INODE; in the state folder when the folder
takes no new file or TARGET has more than one name), removed once the
new bytes are on disk: after a crash or a
kill at any point, the next patch or read of TARGET finds the journal
and leaves the range wholly old or wholly new, in one line. What the
journal cannot protect: a program that ignores the lock and writes
inside the range during the patch. --tiles defaults to 256,
or to the whole tiles TARGET holds from the offset when fewer (the
tiles left out must be empty). Empty tiles at the bank's end over tiles
TARGET holds drawn are refused without --tiles: extract --tiles N
leaves the rest of its bank empty, and they are not meant to clear
TARGET's. Pixels whose value the layout's bits cannot hold are refused,
listing them (tile, x, y and value); --mask keeps their low bits
instead. A range past TARGET's end is refused. TARGET - writes the
encoded tiles alone. --arrangement takes tile n of TARGET from where
extract put it; messages then number tiles as TARGET holds them.
--tiles defaults and is bounded as for extract, and bank tiles beside
or below the sprites must be empty without --tiles.
--png IN.png takes the pixels from a 128x128 indexed PNG (as extract
--png writes it) instead of a CBB: its indices are the values, its
palette plays no part.
)",
     nullptr, Insert},
    {"extract-palette", "INPUT OUT", nullptr,
     R"(Colours from colour words at byte offset N of INPUT, to a palette file.
--words names the words' console format (default bgr15: 15-bit
little-endian words, a GCB's own colour form); the bits of a word that
are not its colour play no part. --colours defaults to 256, or to the
whole words INPUT holds from the offset when fewer. The format comes
from OUT's extension or --format (a GCB always holds 256 colours; the
rest are black):
)",
     "Bits shown as x, - or 0 are the file's. A channel of n bits becomes 8 with\n"
     "its bits repeated below (3 bits v: v<<5 | v<<2 | v>>1). Words other than\n"
     "bgr15 need a palette format of 8 bits a channel (not gcb or raw).\n",
     ExtractPalette},
    {"insert-palette", "IN TARGET", nullptr,
     R"(The inverse of extract-palette: the palette file's colours as colour
words of --words (default bgr15) into TARGET at the offset, every other
byte (and the file's bits of each word written) kept as it was, TARGET
patched as by insert; a word that already shows its colour stays as it
is. --colours defaults to the palette's colours, or to the whole words
TARGET holds from the offset when fewer (the colours left out must be
black). A GCB always holds 256 colours: black ones at its end over
other colours in TARGET are refused without --colours, as
extract-palette --colours N writes the rest black. IN's format is told
from its content or named with --from. A colour that no word of the
format shows exactly is refused unless --round: then each channel
becomes the nearest level (the lower on a tie), and for nes the word is
the master palette's nearest colour (squared RGB distance, the lower
entry on a tie). TARGET - writes the words alone.
)",
     "Bits shown as x, - or 0 are the file's, kept as they were.\n", InsertPalette},
    {"map-to-png", "MAP TILES.cbb [TILES1.cbb ...] OUT.png", nullptr,
     R"(A tilemap drawn into an 8-bit indexed PNG, 8x8 pixels a cell. The map
is read from MAP at byte offset --offset N (default 0) in the format
of --map-format, --width by --height cells (default the format's usual
size, listed below); gbc's attribute map from --attributes FILE, or from
MAP, at --attributes-offset N (one of the two is needed). The tiles come
from CBB files, one a bank, or with --layout from one file of tiles in
that layout at --tiles-offset N, 256 a bank. Map tile N is tile N % 256
of bank B + N / 256, B from --first-bank (default 0); a cell naming a
tile that no file holds is refused. A cell draws its tile flipped as it
says, and a value v below the colours of a palette row (16; 4 for nes
and gbc) as index colours * row + v; a value wider than a row stays v.
The colours are those of --palette PALETTE (any palette file that
palette reads; black for indices it lacks), or without one a grey ramp
of the indices the format names and the picture holds.
)",
     nullptr, MapToPng},
    {"png-to-map", "IN.png OUT.map OUT.gcb TILES.cbb [TILES1.cbb ...]", nullptr,
     R"(The inverse of map-to-png: an indexed PNG whose sides are whole 8x8
cells cut into unique tiles and a map of --map-format, as many cells
as the picture holds. In a format with palette rows, all the indices
of a block lie in one row of its colours (16; 4 for nes and gbc): the
cell takes the row, index / colours, and its tile the values index %
colours, so that one tile serves every row; nes gives a whole 16x16
area one row. In a format with one row the tiles hold the indices as
they are. Where the format has flips, a tile mirrored, upside down or
both is that tile again, the cell flipped. Tiles are numbered in the
order they first show from the format's lowest number; tile N goes to
bank N / 256, the CBB files in order (those named past the tiles'
banks hold none), or with --layout to one file of tiles 0 to the
highest in that layout. The map goes to OUT.map, gbc's attribute map
to --attributes FILE, and the PNG's palette to OUT.gcb (black past its
entries; --round as for from-png). A picture that needs more unique
tiles or palette rows than the format has, or a block whose colours
span two rows, is refused, saying which; nothing is written then.
)",
     nullptr, PngToMap},
    {"layouts", "", nullptr,
     R"(Lists the tile layouts of extract and insert: bits a pixel, bytes a
tile, the console names each goes by (--layout takes them too) and the
order of the bytes. A tile is 8x8 pixels; in a plane byte bit 7 is the
leftmost pixel, and plane k holds bit k of each pixel. Below them, the
arrangements of --arrangement: where tile n of a file goes in the bank
(tile n of a bank is the 8x8 block at column n % 16, row n / 16).
Layout and arrangement names may be given in any case.
)",
     nullptr, Layouts},
};

// Compares exactly, so case matters: "Sheet" does not find sheet. The pointer leads into the
// constant table and stays valid for the whole run. An unknown name and an empty one both give
// nullptr, and RunConverter has to tell these two apart itself.
const Command* FindCommand(const std::string& name)
{
    for (const Command& command : kCommands)
        if (name == command.name) return &command;
    return nullptr;
}

// Puts the indent before each line that has text and ends every line with a newline. With an
// indent of two spaces, "a\n\nb" becomes "  a\n\n  b\n": the blank line stays bare and the missing
// last newline is added. An empty text gives an empty string.
std::string Indented(const char* text, const char* indent)
{
    std::string out;
    for (std::string_view rest = text; !rest.empty();) {
        // On a last line without a newline this is npos, and substr(0, npos) then takes all that
        // is left.
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // Skipping the indent on blank lines keeps trailing spaces out of the help.
        if (!line.empty()) out.append(indent).append(line);
        out += '\n';
        // The npos case needs its own branch, since npos + 1 wraps round to 0 and would take the
        // same line again for ever. When the text ends with a newline, end + 1 equals the length,
        // which substr allows; the rest is then empty and the loop stops without adding a blank
        // line.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    return out;
}

// What the command does, then the names its options take and its note.
std::string CommandText(const Command& command, const char* indent)
{
    // OptionChoices is given the indent and its result is joined as it comes, so it must not be
    // passed through Indented a second time.
    std::string text = Indented(command.text, indent) + OptionChoices(command.name, indent);
    if (command.note) text += Indented(command.note, indent);
    return text;
}

// The usage lines, the first after `first` and each other after `next`.
std::string Synopsis(const Command& command, const std::string& first, const std::string& next)
{
    std::string text;
    // An empty text marks the first line, so no counter is needed. A command with two usage lines
    // gets `first` before one and `next` before the other; GeneralHelp passes the same indent for
    // both, while CommandHelp passes two different leads.
    for (const std::string& line : UsageLines(command.name, command.files, command.secondFiles))
        text += (text.empty() ? first : next) + line + "\n";
    return text;
}

// The help's end: the files, the options of every command, how outputs are
// written, the exit statuses.
std::string HelpEnd()
{
    // The conversion of kFiles to std::string comes first because two plain character pointers
    // cannot be added. Both fixed texts end with a newline, so the "\n" in front of "Options:"
    // makes a blank line instead of ending one.
    return std::string(kFiles) + "\nOptions:\n" + OptionsHelp() + "\n" + kOutputsAndStatus;
}

// Built from the same table that RunConverter dispatches on, so a command added there shows up
// here without further work.
std::string GeneralHelp()
{
    std::string help = std::string("Usage: ") + kProgram + " COMMAND [OPTIONS] FILES\n\n" + kIntro + "\nCommands:\n";
    // Usage lines are set in by two spaces and the description by six, so that the commands stand
    // out when the long list is scanned.
    for (const Command& command : kCommands) help += Synopsis(command, "  ", "  ") + CommandText(command, "      ");
    return help + "\n" + HelpEnd();
}

// Help for one command uses the same pieces as the general help, but the description is not
// indented and the introduction is left out.
std::string CommandHelp(const Command& command)
{
    // The seven spaces are as wide as "Usage: ", so the program name of a second usage line stands
    // under that of the first. Synopsis ends each line itself, so the "\n" after it is a blank
    // line.
    return Synopsis(command, std::string("Usage: ") + kProgram + " ", std::string("       ") + kProgram + " ") + "\n" +
           CommandText(command, "") + "\n" + HelpEnd();
}

}  // namespace

// Read from the table, not from a second list, so the names cannot drift from what RunConverter
// accepts.
std::vector<std::string> CommandNames()
{
    std::vector<std::string> names;
    for (const Command& command : kCommands) names.push_back(command.name);
    return names;
}

// Decides in a fixed order: version, help, a faulty line, no command, an unknown command, refused
// options, and only then the run. Each failure leaves as an exception or as a returned status, and
// exceptions derived from std::exception are caught here, so the caller needs only the returned
// number.
int RunConverter(std::span<const std::string> args, std::ostream& out, std::ostream& err, const StandardStreams& streams)
{
    try {
        // A fault that is recorded in line.error is not raised at once. It waits until version and
        // help have been answered, so a request for help still works on a line that has something
        // else wrong with it.
        const CommandLine line = ReadCommandLine(args);
        // Looked up before it is known whether a command is needed. A nullptr is no error yet,
        // because --version and the general help do without one.
        const Command* command = FindCommand(line.command);
        // A text that does not reach its reader (a full disk, a closed
        // pipe) is a failure like any other write.
        const auto shown = [&out, &err](const std::string& text) {
            // Without the flush the text could still sit in the stream's buffer, and the test on
            // the next line would report success for a write that fails later.
            out << text << std::flush;
            if (out) return kSuccess;
            err << kProgram << ": standard output: write error\n";
            return kBadInput;
        };
        // Comes before any check of the command, so an unknown name beside --version does no harm.
        if (line.info == CommandLine::Info::Version) return shown(std::string(kProgram) + ' ' + PIXORIA_VERSION + '\n');
        if (line.info == CommandLine::Info::Help) {
            // An empty name means the general help was asked for, while a name that is not in the
            // table is bad usage. Without this test a misspelt command would quietly get the
            // general help and status 0.
            if (!line.command.empty() && !command) throw UsageError{"unknown command " + Printable(line.command, 60)};
            return shown(command ? CommandHelp(*command) : GeneralHelp());
        }
        if (line.error) throw *line.error;
        // Must stand before the test of `command`: FindCommand also returns nullptr for an empty
        // name, and the user would be told of an unknown command with no name.
        if (line.command.empty()) throw UsageError{"no command given"};
        if (!command) throw UsageError{"unknown command " + Printable(line.command, 60)};
        // Runs before the command does, so a line refused here ends with nothing converted.
        RefuseOptions(line);
        // The Context is a temporary that holds for this call only, so a runner must not keep a
        // reference to it. The command's notices and printed text go through the streams handed in
        // here, which lets a caller collect them.
        command->run(line, Context{streams, err, &out});
        // Text a command printed (layouts) must reach its reader too.
        out << std::flush;
        // Reached after the runner has finished, so a status of 1 from here does not mean that the
        // command's files were left unwritten. For a command that prints nothing the flush has
        // nothing to send.
        if (!out) {
            err << kProgram << ": standard output: write error\n";
            return kBadInput;
        }
        return kSuccess;
    } catch (const UsageError& error) {
        // The only way to status 2. The line points to --help because the mistake lies in how the
        // program was called, not in a file.
        err << kProgram << ": " << error.reason << " (see " << kProgram << " --help)\n";
        return kBadUsage;
    } catch (const InputError& error) {
        // Reads as file, place, reason, for example "a.cbb: size: 100 bytes; a CBB file holds
        // exactly 16384 bytes". Handlers are tried in order, so this one stands before the general
        // one, which knows no file or place.
        err << kProgram << ": " << Printable(error.file) << ": " << error.place << ": " << Printable(error.what(), 400)
            << '\n';
        return kBadInput;
    } catch (const std::exception& error) {
        // Takes what is left, such as std::bad_alloc when memory runs out, so that this too ends
        // in one line and a status instead of ending the process abruptly.
        err << kProgram << ": " << Printable(error.what(), 400) << '\n';
        return kBadInput;
    }
}

}  // namespace convert
