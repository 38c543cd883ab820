/*
 * Draws a progress line in place by writing it with a final carriage return, so the next write
 * starts over the same columns. update filters the calls by range, step and time, then draw has
 * lineFor choose the longest layout that fits the width, and write sends it out in one piece. The
 * length of the last line and the flags for showing and complete carry over between calls: draw
 * uses the length to cover old text, and endLine uses the flags to choose between a line break and
 * blanking. The width is asked for anew each time, so a resized console is followed.
 */
#include "app/ConsoleProgressBar.h"

#include "platform/Console.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace vantorel {

namespace {

// The steady clock does not jump when the system time is set. Its starting point is arbitrary, so
// only differences between two readings mean anything.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The fixed characters around the marks: " ", " [", "]", five for the percentage, "%".
const int fixedLineWidth = 10;
// Transfer text stays beside the bar only while at least this many marks fit with it.
const int fewestMarksBesideText = 10;
// About ten drawings a second at most: faster ones cannot be read and only add terminal output.
const double shortestRedrawInterval = 0.1;
// A rate over a few milliseconds says nothing yet.
const double shortestRateInterval = 0.25;

// " 45.0%", "100.0%": six characters. Formatted apart so the stream's own format flags stay untouched.
std::string percentageText(double percentage) {
    char number[32];
    std::snprintf(number, sizeof number, "%5.1f%%", percentage);
    return number;
}

// A negative width counts as 0, which leaves just the carriage return.
std::string blankLine(int width) {
    return std::string(static_cast<std::size_t>(std::max(width, 0)), ' ') + "\r";
}

}  // namespace

