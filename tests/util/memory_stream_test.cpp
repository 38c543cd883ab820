/*
 * Checks streams that read and write a caller's fixed block of characters, and the buffer class
 * that does the seeking. Each test lays a stream over a local array, drives it through the
 * standard iostream calls, then compares stream state, position and sometimes the array's own
 * bytes. Steps within a test share one stream, so a position left by one step is the start of the
 * next, and a failed step needs clear() before the stream can be used again.
 */
#include "vrk/util/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vrk {
namespace {

TEST(MemoryInputStream, DeliversTheBlockThenEndOfFile) {
    const char block[4] = {'a', 'b', 'c', 'd'};
    MemoryInputStream exact(block, 4);
    char buffer[5] = {};
    exact.read(buffer, 4);
    EXPECT_TRUE(exact.good());
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    // Reading exactly four characters leaves the stream good; only this attempt at a fifth finds
    // the end.
    EXPECT_EQ(exact.get(), std::char_traits<char>::eof());
    EXPECT_TRUE(exact.eof());

    MemoryInputStream longer(block, 4);
    longer.read(buffer, 5);
    EXPECT_EQ(longer.gcount(), 4);
    EXPECT_TRUE(longer.fail());
    EXPECT_TRUE(longer.eof());
    EXPECT_FALSE(longer.bad());

    MemoryInputStream empty(block, 0);
    EXPECT_EQ(empty.get(), std::char_traits<char>::eof());
    EXPECT_TRUE(empty.eof());
}

TEST(MemoryInputStream, SeeksWithinTheBlockAndNeverWritesIt) {
    char block[16];
    std::memcpy(block, "0123456789abcdef", 16);
    MemoryInputStream in(block, 16);
    in.seekg(10);
    EXPECT_EQ(in.get(), 'a');
    in.seekg(-2, std::ios_base::end);
    EXPECT_EQ(in.get(), 'e');
    // The get() of 'e' at 14 left the position at 15, so three back is 12, which holds 'c'.
    in.seekg(-3, std::ios_base::cur);
    EXPECT_EQ(in.get(), 'c');
    in.seekg(17);
    EXPECT_TRUE(in.fail());
    in.clear();
    EXPECT_EQ(in.get(), 'd');  // the failed seek moved nothing
    // 'd' was at 13, so the position is now 14 and two of the 16 characters remain.
    EXPECT_EQ(in.rdbuf()->in_avail(), 2);
    EXPECT_EQ(std::string(block, 16), "0123456789abcdef");
}

TEST(MemoryOutputStream, WritesWhatFitsAndRefusesTheRest) {
    char block[8] = {};
    MemoryOutputStream out(block, 8);
    out.write("01234567", 8);
    EXPECT_TRUE(out.good());
    EXPECT_EQ(out.charsWritten(), 8);
    out.write("x", 1);
    EXPECT_TRUE(out.bad());
    EXPECT_EQ(out.charsWritten(), 8);

    char guarded[12];
    std::memset(guarded, '#', sizeof(guarded));
    MemoryOutputStream bounded(guarded, 8);
    // Ten characters meet room for eight: the first eight are stored, and the four '#' beyond the
    // limit show that nothing ran past it.
    bounded.write("abcdefghij", 10);
    EXPECT_TRUE(bounded.bad());
    EXPECT_EQ(std::string(guarded, 12), "abcdefgh####");

    char nothing[1] = {'#'};
    MemoryOutputStream empty(nothing, 0);
    empty.put('x');
    EXPECT_TRUE(empty.bad());
    EXPECT_EQ(nothing[0], '#');
}

TEST(MemoryOutputStream, SeeksThePutPosition) {
    char block[16] = {};
    MemoryOutputStream out(block, 16);
    out.seekp(3);
    // Nothing has been written yet, so the count follows the put position rather than the
    // characters stored.
    EXPECT_EQ(out.charsWritten(), 3);
    out.put('x');
    EXPECT_EQ(block[3], 'x');
    out.seekp(0, std::ios_base::end);
    EXPECT_EQ(out.charsWritten(), 16);
    out.seekp(5);
    out.seekp(17);
    EXPECT_TRUE(out.fail());
    // Without this the next seekp would do nothing on the failed stream, and its failure check
    // would prove nothing.
    out.clear();
    EXPECT_EQ(out.charsWritten(), 5);
    out.seekp(-1);
    EXPECT_TRUE(out.fail());
    out.clear();
    EXPECT_EQ(out.charsWritten(), 5);
}

TEST(BasicMemoryStreamBuf, SeekoffFollowsTheTable) {
    char block[16] = {};
    MemoryStreamBuf buffer(block, 16);
    const auto in = std::ios_base::in;
    const auto out = std::ios_base::out;
    struct Case {
        const char* name;
        std::streamoff offset;
        std::ios_base::seekdir direction;
        std::ios_base::openmode which;
        std::streamoff expected;
    };
    // The rows run in order on one buffer and depend on each other: input goes to 10, then 10 - 4
    // = 6, then both positions go to 2, where the last two rows still find them after the
    // failures.
    const Case cases[] = {
        {"input from beginning", 10, std::ios_base::beg, in, 10},
        {"input current alone", 0, std::ios_base::cur, in, 10},
        {"input relative", -4, std::ios_base::cur, in, 6},
        {"both current fails", 0, std::ios_base::cur, in | out, -1},
        {"output to end", 0, std::ios_base::end, out, 16},
        {"both from beginning", 2, std::ios_base::beg, in | out, 2},
        {"beyond the end fails", 17, std::ios_base::beg, in, -1},
        {"before the start fails", -1, std::ios_base::beg, out, -1},
        {"neither position", 0, std::ios_base::beg, std::ios_base::openmode(), -1},
        {"input after failures unchanged", 0, std::ios_base::cur, in, 2},
        {"output after failures unchanged", 0, std::ios_base::cur, out, 2},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(std::streamoff(buffer.pubseekoff(testCase.offset, testCase.direction, testCase.which)),
                  testCase.expected)
            << testCase.name;
    }
    EXPECT_EQ(std::streamoff(buffer.pubseekpos(7, in)), 7);
    EXPECT_EQ(buffer.pubsync(), 0);
    // Called on the buffer itself, since a stream's seekg would catch the exception and set badbit
    // instead.
    EXPECT_THROW(buffer.pubseekoff(0, static_cast<std::ios_base::seekdir>(99), in), std::invalid_argument);

    MemoryStreamBuf nullBlock(nullptr, 0);
    EXPECT_EQ(std::streamoff(nullBlock.pubseekoff(0, std::ios_base::beg, in)), -1);
}

}  // namespace
}  // namespace vrk
