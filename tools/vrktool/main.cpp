// vrktool: looks into scene and task files (dump as JSON, rewrite, optimize) and checks render packages.
#include <cstdio>
#include <iostream>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "FileOutputBuffer.h"
#include "VrkTool.h"
#include "platform/CommandLine.h"
#include "platform/ConsoleText.h"
#include "platform/ConsoleTextBuffer.h"
#include "platform/StdioFiles.h"

namespace platform = vantorel::platform;

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    platform::useBinaryStandardInput();
    // Results go through a buffer that keeps the system's reason when a write fails (a full disk, a
    // closed pipe); the C runtime's own buffering is off so that every failure reaches it. A console
    // window gets whole lines of text instead, as messages do, so that names show as given; anything
    // else gets the bytes as written (names in the program's text).
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // A console gets whole lines as they end; what it cannot show goes to the file at once, as do
    // messages wherever they go.
    const bool outputIsConsole = platform::isConsole(platform::StandardStream::Output);
    vrktool::FileOutputBuffer outputBytes(stdout,
                                          outputIsConsole ? 0 : vrktool::FileOutputBuffer::defaultCapacity);
    std::optional<platform::ConsoleTextBuffer> consoleOutput;
    if (outputIsConsole)
        consoleOutput.emplace(platform::StandardStream::Output, &outputBytes,
                              platform::NonConsoleText::AsWritten);
    std::ostream standardOutput(consoleOutput ? static_cast<std::streambuf*>(&*consoleOutput) : &outputBytes);
    vrktool::FileOutputBuffer messageBytes(stderr, 0);
    platform::ConsoleTextBuffer messageBuffer(platform::StandardStream::Error, &messageBytes,
                                              platform::NonConsoleText::AsWritten);
    std::ostream messages(&messageBuffer);
    const int code =
        vrktool::run(platform::commandLineArguments(argc, argv), std::cin, standardOutput, messages);
    messages.flush();
    return code;
}
