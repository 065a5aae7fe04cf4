// The converter's options: the table, and the reading, refusal and help
// that come from it.

#include "convert/Options.h"

#include "convert/FileAccess.h"
#include "formats/ColourWords.h"
#include "formats/InputError.h"
#include "formats/MapFormats.h"
#include "formats/PaletteFormats.h"
#include "formats/TileArrangement.h"
#include "formats/TileLayouts.h"
#include "formats/TypedValues.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace convert {

using namespace formats;

namespace {

// ---- The names the options' values take, for the help.

std::string LayoutNames(const char* indent)
{
    // The table is walked at each call, so a layout added to TileLayouts shows in the help with no
    // change here. The names share one line, each with a space before it.
    std::string names = std::string(indent) + "Layouts:";
    for (const TileLayoutInfo& info : TileLayouts()) names += std::string(" ") + info.name;
    return names + "\n";
}

std::string ArrangementNames(const char* indent)
{
    // The two sprite forms are written out by hand because W and H vary and so cannot be rows of
    // TileArrangements. A change to the sizes the sprite form takes has to be made in this text
    // too.
    std::string names = std::string(indent) + "Arrangements:";
    for (const TileArrangementInfo& info : TileArrangements()) names += std::string(" ") + info.name;
    return names + " sprite:WxH sprite:WxH:columns (W, H: 1-8 tiles)\n";
}

// One line a row of the palette formats' table; its columns stand where
// they are, whatever the indent.
std::string FormatTable(const char*)
{
    // The parameter stays unnamed because the indent is not used, but it must be there for the
    // function to fit Option::choices.
    std::string table;
    for (const PaletteFormatInfo& info : PaletteFormatTable()) {
        // snprintf cuts what does not fit in 160 bytes with the end mark, and the newline would be
        // the first to go, so a summary must stay short enough for its row.
        char line[160];
        std::snprintf(line, sizeof line, "        %-8s .%-4s %s\n", info.name, info.extension, info.summary);
        table += line;
    }
    return table;
}

// The colour words' formats, one a line: name, bytes a word and their
// order, the consoles and the bits.
std::string ColourWordTable(const char* indent)
{
    std::string table = std::string(indent) + "Colour words (--words; LE low byte first, BE high byte first):\n";
    for (const ColourWordFormatInfo& info : ColourWordFormats()) {
        // The byte order is looked at only for words of more than one byte; a one-byte word has
        // none to show.
        const char* bytes = info.bytes == 1 ? "1 byte" : info.order == WordOrder::Little ? "2 bytes LE" : "2 bytes BE";
        char line[160];
        std::snprintf(line, sizeof line, "        %-8s %-10s  %s\n", info.name, bytes, info.summary);
        table += line;
    }
    return table;
}

// The map formats, one a line: name, usual size, bits; their columns stand
// where they are, whatever the indent.
std::string MapFormatTable(const char* indent)
{
    std::string table = std::string(indent) + "Map formats (--map-format; name, usual size in cells, entry):\n";
    // The text is kept in a local because the string_view below points into it; a view of the
    // temporary itself would dangle.
    const std::string lines = MapFormatsHelp();
    // Takes one line off the front each time round. "a\nb\n" gives two lines and then an empty
    // rest, so a newline at the end adds no blank row.
    for (std::string_view rest = lines; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        table.append("        ").append(rest.substr(0, end)).append("\n");
        // A last line without its newline leaves end at npos. The substr above has then taken all
        // of the rest, and the loop is ended by hand, since end + 1 would wrap to 0 and show the
        // same line for ever.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    return table;
}

// ---- The table.

constexpr Option kOptions[] = {
    // The options of every command.
    {.name = "--help", .alias = "-h", .reading = Reading::Help,
     .help = "show this text and exit (COMMAND --help: that command's)"},
    {.name = "--version", .reading = Reading::Version, .help = "show the version and exit"},
    {.name = "--", .reading = Reading::EndOfOptions, .help = "the arguments that follow are file names"},
    // The commands' own.
    {.name = "--transparent", .reading = Reading::PaletteIndex, .slot = &CommandLine::transparent, .value = "INDEX",
     .needs = "a palette index", .uses = {{"to-png"}, {"sheet"}}},
    {.name = "--round", .reading = Reading::Flag, .slot = &CommandLine::round,
     .uses = {{"from-png"}, {"unsheet"}, {"palette"}, {"insert-palette", Shown::OptionalLast},
              {"png-to-map", Shown::OptionalLast}}},
    {.name = "--map-format", .reading = Reading::Text, .slot = &CommandLine::mapFormat, .value = "F",
     .needs = "a map format", .uses = {{"map-to-png", Shown::Required}, {"png-to-map", Shown::Required}},
     .choices = MapFormatTable},
    {.name = "--layout", .reading = Reading::Text, .slot = &CommandLine::layout, .value = "LAYOUT", .needs = "a layout",
     .uses = {{"extract", Shown::Required}, {"insert", Shown::Required}, {"map-to-png"}, {"png-to-map"}},
     .choices = LayoutNames},
    {.name = "--offset", .reading = Reading::ByteOffset, .slot = &CommandLine::offset, .value = "N",
     .needs = "a byte offset",
     .uses = {{"extract"}, {"insert"}, {"extract-palette"}, {"insert-palette"}, {"map-to-png"}}},
    {.name = "--width", .reading = Reading::Cells, .slot = &CommandLine::width, .value = "W",
     .needs = "a number of cells", .uses = {{"map-to-png"}}},
    {.name = "--height", .reading = Reading::Cells, .slot = &CommandLine::height, .value = "H",
     .needs = "a number of cells", .uses = {{"map-to-png"}}},
    {.name = "--attributes", .reading = Reading::Text, .slot = &CommandLine::attributes, .value = "FILE",
     .needs = "a file for gbc's attribute map", .uses = {{"map-to-png"}, {"png-to-map"}}},
    {.name = "--attributes-offset", .reading = Reading::ByteOffset, .slot = &CommandLine::attributesOffset,
     .value = "N", .needs = "a byte offset", .uses = {{"map-to-png"}}},
    {.name = "--tiles-offset", .reading = Reading::ByteOffset, .slot = &CommandLine::tilesOffset, .value = "N",
     .needs = "a byte offset", .uses = {{"map-to-png"}}},
    {.name = "--first-bank", .reading = Reading::BankNumber, .slot = &CommandLine::firstBank, .value = "B",
     .needs = "a bank number", .uses = {{"map-to-png"}}},
    {.name = "--tiles", .reading = Reading::Count, .slot = &CommandLine::tiles, .value = "N",
     .needs = "a number of tiles", .uses = {{"extract"}, {"insert"}}},
    {.name = "--colours", .reading = Reading::Count, .slot = &CommandLine::colours, .value = "N",
     .needs = "a number of colours", .uses = {{"extract-palette"}, {"insert-palette"}}},
    {.name = "--from", .reading = Reading::Text, .slot = &CommandLine::from, .value = "FORMAT", .needs = "a format",
     .uses = {{"palette"}, {"insert-palette"}}},
    {.name = "--format", .reading = Reading::Text, .slot = &CommandLine::format, .value = "FORMAT", .needs = "a format",
     .uses = {{"palette"}, {"extract-palette"}}, .choices = FormatTable},
    {.name = "--words", .reading = Reading::Text, .slot = &CommandLine::words, .value = "W",
     .needs = "a format of colour words", .uses = {{"extract-palette"}, {"insert-palette"}}, .choices = ColourWordTable},
    {.name = "--arrangement", .reading = Reading::Text, .slot = &CommandLine::arrangement, .value = "A",
     .needs = "an arrangement", .uses = {{"to-png"}, {"extract"}, {"insert"}}, .choices = ArrangementNames},
    {.name = "--mask", .reading = Reading::Flag, .slot = &CommandLine::mask, .uses = {{"insert"}}},
    {.name = "--png", .reading = Reading::Text, .slot = &CommandLine::png, .value = "FILE.png", .needs = "a PNG file",
     .uses = {{"extract", Shown::SecondForm, "OUT.png"}, {"insert", Shown::SecondForm, "IN.png"}}},
    {.name = "--palette", .reading = Reading::Text, .slot = &CommandLine::palette, .value = "PALETTE",
     .needs = "a palette file", .uses = {{"extract", Shown::SecondFormOptional}, {"map-to-png"}}},
};

// Each row keeps its value in a slot of its reading's kind; one that takes a
// value names it for the usage and for "needs"; one of every command has its
// line of help.
constexpr bool SlotFits(const Option& option)
{
    // The kinds checked here are the ones Keep asks std::get for; a row with another kind would
    // compile without this check and throw std::bad_variant_access when its option is read. A flag
    // must also name no value, or the usage line would show one that ReadCommandLine never takes.
    // A new Reading needs its case here, as it otherwise falls to the false at the end.
    switch (option.reading) {
    case Reading::Flag: return std::holds_alternative<bool CommandLine::*>(option.slot) && !option.value;
    case Reading::Text:
        return std::holds_alternative<std::optional<std::string> CommandLine::*>(option.slot) && option.value && option.needs;
    case Reading::PaletteIndex:
    case Reading::Count:
    case Reading::Cells:
    case Reading::BankNumber:
        return std::holds_alternative<std::optional<int> CommandLine::*>(option.slot) && option.value && option.needs;
    case Reading::ByteOffset:
        return std::holds_alternative<std::uint64_t CommandLine::*>(option.slot) && option.value && option.needs;
    case Reading::Help:
    case Reading::Version:
    case Reading::EndOfOptions: return std::holds_alternative<std::monostate>(option.slot) && option.help;
    }
    return false;
}
// Checks the whole table when the program is built, so a row that does not fit stops the build
// instead of a run.
static_assert(std::all_of(std::begin(kOptions), std::end(kOptions), SlotFits));

// ---- Reading the values.

// Keeps the value `text` of `option` in its slot, or refuses it.
void Keep(const Option& option, const std::string& text, CommandLine& line)
{
    const std::string name = option.name;
    switch (option.reading) {
    // A slot is a pointer to a member of CommandLine, so line.* picks the field this row writes.
    // An option given twice simply writes it twice, and the later value stays.
    case Reading::Flag: line.*std::get<bool CommandLine::*>(option.slot) = true; return;
    case Reading::Text: line.*std::get<std::optional<std::string> CommandLine::*>(option.slot) = text; return;
    case Reading::PaletteIndex: {
        // PaletteIndex and BankNumber pass false here where Count and Cells pass true, in step
        // with Options.h, which gives 0x hexadecimal for the latter two. Text that is no number
        // comes back empty and is refused together with a number out of range.
        const std::optional<int> index = ReadNumber<int>(text, false);
        if (!index || *index < 0 || *index > 255)
            throw UsageError{name + " takes a palette index 0..255, not " + Printable(text, 60)};
        line.*std::get<std::optional<int> CommandLine::*>(option.slot) = index;
        return;
    }
    case Reading::ByteOffset: {
        // Only the form of the number is checked here. Whether the offset lies within the file can
        // be told only once the file's size is known, so the commands check that when they plan
        // their range.
        const std::optional<std::uint64_t> offset = ReadByteOffset(text);
        if (!offset) throw UsageError{name + " takes a byte offset, decimal or 0x hexadecimal, not " + Printable(text, 60)};
        line.*std::get<std::uint64_t CommandLine::*>(option.slot) = *offset;
        return;
    }
    case Reading::Count: {
        const std::optional<int> count = ReadNumber<int>(text, true);
        // Zero is refused, so a count that is set is at least 1 and an unset one stays distinct
        // from it. The message takes the noun from the option's own name: "--tiles" without its
        // first two characters gives "1 to 256 tiles". A Count option must therefore be named
        // after what it counts.
        if (!count || *count < 1 || *count > 256)
            throw UsageError{name + " takes 1 to 256 " + name.substr(2) + ", not " + Printable(text, 60)};
        line.*std::get<std::optional<int> CommandLine::*>(option.slot) = count;
        return;
    }
    case Reading::Cells: {
        const std::optional<int> cells = ReadNumber<int>(text, true);
        if (!cells || *cells < 1 || *cells > 256)
            throw UsageError{name + " takes 1 to 256 cells, not " + Printable(text, 60)};
        line.*std::get<std::optional<int> CommandLine::*>(option.slot) = cells;
        return;
    }
    case Reading::BankNumber: {
        const std::optional<int> bank = ReadNumber<int>(text, false);
        if (!bank || *bank < 0 || *bank > 255)
            throw UsageError{name + " takes a bank number 0..255, not " + Printable(text, 60)};
        line.*std::get<std::optional<int> CommandLine::*>(option.slot) = bank;
        return;
    }
    // ReadCommandLine deals with these three itself and does not pass them on; they are listed so
    // that the switch names every Reading.
    case Reading::Help:
    case Reading::Version:
    case Reading::EndOfOptions: break;
    }
}

}  // namespace

bool CommandLine::Given(std::string_view name) const
{
    // Compares the text of the names, the left side being a string_view. An option whose value was
    // refused is not in the list, and neither are --help, --version and --, which ReadCommandLine
    // does not put there.
    return std::any_of(given.begin(), given.end(), [name](const Option* option) { return name == option->name; });
}

std::span<const Option> OptionTable()
{
    return kOptions;
}

bool TakesValue(const Option& option)
{
    // A new Reading with a value must be added here as well. Without it ReadCommandLine would
    // leave the value on the line as a file name, hand Keep an empty text, and call the
    // "--name=VALUE" form unknown.
    return option.reading == Reading::Text || option.reading == Reading::PaletteIndex ||
           option.reading == Reading::ByteOffset || option.reading == Reading::Count ||
           option.reading == Reading::Cells || option.reading == Reading::BankNumber;
}

const Use* UseBy(const Option& option, std::string_view command)
{
    // An option of every command has no uses, so the search ends at once and gives null. The
    // pointer given otherwise leads into the static table and stays valid for the whole run.
    const auto use = std::find_if(option.uses.begin(), option.uses.end(),
                                  [command](const Use& u) { return command == u.command; });
    return use == option.uses.end() ? nullptr : use;
}

CommandLine ReadCommandLine(std::span<const std::string> args)
{
    CommandLine line;
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The standard stream's name is a file name even though it may begin with a dash, and
        // after -- so is everything else, a second -- included.
        if (!options || arg == kStandardStream || arg.empty() || arg[0] != '-') {
            // The first argument that is no option is the command, wherever it stands, so options
            // may come before it.
            if (line.command.empty())
                line.command = arg;
            else
                line.files.push_back(arg);
            continue;
        }
        // The try lies inside the loop so that one bad option does not end the reading: "palette
        // --bogus --help" keeps the error about --bogus and still sets info to Help.
        try {
            // "--name", or with a value "--name VALUE" or "--name=VALUE".
            const Option* option = nullptr;
            std::optional<std::string> value;
            for (const Option& row : kOptions) {
                if (arg == row.name || (row.alias && arg == row.alias)) {
                    // The address of the table's row, not of a copy, goes into line.given, so it
                    // outlives this call.
                    option = &row;
                    if (!TakesValue(row)) break;
                    // A value counts as missing only at the end of the line. Otherwise the next
                    // argument is taken whatever it looks like: "--layout --round" makes "--round"
                    // the layout's name and leaves the flag unset.
                    if (i + 1 == args.size()) throw UsageError{std::string(row.name) + " needs " + row.needs};
                    // Moving i on here keeps the value from being read again as an option or a
                    // file.
                    value = args[++i];
                    break;
                }
                // The "=" is part of what is compared, so "--tiles-offset=8" does not match the
                // row of --tiles. A flag written with "=" matches no row and is refused as
                // unknown.
                if (TakesValue(row) && arg.starts_with(std::string(row.name) + "=")) {
                    option = &row;
                    // For "--tiles=8" the name is 7 characters long, so the value starts at 8.
                    // "--layout=" gives an empty text, which still counts as given.
                    value = arg.substr(std::string_view(row.name).size() + 1);
                    break;
                }
            }
            if (!option) throw UsageError{"unknown option " + Printable(arg, 60)};
            switch (option->reading) {
            case Reading::Help:
            case Reading::Version:
                // Only the first of the two is kept, so "--version --help" shows the version.
                if (line.info == CommandLine::Info::None)
                    line.info = option->reading == Reading::Help ? CommandLine::Info::Help : CommandLine::Info::Version;
                break;
            case Reading::EndOfOptions: options = false; break;
            default:
                // A flag comes here without a value; the empty text stands in for it and Keep does
                // not look at it.
                Keep(*option, value.value_or(std::string()), line);
                // Reached only when Keep did not throw, so each row in given has its value in its
                // slot.
                line.given.push_back(option);
            }
        } catch (const UsageError& error) {
            // Later errors are dropped, so the user is told of the leftmost mistake.
            if (!line.error) line.error = error;
        }
    }
    return line;
}

