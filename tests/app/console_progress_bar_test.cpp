#include "app/ConsoleProgressBar.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vantorel {
namespace {

// An 80-column window: right column minus left column is 79.
ConsoleProgressBar::WidthSource fixedWidth(int width) {
    return [width] { return std::optional<int>(width); };
}

// A clock that moves on a second at every reading, so the redraw limit never holds a drawing back.
ConsoleProgressBar::SecondsSource tickingClock() {
    return [now = 0.0]() mutable { return now += 1.0; };
}

std::string drawing(int filled, int empty, const std::string& percentage,
                    const std::string& description = "") {
    return " " + description + " [" + std::string(filled, '=') + std::string(empty, ' ') + "]" + percentage +
           "%\r";
}

TEST(ConsoleProgressBar, BarLengthFollowsWidthAndDescription) {
    std::ostringstream out;
    EXPECT_EQ(ConsoleProgressBar(1000, "", out, fixedWidth(79)).barLength(), 50);
    EXPECT_EQ(ConsoleProgressBar(1000, "0123456789", out, fixedWidth(79)).barLength(), 43);
    EXPECT_EQ(ConsoleProgressBar(1000, "", out, fixedWidth(2)).barLength(), 0);
}

TEST(ConsoleProgressBar, DrawsFilledMarksByPercentage) {
    std::ostringstream out;
    ConsoleProgressBar bar(1000, "", out, fixedWidth(79), tickingClock());
    bar.update(450);
    EXPECT_EQ(out.str(), drawing(23, 27, " 45.0"));

    out.str("");
    bar.update(0);
    EXPECT_EQ(out.str(), drawing(0, 50, "  0.0"));

    out.str("");
    bar.update(1000);
    EXPECT_EQ(out.str(), drawing(50, 0, "100.0"));
}

TEST(ConsoleProgressBar, RedrawsOnlyAtStepsAndAtTheEnd) {
    std::ostringstream out;
    ConsoleProgressBar bar(1000, "", out, fixedWidth(79), tickingClock());
    bar.setRedrawCount(10);
    for (std::uint64_t index : {1, 99, 101, 999}) {
        bar.update(index);
        EXPECT_EQ(out.str(), "") << index;
    }
    for (std::uint64_t index : {0, 100, 500, 1000}) {
        out.str("");
        bar.update(index);
        EXPECT_FALSE(out.str().empty()) << index;
    }
}

TEST(ConsoleProgressBar, TotalAlwaysDrawsWhateverTheRedrawCount) {
    std::ostringstream out;
    ConsoleProgressBar bar(1003, "", out, fixedWidth(79));
    bar.setRedrawCount(10);  // step 100; 1003 is no multiple of it
    bar.update(1003);
    EXPECT_EQ(out.str(), drawing(50, 0, "100.0"));
}

TEST(ConsoleProgressBar, RedrawCountIsCappedAtTotal) {
    std::ostringstream out;
    ConsoleProgressBar bar(10, "", out, fixedWidth(79));
    bar.setRedrawCount(1000);  // capped at 10, so the step is 1 and every index draws
    bar.update(3);
    EXPECT_FALSE(out.str().empty());
}

TEST(ConsoleProgressBar, IndexAboveTotalBlanksTheLineAndReports) {
    std::ostringstream out;
    ConsoleProgressBar bar(1000, "", out, fixedWidth(79));
    bar.update(1001);
    EXPECT_EQ(out.str(),
              std::string(79, ' ') + "\r" +
                  "PROGRESS_BAR_EXCEPTION: _idx (1001) went out of bounds, greater than n (1000).\n");
    out.str("");
    bar.update(1000);
    EXPECT_EQ(out.str(), drawing(50, 0, "100.0"));
}

TEST(ConsoleProgressBar, CountsAbove4GiBDrawCorrectly) {
    std::ostringstream out;
    const std::uint64_t total = 6400ULL << 20;  // above 4 GiB, and a multiple of 100
    ConsoleProgressBar bar(total, "", out, fixedWidth(79));
    bar.setRedrawCount(100);
    bar.update(total / 2);
    EXPECT_EQ(out.str(), drawing(25, 25, " 50.0"));
}

TEST(ConsoleProgressBar, DrawsNothingWithoutAConsoleOrWithUndefinedSteps) {
    std::ostringstream out;
    ConsoleProgressBar noConsole(1000, "", out, [] { return std::optional<int>(); });
    noConsole.update(500);
    noConsole.update(1000);
    ConsoleProgressBar empty(0, "", out, fixedWidth(79));
    empty.update(0);
    ConsoleProgressBar noRedraws(1000, "", out, fixedWidth(79));
    noRedraws.setRedrawCount(0);
    noRedraws.update(500);
    EXPECT_EQ(out.str(), "");
}

TEST(ConsoleProgressBar, LeavesTheStreamFormatAlone) {
    std::ostringstream out;
    ConsoleProgressBar bar(3, "", out, fixedWidth(79));
    bar.update(1);
    out.str("");
    out << 2.5;
    EXPECT_EQ(out.str(), "2.5");
}

TEST(ConsoleProgressBar, ByteCountsShowSentTotalAndRateWithinTheWidth) {
    std::ostringstream out;
    double now = 100.0;
    ConsoleProgressBar bar(100ull << 24, "", out, fixedWidth(79));  // 1600 MiB
    bar.setRedrawCount(100);
    bar.showTransfer([&now] { return now; });
    bar.update(0);  // no rate over no time
    EXPECT_EQ(out.str().substr(out.str().find(']')), "]  0.0% 0 B of 1.6 GiB\r");
    out.str("");
    now += 8.0;
    bar.update(25ull << 24);
    const std::string line = out.str();
    EXPECT_EQ(line.substr(line.find(']')), "] 25.0% 400.0 MiB of 1.6 GiB, 50.0 MiB/s\r");
    EXPECT_LE(line.size(), 80u);  // 79 columns and the "\r"
    EXPECT_EQ(readableByteCount(1536), "1.5 KiB");
    EXPECT_EQ(readableByteCount(512), "512 B");
}

TEST(ConsoleProgressBar, EndingTheLineKeepsACompleteBarAndBlanksAnIncompleteOne) {
    std::ostringstream out;
    ConsoleProgressBar bar(1000, "", out, fixedWidth(79));
    bar.endLine();
    EXPECT_EQ(out.str(), "");  // nothing showing
    bar.update(500);
    out.str("");
    bar.endLine();
    EXPECT_EQ(out.str(), std::string(79, ' ') + "\r");
    bar.update(1000);
    out.str("");
    bar.endLine();
    bar.endLine();
    EXPECT_EQ(out.str(), "\n");
}

// The stretches written between line starts ("\r" or "\n"), each of which must fit the width.
std::vector<std::string> drawnLines(const std::string& output) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = output.find_first_of("\r\n", start)) != std::string::npos; start = end + 1)
        lines.push_back(output.substr(start, end - start));
    lines.push_back(output.substr(start));
    return lines;
}

