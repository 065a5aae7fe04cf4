// What every command does with its files: checks before anything is read,
// reads that name the file in their failures, writes all or none, notices.

#include "convert/CommandFiles.h"

#include "formats/FileKinds.h"
#include "formats/IndexedPng.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/FileNames.h"

#include <unistd.h>

#include <cstring>
#include <functional>

#include <algorithm>

namespace convert {

using namespace formats;

namespace {

// What a file named so holds by its extension ("a JASC-PAL or RIFF
// palette"), and whether `target` fits it; nothing for a name of no kind.
// A bank's name is the editor's rule (formats::KindByName); a palette's,
// the palette formats' table.
struct Extension {
    // Worded to follow "a file named as" in CheckPlan's refusal.
    std::string holds;
    bool fits;
};

// Tries PNG, then bank, then the palette table, and the first kind that knows the name decides. An
// empty result means the name claims nothing, and CheckPlan accepts it for any target.
std::optional<Extension> ExtensionKind(const std::string& name, const Target& target)
{
    const std::string extension = files::LowerExtension(name);
    if (extension == "png") return Extension{"a PNG image", target.kind == Kind::Png};
    if (KindByName(name) == FileKind::Bank) return Extension{"a tile bank", target.kind == Kind::Bank};
    std::optional<Extension> found;
    // Several formats may share an extension, so the loop goes through all rows. The wording comes
    // from a row marked byExtension, while one row matching the target's format is enough to make
    // the name fit.
    for (const PaletteFormatInfo& info : PaletteFormatTable()) {
        if (extension != info.extension) continue;
        if (!found) found = Extension{};
        if (info.byExtension) found->holds = info.extensionHolds;
        found->fits = found->fits || (target.kind == Kind::Palette && target.format == info.format);
    }
    return found;
}

// The extension suggested when CheckPlan refuses a name. A palette has no single one, so it leaves
// the switch and takes its format's from the table.
const char* ExtensionFor(const Target& target)
{
    switch (target.kind) {
    case Kind::Png: return "png";
    case Kind::Bank: return "cbb";
    case Kind::Map: return "map";
    case Kind::Tiles: return "bin";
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
    // Without --from, or with a name that gives no format, the palette counts as text, so it may
    // be typed at a terminal.
    const std::optional<PaletteFormat> from = line.from ? PaletteFormatFromName(*line.from) : std::nullopt;
    return from && !IsTextPaletteFormat(*from);
}

// "3" or "0, 5-7": entries in ascending order.
std::string EntryList(const std::vector<int>& entries)
{
    // Each pass takes one run of consecutive numbers, from i to j. For {0, 5, 6, 7} the first pass
    // has i = j = 0 and adds "0"; the second runs from i = 1 to j = 3 and adds ", 5-7". No entries
    // give an empty string.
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

}  // namespace

void RequireFiles(const CommandLine& line, std::size_t least, std::size_t most, const char* shape)
{
    // Both bounds are inclusive, and the count is checked before the names.
    if (line.files.size() < least || line.files.size() > most)
        throw UsageError{line.command + " takes " + shape};
    if (std::find(line.files.begin(), line.files.end(), std::string()) != line.files.end())
        throw UsageError{"an empty file name; name a file, or - for standard input or output"};
}

void RequireName(const std::optional<std::string>& name)
{
    // An option that was not given passes; only one given with an empty value is refused.
    if (name && name->empty()) throw UsageError{"an empty file name; name a file, or - for standard input or output"};
}

std::string WhatGoes(const Target& target)
{
    switch (target.kind) {
    case Kind::Png: return "a PNG image";
    case Kind::Bank: return "a tile bank";
    case Kind::Map: return "a tilemap";
    case Kind::Tiles: return "tiles in a hardware layout";
    case Kind::Palette: break;
    }
    return FormatInfo(target.format).what;
}

// Throws at the first failure, in this order: streams named twice, files that coincide,
// extensions, terminals. It looks at names, identities and descriptors but not at contents, so a
// refusal comes before any output is touched.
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
        // The name as the messages show it; only the identity is compared, so two spellings of one
        // path still match.
        std::string shown;
        files::FileIdentity identity;
    };
    std::vector<Known> read, written;
    for (const std::string& input : inputs) {
        // A redirected standard input is identified through its descriptor, so "< a.cbb" still
        // clashes with an output a.cbb.
        const auto identity = input == kStandardStream ? files::IdentityOfDescriptor(context.streams.input)
                                                       : files::IdentityOf(input);
        // A non-empty name in the identity marks a file that does not exist yet. Such an input is
        // left out here, and reading it is what fails later.
        if (identity && identity->name.empty()) read.push_back({ShownInput(input), *identity});
    }
    for (const Target& target : outputs) {
        const auto identity = target.name == kStandardStream ? files::IdentityOfDescriptor(context.streams.output)
                                                             : files::IdentityOf(target.name);
        // Without an identity there is nothing to compare, so the output passes this check.
        if (!identity) continue;
        // Compares only with the outputs before this one, which covers each pair once: for A, B,
        // C, B meets A, then C meets A and B.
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
        // Added after the comparisons, or the output would match itself.
        written.push_back({ShownOutput(target.name), *identity});
    }

