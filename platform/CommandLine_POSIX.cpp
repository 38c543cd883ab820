/*
 * Copies argv from index 1 on, byte for byte; argc below 2 gives an empty list.
 */
#include "platform/CommandLine.h"

namespace vantorel::platform {

std::vector<std::string> commandLineArguments(int argc, const char* const argv[]) {
    std::vector<std::string> arguments;
    for (int index = 1; index < argc; ++index) arguments.emplace_back(argv[index]);
    return arguments;
}

}  // namespace vantorel::platform
