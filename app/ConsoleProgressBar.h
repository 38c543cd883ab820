#ifndef VANTOREL_APP_CONSOLEPROGRESSBAR_H
#define VANTOREL_APP_CONSOLEPROGRESSBAR_H

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vantorel {

// A one-line text progress bar redrawn in place:
//   " <description> [=======                 ] 45.0%\r"
// and, when it counts bytes (showTransfer), how many went out and how fast:
//   " <description> [=======          ] 45.0% 1.2 GiB of 2.6 GiB, 85.3 MiB/s\r"
// Counts are 64-bit, so totals of 4 GiB and more draw correctly.
//
// The console width comes from a width source queried at every drawing: the widest line that may
// be drawn (one less than the terminal's columns). No line drawn is wider. On a narrow console the
// parts go in this order: the rate, " of <total>", the bytes sent (each kept while at least 10
// marks fit beside it), then the marks shrink to one, then only the percentage is left, then
// nothing is drawn. A line shorter than the one showing gets blanks to cover that one's end. When
// the source gives nothing (the default one does so when standard error is not a terminal) nothing
// is drawn, not even the line blanking.
//
// Drawings are at most about ten a second: one that comes less than 100 ms after the last one
// drawn is skipped, except the first and the one at the total.
//
// The bar borrows the description text and the stream; both must outlive it. A line drawn in place
// must be ended (endLine) before anything else is written to the stream. Each drawing, blanking and
// report is one write to the stream.
class ConsoleProgressBar {
  public:
    using WidthSource = std::function<std::optional<int>()>;
    // Seconds from a monotonic clock.
    using SecondsSource = std::function<double()>;

    // Width taken from the terminal of standard error, time from the system's monotonic clock.
    ConsoleProgressBar(std::uint64_t total, const char* description, std::ostream& out);
    // Width taken from the given source, time from the given clock or else the system's (tests use
    // a fixed width and a clock of their own).
    ConsoleProgressBar(std::uint64_t total, const char* description, std::ostream& out,
                       WidthSource widthSource, SecondsSource clock = {});

    // Sets how many redraws the whole range is divided into: the smaller of count and total.
    void setRedrawCount(std::uint64_t count);

    // Counts are bytes: each drawing also shows the bytes done, the total and the rate since this
    // call. A clock given here replaces the bar's clock, for the redraw limit too.
    void showTransfer(SecondsSource seconds = {});

    // Reports that index units of total are done. Draws when index equals total or is a multiple of
    // total / redrawCount, within the redraw limit. An index above total blanks the line and writes
    // "PROGRESS_BAR_EXCEPTION: _idx (<index>) went out of bounds, greater than n (<total>)." on a
    // line of its own; later calls work as before. With total or redrawCount 0 nothing is drawn.
    void update(std::uint64_t index);

    // Writes one blank per column of the width (never into the console's last column) and "\r".
    void clearLine();

    // Ends the line drawn in place, if one is showing: a complete bar stays on its line (a line
    // break follows it), an incomplete one is blanked.
    void endLine();

    // Number of marks between the brackets on a wide console: 2 * (width - description width - 4) / 3,
    // at least 0. 0 when the width source gives nothing. Fewer are drawn when the line would not fit.
    int barLength() const;

  private:
    int fullBarLength(int width) const;
    std::string lineFor(std::uint64_t index, int width, double now) const;
    std::vector<std::string> transferTexts(std::uint64_t index, double now) const;
    std::string barLine(double percentage, int marks, const std::string& transfer) const;
    void draw(std::uint64_t index, int width, double now);
    void reportOutOfBounds(std::uint64_t index);
    void write(const std::string& text);

    std::uint64_t total;
    std::int32_t descriptionWidth;
    std::uint64_t redrawCount;
    std::ostream& out;
    const char* description;
    const char* filledMark = "=";
    const char* emptyMark = " ";
    WidthSource widthSource;
    SecondsSource clock;
    bool countsBytes = false;
    double startSeconds = 0;                 // when the transfer started, for the rate
    std::optional<double> lastDrawnSeconds;  // empty until the first drawing
    std::size_t lastLineLength = 0;          // of the line showing, 0 when none or blanked
    bool lineShowing = false;
    bool complete = false;
};

// Bytes for people: "512 B", "1.5 KiB", "85.3 MiB", "2.6 GiB".
std::string readableByteCount(double bytes);

}  // namespace vantorel

#endif  // VANTOREL_APP_CONSOLEPROGRESSBAR_H
