#include "client/PacedUploadBody.h"

#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace vantorel {
namespace {

// A body held in memory.
class TextBody : public UploadBody {
  public:
    explicit TextBody(std::string text) : text(std::move(text)) {}
    std::uint64_t size() const override { return text.size(); }
    std::size_t read(char* buffer, std::size_t capacity) override {
        const std::size_t count = std::min(capacity, text.size() - position);
        text.copy(buffer, count, position);
        position += count;
        return count;
    }

  private:
    std::string text;
    std::size_t position = 0;
};

TEST(PacedUploadBodyTest, PiecesAreWholeChunksOfATwentiethOfASecond) {
    for (const auto& [rate, piece] : std::vector<std::pair<std::uint64_t, std::size_t>>{
             {1, 4096}, {4096 * 20 - 1, 4096}, {2u << 20, 102400}, {1ull << 40, 64 * 4096}}) {
        EXPECT_EQ(PacedUploadBody::pieceBytes(rate), piece) << rate;
    }
}

TEST(PacedUploadBodyTest, HandsOutEveryByteUnchangedInPiecesNoLargerThanItsOwn) {
    std::string text(300000, '\0');
    for (std::size_t index = 0; index < text.size(); ++index) text[index] = static_cast<char>(index * 31 % 251);
    TextBody inner(text);
    // 80 MiB/s: pieces of 4 MiB / 20, at most 64 chunks; quick enough for a test.
    PacedUploadBody paced(inner, 80u << 20, nullptr);
    EXPECT_EQ(paced.size(), text.size());
    std::string out;
    char buffer[1 << 18];
    while (const std::size_t got = paced.read(buffer, sizeof buffer)) {
        EXPECT_LE(got, PacedUploadBody::pieceBytes(80u << 20));
        out.append(buffer, got);
    }
    EXPECT_EQ(out, text);
    EXPECT_EQ(paced.read(buffer, sizeof buffer), 0u);
}

TEST(PacedUploadBodyTest, AWaitEndsWhenTheUploadIsInterrupted) {
    TextBody inner(std::string(8192, 'x'));
    std::atomic<bool> interrupted{false};
    // One byte a second: the first piece would be due in over an hour.
    PacedUploadBody paced(inner, 1, [&] { return interrupted.load(); });
    std::thread interrupter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        interrupted = true;
    });
    char buffer[4096];
    EXPECT_THROW(paced.read(buffer, sizeof buffer), Poco::IOException);
    interrupter.join();
}

}  // namespace
}  // namespace vantorel
