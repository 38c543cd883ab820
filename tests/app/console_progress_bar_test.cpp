#include "app/ConsoleProgressBar.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace vantorel {
namespace {

// An 80-column window: right column minus left column is 79.
ConsoleProgressBar::WidthSource fixedWidth(int width) {
    return [width] { return std::optional<int>(width); };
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
    ConsoleProgressBar bar(1000, "", out, fixedWidth(79));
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
    ConsoleProgressBar bar(1000, "", out, fixedWidth(79));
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

}  // namespace
}  // namespace vantorel