    for (const Target& target : outputs) {
        if (target.name == kStandardStream) continue;
        const std::string extension = files::LowerExtension(target.name);
        // Only a known extension of another kind is refused. A bank aimed at out.png reads:
        // "out.png: a tile bank would go into a file named as a PNG image (.png); give it the
        // extension .cbb or a name without a known one".
        if (const std::optional<Extension> known = ExtensionKind(target.name, target); known && !known->fits) {
            std::string reason = Printable(target.name) + ": " + WhatGoes(target) + " would go into a file named as " +
                                 known->holds + " (." + extension + "); give it the extension ." +
                                 ExtensionFor(target) + " or a name without a known one";
            // A PNG in first place suggests the output was put before the palette, so the message
            // adds the right order. front() needs at least one name in line.files.
            if (line.command == "sheet" && files::LowerExtension(line.files.front()) == "png")
                reason += "; sheet takes its output last: sheet PALETTE.gcb BANK0.cbb [...] OUT.png";
            throw UsageError{reason};
        }
    }

    for (const Target& target : outputs) {
        // Text palettes may go to a terminal; everything else needs a redirection or a file.
        if (standardOutput(target) && IsBinary(target) && ::isatty(context.streams.output))
            throw UsageError{"not writing " + WhatGoes(target) +
                             " to a terminal; redirect standard output or name a file"};
    }
    // Asked only if "-" is among the inputs, since otherwise standard input is not read.
    if (std::count(inputs.begin(), inputs.end(), kStandardStream) > 0 && BinaryInput(line) &&
        ::isatty(context.streams.input))
        throw UsageError{"not reading binary data from a terminal; redirect standard input or name a file"};
}

void WriteFiles(const std::vector<OutputFile>& outputs, const Context& context)
{
    // WriteOutputs returns the names it had to write in place. The notices follow once it has
    // returned, so a write that throws prints none of them.
    for (const std::string& name : WriteOutputs(outputs, context.streams))
        context.err << kProgram << ": " << Printable(name) << ": written in place: its folder takes no temporary file\n";
}

void Write(const std::vector<Target>& targets, std::vector<std::vector<std::uint8_t>> contents, const Context& context)
{
    std::vector<OutputFile> outputs;
    // Targets and contents are paired by index, so contents must have an entry for each target.
    // The buffers are moved out rather than copied.
    for (std::size_t i = 0; i < targets.size(); ++i) outputs.push_back({targets[i].name, std::move(contents[i])});
    WriteFiles(outputs, context);
}

// Two empty lists give an empty string. With only {2} partly transparent the text is "entry 2 is
// partly transparent", as the first part written carries the verb, whichever list it comes from.
std::string Transparency(const char* one, const char* many, const std::vector<int>& fully, const std::vector<int>& partly)
{
    std::string text;
    const auto part = [&](const std::vector<int>& entries, const char* what) {
        if (entries.empty()) return;
        const bool single = entries.size() == 1;
        // Has to be read before the append below, which makes text non-empty.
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
    // An opaque PNG gives no notice. Otherwise this is a message only, and the conversion goes on.
    if (fully.empty() && partly.empty()) return;
    context.err << kProgram << ": " << Printable(ShownInput(png))
                << ": tRNS: palette " << Transparency("entry", "entries", fully, partly)
                << "; CBB and GCB keep no transparency\n";
}

// The size and its reason go to ReadInput; FromFile then covers the parsing, so an InputError
// thrown there without a file gets this name.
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

// Returns the file's bytes undecoded, so a caller that decodes them must name the file in its own
// errors, as FromFile does.
std::vector<std::uint8_t> ReadPng(const std::string& name, const Context& context)
{
    return ReadInput(name, context.streams, kPngInputLimit, "more than an indexed PNG needs; the limit is 16 MiB");
}

void CheckPatch(const CommandLine& line, const Context& context, const std::string& input, const std::string& target,
                const char* what)
{
    // The target is not passed as an output, so CheckPlan checks the input alone; the target's own
    // rules follow here.
    CheckPlan(line, context, {input}, {});
    if (target == kStandardStream) {
        if (line.Given("--offset"))
            throw UsageError{"--offset needs a TARGET file; with - the " + std::string(what) + " alone are written"};
        // Unlike in CheckPlan, no kind is asked for: whatever a patch writes is kept off a
        // terminal.
        if (::isatty(context.streams.output))
            throw UsageError{"not writing " + std::string(what) + " to a terminal; redirect standard output or name a file"};
        // With "-" no target file is involved, so the comparison of files below does not apply.
        return;
    }
    const auto read = input == kStandardStream ? files::IdentityOfDescriptor(context.streams.input) : files::IdentityOf(input);
    const auto written = files::IdentityOf(target);
    // Only an existing input can clash. If either identity is missing the check passes, and
    // opening the file is left to report the trouble.
    if (read && read->name.empty() && written && *read == *written)
        throw UsageError{Printable(target) + " is also the input " + Printable(ShownInput(input)) + "; " + line.command +
                         " takes what it writes from another file"};
}

void ReportPatch(const files::PatchReport& report, const std::string& target, const Context& context)
{
    // One line for each journal settled, printed before the notice about a journal that stayed.
    for (const files::JournalOutcome& outcome : report.settled)
        context.err << kProgram << ": " << Printable(files::DescribeJournalOutcome(target, outcome)) << "\n";
    // Holds the error number of the failed removal, or 0 when there is nothing to report. The
    // patch itself has succeeded either way.
    if (report.journalLeft)
        context.err << kProgram << ": " << Printable(target) << ": the new bytes are in place, but the journal "
                    << Printable(report.journal) << " could not be removed (" << std::strerror(report.journalLeft)
                    << "); the next patch or read of the file removes it\n";
}

std::function<void(const std::string&)> NoticeTo(const Context& context)
{
    // The function keeps a reference to context, not a copy, so context must outlive it.
    return [&context](const std::string& line) { context.err << kProgram << ": " << Printable(line) << "\n"; };
}

}  // namespace convert