// A 1600 MiB transfer at 400 MiB after 8 s (50.0 MiB/s): the parts kept as the console narrows.
TEST(ConsoleProgressBar, NarrowConsolesDropTheRateThenTheTotalThenTheBytesThenTheMarks) {
    struct Case {
        int width;
        std::string line;
    };
    const std::string bar10 = "[===       ]";  // 25 % of 10 marks, rounded up like every drawing
    const std::vector<Case> cases = {
        {79, "  [=========                           ] 25.0% 400.0 MiB of 1.6 GiB, 50.0 MiB/s"},
        {53, "  " + bar10 + " 25.0% 400.0 MiB of 1.6 GiB, 50.0 MiB/s"},
        {52, "  [======               ] 25.0% 400.0 MiB of 1.6 GiB"},
        {41, "  " + bar10 + " 25.0% 400.0 MiB of 1.6 GiB"},
        {40, "  [=====               ] 25.0% 400.0 MiB"},
        {30, "  " + bar10 + " 25.0% 400.0 MiB"},
        {29, "  [====            ] 25.0%"},
        {11, "  [=] 25.0%"},
        {10, " 25.0%"},
        {6, " 25.0%"},
        {5, ""},
    };
    for (const Case& testCase : cases) {
        std::ostringstream out;
        double now = 100.0;
        ConsoleProgressBar bar(100ull << 24, "", out, fixedWidth(testCase.width), [&now] { return now; });
        bar.showTransfer();
        now += 8.0;
        bar.update(25ull << 24);
        EXPECT_EQ(out.str(), testCase.line.empty() ? "" : testCase.line + "\r") << testCase.width;
    }
}

