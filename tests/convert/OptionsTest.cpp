// The option table against the commands: each option is refused by every
// command it does not apply to and taken by the others, each command's usage
// names exactly its options, and the table names no command that is not.

#include "convert/Commands.h"
#include "convert/Options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome Convert(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int status = convert::RunConverter(args, out, err);
    return {status, out.str(), err.str()};
}

// The options that only some commands take (not --help, --version, --).
std::vector<const convert::Option*> CommandOptions()
{
    std::vector<const convert::Option*> options;
    for (const convert::Option& option : convert::OptionTable())
        if (option.uses.size() > 0) options.push_back(&option);
    return options;
}

TEST(OptionTable, NamesOnlyCommandsThatAre)
{
    const std::vector<std::string> commands = convert::CommandNames();
    for (const convert::Option* option : CommandOptions())
        for (const convert::Use& use : option->uses)
            EXPECT_NE(std::find(commands.begin(), commands.end(), use.command), commands.end())
                << option->name << " names " << use.command;
}

// Which options each command takes, written here as the help's prose and
// docs/converter.md describe them, apart from the option table: a row of
// the table that lets a command take one more option (or one less) fails.
TEST(OptionTable, EachCommandTakesTheOptionsItsHelpDescribes)
{
    const struct {
        const char* command;
        std::vector<std::string> takes;
    } commands[] = {
        {"to-png", {"--arrangement", "--transparent"}},
        {"from-png", {"--round"}},
        {"sheet", {"--transparent"}},
        {"unsheet", {"--round"}},
        {"palette", {"--format", "--from", "--round"}},
        {"extract", {"--arrangement", "--layout", "--offset", "--palette", "--png", "--tiles"}},
        {"insert", {"--arrangement", "--layout", "--mask", "--offset", "--png", "--tiles"}},
        {"extract-palette", {"--colours", "--format", "--offset", "--words"}},
        {"insert-palette", {"--colours", "--from", "--offset", "--round", "--words"}},
        {"layouts", {}},
        {"map-to-png",
         {"--attributes", "--attributes-offset", "--first-bank", "--height", "--layout", "--map-format", "--offset",
          "--palette", "--tiles-offset", "--width"}},
        {"png-to-map", {"--attributes", "--layout", "--map-format", "--round"}},
    };
    ASSERT_EQ(std::size(commands), convert::CommandNames().size());
    for (const auto& c : commands) {
        std::vector<std::string> taken;
        for (const convert::Option* option : CommandOptions()) {
            std::vector<std::string> args{c.command, option->name};
            if (convert::TakesValue(*option)) args.push_back("1");
            if (Convert(args).err.find("does not apply") == std::string::npos) taken.push_back(option->name);
        }
        std::sort(taken.begin(), taken.end());
        EXPECT_EQ(taken, c.takes) << c.command;
    }
}

// Every option given to every command, with a value every reading takes.
TEST(OptionTable, EachOptionIsRefusedExactlyByTheCommandsItDoesNotApplyTo)
{
    for (const std::string& command : convert::CommandNames()) {
        for (const convert::Option* option : CommandOptions()) {
            std::vector<std::string> args{command, option->name};
            if (convert::TakesValue(*option)) args.push_back("1");
            const Outcome run = Convert(args);
            const std::string refusal = std::string("pixoria-convert: ") + option->name + " does not apply to " + command +
                                        " (see pixoria-convert --help)\n";
            if (convert::UseBy(*option, command)) {
                EXPECT_EQ(run.err.find("does not apply"), std::string::npos) << command << ' ' << option->name;
            } else {
                EXPECT_EQ(run.status, convert::kBadUsage) << command << ' ' << option->name;
                EXPECT_EQ(run.err, refusal);
            }
        }
    }
}

// The usage lines of COMMAND --help: the lines up to the first empty one.
std::string UsageOf(const std::string& command)
{
    const Outcome run = Convert({command, "--help"});
    EXPECT_EQ(run.status, convert::kSuccess) << command;
    return run.out.substr(0, run.out.find("\n\n") + 1);
}

TEST(OptionTable, EachCommandsUsageNamesExactlyItsOptions)
{
    for (const std::string& command : convert::CommandNames()) {
        const std::string usage = UsageOf(command);
        EXPECT_TRUE(usage.starts_with("Usage: pixoria-convert " + command)) << usage;
        for (const convert::Option* option : CommandOptions()) {
            const std::string name = option->name;
            const bool named = usage.find(' ' + name + ' ') != std::string::npos ||
                               usage.find('[' + name + ']') != std::string::npos ||
                               usage.find('[' + name + ' ') != std::string::npos;
            EXPECT_EQ(named, convert::UseBy(*option, command) != nullptr) << command << ' ' << name << '\n' << usage;
        }
    }
}

// What is refused when the line holds more than one fault.
TEST(OptionTable, TheFirstFaultOnTheLineIsTold)
{
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"to-png", "--mask", "--round"}, "--mask does not apply to to-png"},
        {{"to-png", "--round", "--mask"}, "--round does not apply to to-png"},
        {{"layouts", "--png=x.png", "--transparent", "3"}, "--png does not apply to layouts"},
        // A value that cannot be read, anywhere on the line, before an option that does not apply.
        {{"to-png", "--round", "--tiles", "0"}, "--tiles takes 1 to 256 tiles, not 0"},
        {{"palette", "--colours=0x101", "--mask"}, "--colours takes 1 to 256 colours, not 0x101"},
        {{"extract", "--layout"}, "--layout needs a layout"},
        {{"to-png", "--transparent"}, "--transparent needs a palette index"},
        // --help anywhere wins over every fault.
        {{"to-png", "--mask", "--offset", "x", "-h"}, ""},
    };
    for (const auto& c : cases) {
        const Outcome run = Convert(c.args);
        if (c.message.empty()) {
            EXPECT_EQ(run.status, convert::kSuccess) << c.args[1];
            EXPECT_TRUE(run.out.starts_with("Usage: pixoria-convert to-png")) << run.out;
            continue;
        }
        EXPECT_EQ(run.status, convert::kBadUsage) << c.message;
        EXPECT_EQ(run.err, "pixoria-convert: " + c.message + " (see pixoria-convert --help)\n");
    }
}

}  // namespace
