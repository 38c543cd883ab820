// vrktool: looks into scene and task files (dump as JSON, rewrite, optimize) and checks render packages.
#include <cstdio>
#include <iostream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "ConsoleTextBuffer.h"
#include "FileOutputBuffer.h"
#include "SystemFiles.h"
#include "VrkTool.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    vrktool::useBinaryStandardInput();
    // Results go through a buffer that keeps the system's reason when a write fails (a full disk, a
    // closed pipe); the C runtime's own buffering is off so that every failure reaches it. A console
    // window gets whole lines of text instead, as messages do, so that names show as given.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::unique_ptr<std::streambuf> standardOutputBuffer;
    if (vrktool::isConsole(stdout))
        standardOutputBuffer = std::make_unique<vrktool::ConsoleTextBuffer>(stdout);
    else
        standardOutputBuffer = std::make_unique<vrktool::FileOutputBuffer>(stdout);
    std::ostream standardOutput(standardOutputBuffer.get());
    vrktool::ConsoleTextBuffer messageBuffer(stderr);
    std::ostream messages(&messageBuffer);
    const int code =
        vrktool::run(vrktool::commandLineArguments(argc, argv), std::cin, standardOutput, messages);
    messages.flush();
    return code;
}
