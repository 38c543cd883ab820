#ifndef VANTOREL_APP_CONSOLEPROGRESSBAR_H
#define VANTOREL_APP_CONSOLEPROGRESSBAR_H

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace vantorel {

// A one-line text progress bar redrawn in place:
//   " <description> [=======                 ] 45.0%\r"
// and, when it counts bytes (showTransfer), how many went out and how fast:
//   " <description> [=======          ] 45.0% 1.2 GiB of 2.6 GiB, 85.3 MiB/s\r"
// Counts are 64-bit, so totals of 4 GiB and more draw correctly.
//
// The bar borrows the description text and the stream; both must outlive it. The console width
// comes from a width source queried at every drawing; when it gives nothing (the default source
// does so when standard error is not a terminal) nothing is drawn, not even the line blanking.
// A line drawn in place must be ended (endLine) before anything else is written to the stream.
class ConsoleProgressBar {
  public:
    using WidthSource = std::function<std::optional<int>()>;
    using SecondsSource = std::function<double()>;

    // Width taken from the terminal of standard error.
    ConsoleProgressBar(std::uint64_t total, const char* description, std::ostream& out);
    // Width taken from the given source (tests use a fixed width).
    ConsoleProgressBar(std::uint64_t total, const char* description, std::ostream& out,
                       WidthSource widthSource);

    // Sets how many redraws the whole range is divided into: the smaller of count and total.
    void setRedrawCount(std::uint64_t count);

    // Counts are bytes: each drawing also shows the bytes done, the total and the rate since this
    // call (time from `seconds`, a monotonic clock; the default is the system's). The bar gets
    // shorter so the line still fits the console.
    void showTransfer(SecondsSource seconds = {});

    // Reports that index units of total are done. Draws when index equals total or is a multiple of
    // total / redrawCount. An index above total blanks the line and writes
    // "PROGRESS_BAR_EXCEPTION: _idx (<index>) went out of bounds, greater than n (<total>)." on a
    // line of its own; later calls work as before. With total or redrawCount 0 nothing is drawn.
    void update(std::uint64_t index);

    // Writes one blank per console column and "\r".
    void clearLine();

    // Ends the line drawn in place, if one is showing: a complete bar stays on its line (a line
    // break follows it), an incomplete one is blanked.
    void endLine();

    // Number of marks between the brackets: 2 * (width - description width - 4) / 3, at least 0.
    // 0 when the width source gives nothing.
    int barLength() const;

  private:
    void draw(std::uint64_t index, int width);
    std::string transferText(std::uint64_t index) const;

    std::uint64_t total;
    std::int32_t descriptionWidth;
    std::uint64_t redrawCount;
    std::ostream& out;
    const char* description;
    const char* filledMark = "=";
    const char* emptyMark = " ";
    WidthSource widthSource;
    SecondsSource seconds;  // set when counts are bytes
    double startSeconds = 0;
    bool lineShowing = false;
    bool complete = false;
};

// Bytes for people: "512 B", "1.5 KiB", "85.3 MiB", "2.6 GiB".
std::string readableByteCount(double bytes);

}  // namespace vantorel

#endif  // VANTOREL_APP_CONSOLEPROGRESSBAR_H
