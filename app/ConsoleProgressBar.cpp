#include "app/ConsoleProgressBar.h"

#include "platform/Console.h"

#include <algorithm>
#include <cstring>
#include <cstdio>

namespace vantorel {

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
    if (!widthSource()) return;
    draw(index, barLength());
}

void ConsoleProgressBar::draw(std::uint64_t index, int length) {
    double percentage = static_cast<double>(index) * 100.0 / static_cast<double>(total);
    double unit = 100.0 / length;
    out << " " << description << " [";
    for (int position = 0; position < length; ++position)
        out << (position * unit < percentage ? filledMark : emptyMark);
    // Formatted apart so the stream's own format flags stay untouched.
    char number[32];
    std::snprintf(number, sizeof number, "%5.1f", percentage);
    out << "]" << number << "%\r";
    out.flush();
}

void ConsoleProgressBar::clearLine() {
    std::optional<int> width = widthSource();
    if (!width) return;
    out << std::string(static_cast<size_t>(std::max(*width, 0)), ' ') << "\r";
    out.flush();
}

}  // namespace vantorel
