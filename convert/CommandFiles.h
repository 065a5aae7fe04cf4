#pragma once
// What every command does with its files: the names on the line checked
// before anything is read (CheckPlan, CheckPatch), inputs read with the file
// named in what fails, outputs written all or none, and the notices on
// standard error (transparency dropped, a file written in place).

#include "convert/FileAccess.h"
#include "convert/Options.h"
#include "formats/Conversions.h"
#include "formats/InputError.h"
#include "formats/PaletteFormats.h"
#include "platform/files/PatchFile.h"

#include <ostream>
#include <string>
#include <vector>

namespace convert {

constexpr const char* kProgram = "pixoria-convert";

struct Context {
    StandardStreams streams;
    std::ostream& err;
    std::ostream* out = nullptr;  // for commands that print text, such as layouts
};

// Refuses fewer than `least` or more than `most` files ("to-png takes
// `shape`"), and an empty file name.
void RequireFiles(const CommandLine& line, std::size_t least, std::size_t most, const char* shape);

// The file named by --png or --palette, which RequireFiles does not see.
void RequireName(const std::optional<std::string>& name);

// Runs a reader of bytes, naming the file in what it throws.
template <typename Read>
auto FromFile(const std::string& name, Read read)
{
    try {
        return read();
    } catch (formats::InputError& error) {
        if (error.file.empty()) error.file = ShownInput(name);
        throw;
    }
}

// ---- What goes where: the outputs' kinds, and checks before anything is read.

enum class Kind {
    Png,
    Bank,
    Palette,
    Map,    // a tilemap's entries, or gbc's attribute map
    Tiles,  // tiles in a layout of tile hardware
};

struct Target {
    std::string name;
    Kind kind;
    formats::PaletteFormat format = formats::PaletteFormat::Gcb;  // for a palette
};

// What is written into a target, as messages name it: "a PNG image".
std::string WhatGoes(const Target& target);

// What the command line asks is refused before any file is read: standard
// input or output named twice, two names for one file, outputs whose names
// say another kind, binary data for a terminal.
void CheckPlan(const CommandLine& line, const Context& context, const std::vector<std::string>& inputs,
               const std::vector<Target>& outputs);

// insert and insert-palette patch TARGET: it is read and written, so it must
// not be the file its new content comes from. "-" writes the new bytes alone,
// which takes no offset and never goes to a terminal. `what` names those
// bytes: "encoded tiles".
void CheckPatch(const CommandLine& line, const Context& context, const std::string& input, const std::string& target,
                const char* what);

// Writes the outputs, all or none, and says which were written in place.
void WriteFiles(const std::vector<OutputFile>& outputs, const Context& context);
// The same, each target with its contents.
void Write(const std::vector<Target>& targets, std::vector<std::vector<std::uint8_t>> contents, const Context& context);

// Says what a patch of TARGET found and left besides the new bytes: journals
// of killed runs it settled, and a journal it could not remove.
void ReportPatch(const files::PatchReport& report, const std::string& target, const Context& context);
// Writes one line of a notice (a journal settled on the way) to standard error.
std::function<void(const std::string&)> NoticeTo(const Context& context);

formats::CbbImage ReadCbb(const std::string& name, const Context& context);
formats::GcbImage ReadGcb(const std::string& name, const Context& context);
std::vector<std::uint8_t> ReadPng(const std::string& name, const Context& context);

// "entry 3 is transparent, entries 5-7 partly transparent": what an output
// drops, told fully from partly transparent; `one` and `many` name the things
// counted.
std::string Transparency(const char* one, const char* many, const std::vector<int>& fully, const std::vector<int>& partly);

// The notice of a PNG's tRNS entries, which a CBB and a GCB do not keep.
void ReportTransparency(const Context& context, const std::string& png, const std::vector<int>& fully,
                        const std::vector<int>& partly);

}  // namespace convert
