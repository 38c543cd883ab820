#include "platform/ConsoleTextBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vantorel::platform {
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
        const char byte = traits_type::to_char_type(character);
        return xsputn(&byte, 1) == 1 ? character : traits_type::eof();
    }
    int sync() override {
        ++flushes;
        return 0;
    }
};

// The test's standard streams are no console window: everything reaches the bytes. Text that is no
// valid UTF-8 (a name in another encoding) passes through as written.
TEST(ConsoleTextBuffer, HandsOnWholeLinesWhatAFlushEndsAndWhatIsLeftAtTheEnd) {
    PieceRecorder bytes;
    const std::string folder = "\xE5\x9C\xBA\xE6\x99\xAF \xE7\x9B\xAE\xE5\xBD\x95";  // 场景 目录
    {
        ConsoleTextBuffer buffer(StandardStream::Error, &bytes, NonConsoleText::AsWritten);
        std::ostream out(&buffer);
        out << "cannot open " << folder.substr(0, 4);
        out.put(folder[4]);
        EXPECT_TRUE(bytes.pieces.empty());
        out << folder.substr(5) << '\n'
            << "first\nsecond\n"
            << "50%";
        EXPECT_EQ(bytes.pieces,
                  (std::vector<std::string>{"cannot open " + folder + "\n", "first\nsecond\n"}));
        out << " [====]\r" << std::flush;
        EXPECT_EQ(bytes.pieces.back(), "50% [====]\r");
        EXPECT_EQ(bytes.flushes, 1);
        out << "latin-1 \xE9t\xE9";
    }
    EXPECT_EQ(bytes.pieces.back(), "latin-1 \xE9t\xE9") << "what is left goes when the buffer does";
}

// Messages for a person reach a stream that is no console window in the console's encoding, still a
// whole line at a time.
TEST(ConsoleTextBuffer, ConvertsMessagesToTheConsolesEncoding) {
    PieceRecorder bytes;
    ConsoleTextBuffer buffer(StandardStream::Error, &bytes);
    std::ostream out(&buffer);
    const std::string folder = "\xE5\x9C\xBA\xE6\x99\xAF \xE7\x9B\xAE\xE5\xBD\x95";  // 场景 目录
    out << "[Main] " << folder.substr(0, 4);
    out.put(folder[4]);
    EXPECT_TRUE(bytes.pieces.empty());
    out << folder.substr(5) << '\n' << "50%";
    EXPECT_EQ(bytes.pieces, (std::vector<std::string>{toConsoleEncoding("[Main] " + folder + "\n")}));
    out << std::flush;
    EXPECT_EQ(bytes.pieces.back(), "50%");
    out << std::flush;
    EXPECT_EQ(bytes.pieces.size(), 2u) << "nothing pending, nothing handed on";
}

TEST(ConsoleTextBuffer, ABytesSinkThatFailsMakesTheStreamBad) {
    PieceRecorder bytes;
    bytes.refusing = true;
    ConsoleTextBuffer buffer(StandardStream::Output, &bytes);
    std::ostream out(&buffer);
    out << "waits for its line";
    EXPECT_TRUE(out.good());
    out << " end\n";
    EXPECT_TRUE(out.bad());
}

}  // namespace
}  // namespace vantorel::platform
