#include "app/PendingConsoleLine.h"

namespace vantorel {

namespace {

std::function<void()>& pendingLine() {
    static std::function<void()> endLine;
    return endLine;
}

}  // namespace

void setPendingConsoleLine(std::function<void()> endLine) { pendingLine() = std::move(endLine); }

void endPendingConsoleLine() {
    if (pendingLine()) pendingLine()();
}

}  // namespace vantorel