std::string readableByteCount(double bytes) {
    static const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB"};
    std::size_t unit = 0;
    // The second test stops at the last unit, so larger counts stay in PiB with more digits. 1536
    // is divided once and becomes "1.5 KiB".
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

// In the initialisers the names mean the parameters, so the description can be measured before the
// member of that name is set. The redraw count starts at the total, which makes every index a
// drawing step until setRedrawCount is called.
ConsoleProgressBar::ConsoleProgressBar(std::uint64_t total, const char* description, std::ostream& out,
                                       WidthSource widthSource, SecondsSource clock)
    : total(total),
      descriptionWidth(static_cast<std::int32_t>(std::strlen(description))),
      redrawCount(total),
      out(out),
      description(description),
      widthSource(std::move(widthSource)),
      clock(clock ? std::move(clock) : SecondsSource(&steadySeconds)) {}

// Capping at the total keeps total / redrawCount at 1 or more, so update never takes a remainder
// by 0.
void ConsoleProgressBar::setRedrawCount(std::uint64_t count) { redrawCount = std::min(count, total); }

void ConsoleProgressBar::showTransfer(SecondsSource source) {
    // The clock has to be replaced before the start is read, because the rate subtracts this start
    // from later readings of the same clock.
    if (source) clock = std::move(source);
    countsBytes = true;
    startSeconds = clock();
}

int ConsoleProgressBar::barLength() const {
    const std::optional<int> width = widthSource();
    return width ? fullBarLength(*width) : 0;
}

int ConsoleProgressBar::fullBarLength(int width) const {
    // With a width of 79 and a description of 9 characters this is 66 * 2 / 3 = 44 marks.
    // Fractions are cut off.
    const int length = static_cast<int>(static_cast<double>(width - descriptionWidth - 4) * 2 / 3.0);
    return std::max(length, 0);
}

void ConsoleProgressBar::update(std::uint64_t index) {
    // Tested before the zero checks, so an index above a total of 0 is still reported.
    if (index > total) {
        reportOutOfBounds(index);
        return;
    }
    // Undefined steps (total or redraw count 0) draw nothing.
    if (redrawCount == 0 || total == 0) return;
    // The step is a whole-number division: a total of 1000 with 100 redraws draws at multiples of
    // 10. An index that passes over a multiple without hitting it draws nothing. The total itself
    // is exempt here and in the time limit below, so that the finished bar appears.
    if (index != total && index % (total / redrawCount) != 0) return;
    const double now = clock();
    if (index != total && lastDrawnSeconds && now - *lastDrawnSeconds < shortestRedrawInterval) return;
    const std::optional<int> width = widthSource();
    if (!width) return;
    draw(index, *width, now);
}

// The longest first: with the rate, without it, the bytes sent alone.
std::vector<std::string> ConsoleProgressBar::transferTexts(std::uint64_t index, double now) const {
    // Without texts, lineFor falls through to the plain bar.
    if (!countsBytes) return {};
    const std::string sent = " " + readableByteCount(static_cast<double>(index));
    const std::string sentOfTotal = sent + " of " + readableByteCount(static_cast<double>(total));
    std::vector<std::string> texts;
    const double elapsed = now - startSeconds;
    // The limit also keeps the division below away from an elapsed time of 0.
    if (elapsed >= shortestRateInterval)
        texts.push_back(sentOfTotal + ", " + readableByteCount(static_cast<double>(index) / elapsed) + "/s");
    texts.push_back(sentOfTotal);
    texts.push_back(sent);
    return texts;
}

std::string ConsoleProgressBar::lineFor(std::uint64_t index, int width, double now) const {
    const double percentage = static_cast<double>(index) * 100.0 / static_cast<double>(total);
    const int fullLength = fullBarLength(width);
    const int frameWidth = descriptionWidth + fixedLineWidth;
    for (const std::string& transfer : transferTexts(index, now)) {
        // With a description of 9 characters the frame takes 19 columns. At width 50 the full bar
        // is 24 marks; a 31-character text with the rate leaves 0 marks and is passed over, while
        // the 19-character one without it leaves 12 and is used.
        const int marks = std::min(fullLength, width - frameWidth - static_cast<int>(transfer.size()));
        // When even the full bar is shorter than ten marks, the text has to leave room for that
        // full bar instead.
        if (marks >= std::min(fewestMarksBesideText, fullLength)) return barLine(percentage, marks, transfer);
    }
    const int marks = std::min(fullLength, width - frameWidth);
    if (marks >= 1) return barLine(percentage, marks, "");
    std::string alone = percentageText(percentage);
    return static_cast<int>(alone.size()) <= width ? alone : "";
}

std::string ConsoleProgressBar::barLine(double percentage, int marks, const std::string& transfer) const {
    // Both callers pass at least 1 mark. A mark is filled when its left edge lies below the
    // percentage: 4 marks are 25 apart, so 45% fills those at 0 and 25.
    const double unit = 100.0 / marks;
    std::string line = " ";
    line += description;
    line += " [";
    for (int position = 0; position < marks; ++position)
        line += position * unit < percentage ? filledMark : emptyMark;
    line += "]";
    line += percentageText(percentage);
    line += transfer;
    return line;
}

void ConsoleProgressBar::draw(std::uint64_t index, int width, double now) {
    std::string line = lineFor(index, width, now);
    // A line shorter than the one showing would leave that one's end behind.
    const std::size_t covered = std::min(lastLineLength, static_cast<std::size_t>(std::max(width, 0)));
    if (line.size() < covered) line.append(covered - line.size(), ' ');
    // Checked after padding: a line with no room for text still goes out as blanks if an older one
    // has to be covered.
    if (line.empty()) return;
    write(line + "\r");
    lastDrawnSeconds = now;
    lastLineLength = line.size();
    lineShowing = true;
    complete = index == total;
}

void ConsoleProgressBar::reportOutOfBounds(std::uint64_t index) {
    std::string text;
    // Only the blanking depends on a width; the report is written even when no bar can be drawn.
    if (const std::optional<int> width = widthSource()) text = blankLine(*width);
    text += "PROGRESS_BAR_EXCEPTION: _idx (" + std::to_string(index) +
            ") went out of bounds, greater than n (" + std::to_string(total) + ").\n";
    write(text);
    lineShowing = false;
    lastLineLength = 0;
}

void ConsoleProgressBar::clearLine() {
    const std::optional<int> width = widthSource();
    if (!width) return;
    write(blankLine(*width));
    lineShowing = false;
    lastLineLength = 0;
}

void ConsoleProgressBar::endLine() {
    // Makes a second call, or a call after the line was cleared, do nothing.
    if (!lineShowing) return;
    if (complete) {
        write("\n");
        lineShowing = false;
        lastLineLength = 0;
    } else {
        clearLine();
    }
}

// The one place the bar writes to the stream: a whole line (or blanking, or report) at once.
void ConsoleProgressBar::write(const std::string& text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // The bar has no line break, so a buffer that waits for one, as ConsoleTextBuffer does, would
    // hold it back without this flush.
    out.flush();
}

}  // namespace vantorel
