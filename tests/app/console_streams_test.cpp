#include "app/ConsoleStreams.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/ConsoleText.h"

namespace vantorel {
namespace {

// Keeps every piece handed on to it apart, so a test sees how the text was cut; refuses all once
// `refusing` is set.
class PieceRecorder : public std::streambuf {
  public:
    std::vector<std::string> pieces;
    int flushes = 0;
    bool refusing = false;

  protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        if (refusing) return 0;
        pieces.emplace_back(data, static_cast<std::size_t>(count));
        return count;
    }
    int_type overflow(int_type character) override {
        return xsputn(reinterpret_cast<const char*>(&character), 1) == 1 ? character : traits_type::eof();
    }
    int sync() override {
        ++flushes;
        return 0;
    }
};

// Text written piece by piece (a character cut in two among them) reaches the bytes a whole line at
// a time; a flush hands on a line drawn in place without its line break.
TEST(ConsoleTextBuffer, HandsOnWholeLinesAndWhatAFlushEnds) {
    PieceRecorder bytes;
    ConsoleTextBuffer buffer(platform::StandardStream::Error, &bytes);
    std::ostream out(&buffer);
    const std::string folder = "\xE5\x9C\xBA\xE6\x99\xAF \xE7\x9B\xAE\xE5\xBD\x95";  // 场景 目录
    out << "[Main] " << folder.substr(0, 4);
    out.put(folder[4]);
    EXPECT_TRUE(bytes.pieces.empty());
    out << folder.substr(5) << '\n'
        << "first\nsecond\n"
        << "50%";
    EXPECT_EQ(bytes.pieces, (std::vector<std::string>{platform::toConsoleEncoding("[Main] " + folder + "\n"),
                                                      "first\nsecond\n"}));
    out << " [====]\r" << std::flush;
    EXPECT_EQ(bytes.pieces.back(), "50% [====]\r");
    EXPECT_EQ(bytes.flushes, 1);
    out << std::flush;
    EXPECT_EQ(bytes.pieces.size(), 3u) << "nothing pending, nothing handed on";

    bytes.refusing = true;
    out << "lost\n";
    EXPECT_TRUE(out.bad()) << "a console that fails loses the line";
}

}  // namespace
}  // namespace vantorel