// Every width from 1 to 200 columns (the source gives one less: the last column stays empty), with
// and without transfer text and a description: no stretch written, drawings, blankings, the end of
// the line, is wider than the width.
TEST(ConsoleProgressBar, NoLineIsWiderThanTheConsoleLessItsLastColumn) {
    const std::uint64_t total = (5ull << 30) / 2;  // 2.5 GiB: the widest byte counts on the way
    for (const char* description : {"", "scene"}) {
        for (const bool transfer : {false, true}) {
            for (int columns = 1; columns <= 200; ++columns) {
                std::ostringstream out;
                double now = 0;
                ConsoleProgressBar bar(total, description, out, fixedWidth(columns - 1),
                                       [&now] { return now; });
                if (transfer) bar.showTransfer();
                for (std::uint64_t index = 0; index < total; index += total / 7 - 12345) {
                    now += 0.5;
                    bar.update(index);
                }
                bar.endLine();
                bar.update(total);
                bar.endLine();
                for (const std::string& line : drawnLines(out.str()))
                    ASSERT_LE(static_cast<int>(line.size()), columns - 1)
                        << "columns " << columns << ", transfer " << transfer << ", description \""
                        << description << "\": \"" << line << "\"";
            }
        }
    }
}

TEST(ConsoleProgressBar, AShorterLineCoversTheEndOfTheOneShowing) {
    std::ostringstream out;
    double now = 0;
    ConsoleProgressBar bar(2ull << 30, "", out, fixedWidth(120), [&now] { return now; });
    bar.setRedrawCount(1ull << 20);
    bar.showTransfer();
    bar.update(1000ull << 20);
    const std::string longer = out.str();
    EXPECT_NE(longer.find("] 48.8% 1000.0 MiB of 2.0 GiB\r"), std::string::npos) << longer;
    out.str("");
    now += 0.125;
    bar.update(1ull << 30);  // "1.0 GiB": three characters fewer
    EXPECT_EQ(out.str().size(), longer.size());
    EXPECT_NE(out.str().find("] 50.0% 1.0 GiB of 2.0 GiB   \r"), std::string::npos) << out.str();
}

TEST(ConsoleProgressBar, AfterTheConsoleNarrowsTheLineFitsTheNewWidth) {
    std::ostringstream out;
    int width = 119;
    ConsoleProgressBar bar(
        1000, "", out, [&width] { return std::optional<int>(width); }, tickingClock());
    bar.update(100);
    width = 29;
    out.str("");
    bar.update(200);
    // The wider line's end is blanked up to the new width, not beyond it.
    EXPECT_EQ(out.str(), "  [====            ] 20.0%   \r");
}

// Times are sixteenths of a second, exact in binary, so no rounding decides a case.
TEST(ConsoleProgressBar, DrawsAtMostTenTimesASecondButAlwaysTheFirstAndTheLast) {
    std::ostringstream out;
    double now = 100.0;
    ConsoleProgressBar bar(1000, "", out, fixedWidth(79), [&now] { return now; });
    struct Step {
        double seconds;
        std::uint64_t index;
        bool drawn;
    };
    const std::vector<Step> steps = {
        {100.0, 10, true},      // the first
        {100.0625, 20, false},  // 62.5 ms after it
        {100.125, 30, true},    // 125 ms after the last one drawn
        {100.1875, 40, false},  // 62.5 ms after the last one drawn, though 125 ms after the one skipped
        {100.25, 50, true},    {100.25, 1000, true},  // the total, at once
    };
    for (const Step& step : steps) {
        now = step.seconds;
        out.str("");
        bar.update(step.index);
        EXPECT_EQ(!out.str().empty(), step.drawn) << step.index;
    }
}

// A 1 GiB upload reported every 64 KiB over 4 s, every report a step (the uploader's own redraw
// count is about that): some 40 drawings, not 16384.
TEST(ConsoleProgressBar, ALongFastTransferDrawsAboutTenTimesASecond) {
    std::ostringstream out;
    double now = 0;
    const std::uint64_t total = 1ull << 30;
    const std::uint64_t chunk = 64ull << 10;
    ConsoleProgressBar bar(total, "", out, fixedWidth(79), [&now] { return now; });
    bar.showTransfer();
    for (std::uint64_t sent = chunk; sent <= total; sent += chunk) {
        now += 4.0 * static_cast<double>(chunk) / static_cast<double>(total);
        bar.update(sent);
    }
    const std::string output = out.str();
    const auto drawings = std::count(output.begin(), output.end(), '\r');
    EXPECT_GE(drawings, 38);
    EXPECT_LE(drawings, 42);  // one per 100 ms and the last
    EXPECT_NE(output.find("100.0% 1.0 GiB of 1.0 GiB, 256.0 MiB/s\r"), std::string::npos);
}

}  // namespace
}  // namespace vantorel
