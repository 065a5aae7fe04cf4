#pragma once
// The commands on tiles: a bank to and from a PNG (to-png, from-png), banks
// to and from the editor's sheet (sheet, unsheet), tiles of any file in a
// layout of tile hardware (extract, insert), and the list of those layouts.

#include "convert/CommandFiles.h"

namespace convert {

void ToPng(const CommandLine& line, const Context& context);
void FromPng(const CommandLine& line, const Context& context);
void Sheet(const CommandLine& line, const Context& context);
void Unsheet(const CommandLine& line, const Context& context);
void Extract(const CommandLine& line, const Context& context);
void Insert(const CommandLine& line, const Context& context);
void Layouts(const CommandLine& line, const Context& context);

}  // namespace convert
