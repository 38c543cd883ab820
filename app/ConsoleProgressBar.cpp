#include "app/ConsoleProgressBar.h"

#include "platform/Console.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace vantorel {

namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The fixed characters around the marks: " ", " [", "]", five for the percentage, "%".
const int fixedLineWidth = 10;

}  // namespace

std::string readableByteCount(double bytes) {
    static const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB"};
    std::size_t unit = 0;
    while (bytes >= 1024.0 && unit + 1 < sizeof units / sizeof units[0]) {
        bytes /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
    return text;
}

ConsoleProgressBar::ConsoleProgressBar(std::uint64_t total, const char* description, std::ostream& out)
    : ConsoleProgressBar(total, description, out, &platform::standardErrorConsoleWidth) {}

ConsoleProgressBar::ConsoleProgressBar(std::uint64_t total, const char* description, std::ostream& out,
                                       WidthSource widthSource)
    : total(total),
      descriptionWidth(static_cast<std::int32_t>(std::strlen(description))),
      redrawCount(total),
      out(out),
      description(description),
      widthSource(std::move(widthSource)) {}

void ConsoleProgressBar::setRedrawCount(std::uint64_t count) { redrawCount = std::min(count, total); }

void ConsoleProgressBar::showTransfer(SecondsSource source) {
    seconds = source ? std::move(source) : SecondsSource(&steadySeconds);
    startSeconds = seconds();
}

int ConsoleProgressBar::barLength() const {
    std::optional<int> width = widthSource();
    if (!width) return 0;
    int length = static_cast<int>(static_cast<double>(*width - descriptionWidth - 4) * 2 / 3.0);
    return std::max(length, 0);
}

void ConsoleProgressBar::update(std::uint64_t index) {
    if (index > total) {
        clearLine();
        out << "PROGRESS_BAR_EXCEPTION: _idx (" << index << ") went out of bounds, greater than n (" << total
            << ")." << std::endl;
        return;
    }
    // Undefined steps (total or redraw count 0) draw nothing.
    if (redrawCount == 0 || total == 0) return;
    if (index != total && index % (total / redrawCount) != 0) return;
    const std::optional<int> width = widthSource();
    if (!width) return;
    draw(index, *width);
}

std::string ConsoleProgressBar::transferText(std::uint64_t index) const {
    if (!seconds) return {};
    std::string text = " " + readableByteCount(static_cast<double>(index)) + " of " +
                       readableByteCount(static_cast<double>(total));
    const double elapsed = seconds() - startSeconds;
    // A rate over a few milliseconds says nothing yet.
    if (elapsed >= 0.25) text += ", " + readableByteCount(static_cast<double>(index) / elapsed) + "/s";
    return text;
}

void ConsoleProgressBar::draw(std::uint64_t index, int width) {
    const std::string transfer = transferText(index);
    int length = barLength();
    if (!transfer.empty())
        length = std::max(0, std::min(length, width - descriptionWidth - fixedLineWidth -
                                                  static_cast<int>(transfer.size())));
    double percentage = static_cast<double>(index) * 100.0 / static_cast<double>(total);
    double unit = 100.0 / length;
    out << " " << description << " [";
    for (int position = 0; position < length; ++position)
        out << (position * unit < percentage ? filledMark : emptyMark);
    // Formatted apart so the stream's own format flags stay untouched.
    char number[32];
    std::snprintf(number, sizeof number, "%5.1f", percentage);
    out << "]" << number << "%" << transfer << "\r";
    out.flush();
    lineShowing = true;
    complete = index == total;
}

void ConsoleProgressBar::clearLine() {
    std::optional<int> width = widthSource();
    if (!width) return;
    out << std::string(static_cast<size_t>(std::max(*width, 0)), ' ') << "\r";
    out.flush();
    lineShowing = false;
}

void ConsoleProgressBar::endLine() {
    if (!lineShowing) return;
    if (complete) {
        out << "\n";
        out.flush();
        lineShowing = false;
    } else {
        clearLine();
    }
}

}  // namespace vantorel
