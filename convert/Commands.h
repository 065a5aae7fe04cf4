#pragma once
// The converter's command line: pixoria-convert COMMAND [OPTIONS] FILES.

#include "convert/FileAccess.h"

#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace convert {

enum ExitStatus { kSuccess = 0, kBadInput = 1, kBadUsage = 2 };

// Runs one command line (without the program name). Help and version go to
// `out`; a failure is one line on `err` naming the file, the place in it and
// the reason, and a notice (a PNG's transparency dropped) one line there too.
// Outputs are written only when the whole conversion succeeded; "-" reads
// and writes the descriptors of `streams`.
int RunConverter(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                 const StandardStreams& streams = {});

// The commands' names, in the order the help gives them.
std::vector<std::string> CommandNames();

}  // namespace convert
