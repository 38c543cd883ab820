// vrktool: looks into scene and task files (dump as JSON, rewrite, optimize).
#include <cstdio>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "FileOutputBuffer.h"
#include "SystemFiles.h"
#include "VrkTool.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    vrktool::useBinaryStandardInput();
    // Results go through a buffer that keeps the system's reason when a write fails (a full disk, a
    // closed pipe); the C runtime's own buffering is off so that every failure reaches it.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    vrktool::FileOutputBuffer standardOutputBuffer(stdout);
    std::ostream standardOutput(&standardOutputBuffer);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return vrktool::run(arguments, std::cin, standardOutput, std::cerr);
}
