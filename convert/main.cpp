// pixoria-convert: converts tile banks and palettes without a display.

#include "convert/Commands.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return convert::RunConverter(args, std::cout, std::cerr);
}
