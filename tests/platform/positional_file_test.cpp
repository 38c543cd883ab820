/*
 * Tests a stream buffer that reads a file both in sequence, through std::istream, and at given
 * offsets through readAt(). The fixture writes one mebibyte of patterned bytes and keeps them in
 * memory as the expected content. The tests cover seeking and peeking, several threads reading
 * beside the stream, and how a missing file, a folder and the end of the file are reported.
 */
#include "platform/PositionalFileBuffer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <istream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestFiles.h"

namespace vantorel::platform {
namespace {

namespace fs = std::filesystem;

std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    // The i / 256 term shifts each block of 256 bytes by one: byte 0 is 0 and byte 256 is 1.
    // Without it all such blocks would be equal, and a read from the wrong block could pass.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + i / 256);
    return bytes;
}

class PositionalFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = testfiles::makeTemporaryFolder("vantorel-positional-");
        path = folder / "package.zip";
        std::ofstream(path, std::ios::binary) << bytes;
    }
    void TearDown() override { fs::remove_all(folder); }

    const std::string bytes = patterned(1 << 20);
    fs::path folder;
    fs::path path;
};

TEST_F(PositionalFileTest, TheStreamReadsPeeksAndSeeksAsAFileStreamDoes) {
    PositionalFileBuffer buffer;
    ASSERT_TRUE(buffer.open(testfiles::text(path)));
    std::istream input(&buffer);
    // peek() and get() give a value from 0 to 255, so the expected char is made unsigned before
    // comparing.
    EXPECT_EQ(input.peek(), static_cast<unsigned char>(bytes[0]));
    std::string got(5, '\0');
    input.read(&got[0], 5);
    EXPECT_EQ(got, bytes.substr(0, 5));
    EXPECT_EQ(input.tellg(), std::streampos(5));
    input.seekg(-3, std::ios::end);
    EXPECT_EQ(input.tellg(), std::streampos(bytes.size() - 3));
    got.assign(8, '\0');
    input.read(&got[0], 8);
    // Eight bytes are asked for three bytes before the end: three arrive, and the stream sets both
    // eof and fail.
    EXPECT_EQ(input.gcount(), 3);
    EXPECT_EQ(got.substr(0, 3), bytes.substr(bytes.size() - 3));
    EXPECT_TRUE(input.eof());
    // Needed before the next seek, which does nothing on a stream whose fail bit is set.
    input.clear();
    input.seekg(1000);
    EXPECT_EQ(input.get(), static_cast<unsigned char>(bytes[1000]));
    EXPECT_EQ(input.peek(), static_cast<unsigned char>(bytes[1001]));
    // get() moved the position from 1000 to 1001; the peek after it must not move it further.
    EXPECT_EQ(input.tellg(), std::streampos(1001));
    got.assign(4, '\0');
    input.read(&got[0], 4);
    EXPECT_EQ(got, bytes.substr(1001, 4));
}

TEST_F(PositionalFileTest, ThreadsReadAtAnyOffsetWhileTheStreamReadsOn) {
    PositionalFileBuffer buffer;
    ASSERT_TRUE(buffer.open(testfiles::text(path)));
    std::istream input(&buffer);
    std::vector<std::string> pieces(4, std::string(64 * 1024, '\0'));
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The index is captured by value, because the loop changes it while the threads run.
        readers.emplace_back([&, i] {
            buffer.readAt(i * 200000, reinterpret_cast<unsigned char*>(&pieces[i][0]), pieces[i].size());
        });
    }
    std::string inOrder(bytes.size(), '\0');
    input.read(&inOrder[0], static_cast<std::streamsize>(inOrder.size()));
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(inOrder, bytes);
    for (std::size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i], bytes.substr(i * 200000, 64 * 1024));
    // Past the end: fewer bytes, then none.
    unsigned char tail[16];
    EXPECT_EQ(buffer.readAt(bytes.size() - 4, tail, sizeof tail), 4);
    EXPECT_EQ(buffer.readAt(bytes.size() + 10, tail, sizeof tail), 0);
}

TEST_F(PositionalFileTest, AMissingFileDoesNotOpenAndAFolderDoesNotRead) {
    PositionalFileBuffer missing;
    // Cleared first, so that the ENOENT below can only come from open().
    errno = 0;
    EXPECT_FALSE(missing.open(testfiles::text(folder / "none.zip")));
    EXPECT_EQ(errno, ENOENT);
    PositionalFileBuffer folderBuffer;
    if (!folderBuffer.open(testfiles::text(folder))) return;  // Windows does not open a folder so
    std::istream input(&folderBuffer);
    char byte = 0;
    input.read(&byte, 1);
    // A failed read must show as bad, not as an ordinary end of file.
    EXPECT_TRUE(input.bad());
    unsigned char into[4];
    // An error gives -1, apart from the 0 that means the end.
    EXPECT_EQ(folderBuffer.readAt(0, into, sizeof into), -1);
}

}  // namespace
}  // namespace vantorel::platform
