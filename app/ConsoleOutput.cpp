#include "app/ConsoleOutput.h"

namespace vantorel {

void ConsoleOutput::setPendingLine(std::function<void()> endLine) {
    std::lock_guard<std::recursive_mutex> held(lock);
    pendingLine = std::move(endLine);
}

void ConsoleOutput::writeLine(const std::string& text) {
    std::lock_guard<std::recursive_mutex> held(lock);
    if (pendingLine) pendingLine();
    out << text << std::endl;
}

}  // namespace vantorel