void RefuseOptions(const CommandLine& line)
{
    // Needs line.command to be read already. Options of every command have no uses and would be
    // refused here, which is why ReadCommandLine keeps them out of given.
    for (const Option* option : line.given)
        if (!UseBy(*option, line.command))
            throw UsageError{std::string(option->name) + " does not apply to " + line.command};
}

std::vector<std::string> UsageLines(std::string_view command, const char* files, const char* secondFiles)
{
    // Three texts grow side by side in table order, and last is joined to first only after the
    // loop. For insert-palette, --round stands early in the table but is shown last:
    // "insert-palette [--offset N] [--colours N] [--from FORMAT] [--words W] [--round]", then the
    // files.
    std::string first(command), last, second = std::string(command) + " ...";
    for (const Option& option : kOptions) {
        const Use* use = UseBy(option, command);
        if (!use) continue;
        // The command's own word for the value goes before the row's: --png is FILE.png in the
        // table, but OUT.png for extract and IN.png for insert.
        const char* value = use->value ? use->value : option.value;
        const std::string shown = value ? std::string(option.name) + " " + value : option.name;
        switch (use->shown) {
        case Shown::Optional: first += " [" + shown + "]"; break;
        case Shown::Required: first += " " + shown; break;
        case Shown::OptionalLast: last += " [" + shown + "]"; break;
        case Shown::SecondForm: second += " " + shown; break;
        case Shown::SecondFormOptional: second += " [" + shown + "]"; break;
        }
    }
    first += last;
    // files must not be null; a command without any passes an empty text, and no space is left at
    // the end.
    if (*files) first += std::string(" ") + files;
    std::vector<std::string> lines{first};
    // Without secondFiles the options of the second form are gathered but not shown.
    if (secondFiles) lines.push_back(second + " " + secondFiles);
    return lines;
}

std::string OptionChoices(std::string_view command, const char* indent)
{
    // Follows the order of the table, so png-to-map lists the map formats before the layouts. A
    // command none of whose options has choices gets an empty text.
    std::string text;
    for (const Option& option : kOptions)
        if (option.choices && UseBy(option, command)) text += option.choices(indent);
    return text;
}

std::string OptionsHelp()
{
    std::string text;
    for (const Option& option : kOptions) {
        // The help text is what tells the options of every command apart here; a command's own
        // option given one would be listed as well.
        if (!option.help) continue;
        char line[160];
        std::snprintf(line, sizeof line, "  %-12s %s\n", option.name, option.help);
        text += line;
    }
    return text;
}

}  // namespace convert
