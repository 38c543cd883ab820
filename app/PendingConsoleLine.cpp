/*
 * Keeps one callable that ends the line now drawn in place, shared under a recursive lock.
 */
#include "app/PendingConsoleLine.h"

namespace vantorel {

namespace {

std::function<void()>& pendingLine() {
    static std::function<void()> endLine;
    return endLine;
}

}  // namespace

std::recursive_mutex& consoleMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

void setPendingConsoleLine(std::function<void()> endLine) {
    std::lock_guard<std::recursive_mutex> lock(consoleMutex());
    pendingLine() = std::move(endLine);
}

void endPendingConsoleLine() {
    std::lock_guard<std::recursive_mutex> lock(consoleMutex());
    // Runs with the lock held, which the callable may take again; it stays registered afterwards.
    if (pendingLine()) pendingLine()();
}

}  // namespace vantorel
