#pragma once
// The converter's options in one table (Options.cpp): each row gives an
// option's name, the value it takes and how that is read, the commands it
// applies to and how their usage lines show it. Reading the command line,
// refusing an option given to a command it does not apply to, the usage lines
// and the options' lists in the help all come from it. An option more is a
// row, a field of CommandLine for its value, and the code that uses it.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace convert {

// A command line the converter cannot run: told with "(see pixoria-convert
// --help)", exit status 2.
struct UsageError {
    std::string reason;
};

struct Option;

// The command line as read: the command, its files and its options' values,
// each value unset when its option was not given.
struct CommandLine {
    std::string command;
    std::vector<std::string> files;
    bool round = false;
    bool mask = false;
    std::optional<int> transparent;
    std::optional<std::string> layout;
    std::uint64_t offset = 0;
    std::optional<int> tiles;
    std::optional<int> colours;
    std::optional<std::string> from;
    std::optional<std::string> format;
    std::optional<std::string> words;  // the colour words' format of extract-palette and insert-palette
    std::optional<std::string> arrangement;
    std::optional<std::string> png;
    std::optional<std::string> palette;
    std::optional<std::string> mapFormat;  // the tilemap format of map-to-png and png-to-map
    std::optional<int> width;              // a map's size in cells
    std::optional<int> height;
    std::optional<std::string> attributes;  // gbc's attribute map, when a file of its own
    std::uint64_t attributesOffset = 0;
    std::uint64_t tilesOffset = 0;
    std::optional<int> firstBank;
    std::vector<const Option*> given;  // the commands' options on the line, in its order
    enum class Info { None, Help, Version } info = Info::None;  // the first of --help and --version
    std::optional<UsageError> error;  // the first; kept so that --help or --version later on the line still win

    // Whether the option named so is on the line: --offset 0 is.
    bool Given(std::string_view name) const;
};

// How an option's value is read.
enum class Reading : unsigned char {
    Flag,          // takes none: --round
    Text,          // any text, checked by the command that uses it: a layout, format or arrangement name, a file
    PaletteIndex,  // 0..255
    ByteOffset,    // decimal, or hexadecimal after 0x
    Count,         // 1 to 256 of what the option is named after, decimal or 0x hexadecimal
    Cells,         // 1 to 256 cells of a map, decimal or 0x hexadecimal
    BankNumber,    // 0..255
    Help,          // --help: the help instead of a run
    Version,       // --version
    EndOfOptions,  // --: the arguments that follow are file names
};

// How a command's usage lines show an option of the command.
enum class Shown : unsigned char {
    Optional,            // [--offset N]
    Required,            // --layout LAYOUT
    OptionalLast,        // [--round], after the command's other options
    SecondForm,          // --png OUT.png, on the line of the command's second form, which it makes
    SecondFormOptional,  // [--palette PALETTE] on that line
};

// An option's use by one command.
struct Use {
    const char* command;
    Shown shown = Shown::Optional;
    const char* value = nullptr;  // the value as this command's usage names it, in place of the row's
};

// Where an option's value is kept: a flag, a text, or a number of the
// option's Reading.
using Slot = std::variant<std::monostate, bool CommandLine::*, std::optional<std::string> CommandLine::*,
                          std::optional<int> CommandLine::*, std::uint64_t CommandLine::*>;

struct Option {
    const char* name;  // "--offset"
    const char* alias = nullptr;  // another spelling: "-h"
    Reading reading = Reading::Flag;
    Slot slot = {};
    const char* value = nullptr;  // the value as usage lines name it: "N"
    const char* needs = nullptr;  // what a missing value is: "--offset needs a byte offset"
    std::initializer_list<Use> uses = {};  // the commands it applies to; none: an option of every command
    const char* help = nullptr;  // an option of every command: its line under "Options:" in the help
    // The names its value takes, listed in the help of each command it
    // applies to, each line after `indent`.
    std::string (*choices)(const char* indent) = nullptr;
};

// The table, in the order the usage lines show the options.
std::span<const Option> OptionTable();

// Whether the option takes a value ("--offset N", "--offset=N").
bool TakesValue(const Option& option);

// How `command` uses `option`; nothing when the option does not apply to it
// or is an option of every command.
const Use* UseBy(const Option& option, std::string_view command);

// Reads a command line (without the program name). A usage error is kept in
// the result, not thrown, so that --help or --version anywhere still win.
CommandLine ReadCommandLine(std::span<const std::string> args);

// Refuses the first option on the line that does not apply to its command.
void RefuseOptions(const CommandLine& line);

// A command's usage lines, without the program name: its options and then
// `files`, and when `secondFiles` is given a second line, "COMMAND ..."
// with the options of its second form and then `secondFiles`.
std::vector<std::string> UsageLines(std::string_view command, const char* files, const char* secondFiles);

// What the help of `command` lists of its options' values ("Layouts: ..."),
// each line after `indent`.
std::string OptionChoices(std::string_view command, const char* indent);

// The lines of the help's "Options:": the options of every command.
std::string OptionsHelp();

}  // namespace convert
