/*
 * Checks the request bodies that stream a file during an upload: a multipart form with the file as
 * its last part, and a plain file body. Each is drained through read() until it returns 0, and the
 * form's bytes are compared with a literal and with the output of Poco's HTMLForm. size() must
 * equal the number of bytes that follow, which is why a file that shrinks midway has to raise an
 * error.
 */
#include "client/MultipartFormBody.h"

#include <Poco/Net/FilePartSource.h>
#include <Poco/Net/HTMLForm.h>
#include <Poco/TemporaryFile.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vantorel {
namespace {

// Appends only the bytes each read reports, since a piece may come back partly filled. Exceptions
// from read pass straight to the test.
std::string readAll(UploadBody& body, std::size_t pieceSize) {
    std::string bytes;
    std::string piece(pieceSize, '\0');
    while (std::size_t got = body.read(piece.data(), piece.size())) bytes.append(piece.data(), got);
    return bytes;
}

struct FormFile {
    Poco::TemporaryFile file;
    // The temporary stream closes at the end of the statement, so the content is on disk before a
    // body opens the file. Binary mode keeps line breaks untranslated.
    explicit FormFile(const std::string& content) { std::ofstream(file.path(), std::ios::binary) << content; }
};

// The order here is the order of the parts in the body. "Content-Disposition" is an ordinary field
// name in this list, not a header of a part.
const MultipartFormBody::Fields fields = {
    {"key", "objects/job 1.zip"},
    {"name", "job 1.zip"},
    {"Content-Disposition", "attachment;filename=job 1.zip"},
    {"success_action_status", "200"},
};

TEST(MultipartFormBody, GoldenBytesWithPinnedBoundary) {
    // The explicit length is needed because the content holds a zero byte, where a plain C string
    // would end after "PK".
    FormFile file(std::string("PK\0\x01\r\n", 6));
    MultipartFormBody body("BOUNDARY", fields, "file", "job 1.zip", file.file.path());
    const std::string expected =
        "--BOUNDARY\r\n"
        "Content-Disposition: form-data; name=\"key\"\r\n\r\n"
        "objects/job 1.zip\r\n"
        "--BOUNDARY\r\n"
        "Content-Disposition: form-data; name=\"name\"\r\n\r\n"
        "job 1.zip\r\n"
        "--BOUNDARY\r\n"
        "Content-Disposition: form-data; name=\"Content-Disposition\"\r\n\r\n"
        "attachment;filename=job 1.zip\r\n"
        "--BOUNDARY\r\n"
        "Content-Disposition: form-data; name=\"success_action_status\"\r\n\r\n"
        "200\r\n"
        "--BOUNDARY\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"job 1.zip\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n" +
        std::string("PK\0\x01\r\n", 6) + "\r\n--BOUNDARY--\r\n";
    EXPECT_EQ(body.size(), expected.size());
    // Pieces of 7 bytes make reads end in the middle of delimiters, headers and values.
    EXPECT_EQ(readAll(body, 7), expected);
}

// The streamed body must be byte for byte the in-memory form of the HTTP library, whatever piece
// size the reader uses and whatever the file's length.
TEST(MultipartFormBody, MatchesTheInMemoryFormForAnyFileLength) {
    for (std::size_t fileLength : {0, 1, 4095, 4096, 70000}) {
        std::string content(fileLength, '\0');
        // 131 is odd, so each run of 256 positions takes every byte value once: 7, 138, 13 and so
        // on.
        for (std::size_t i = 0; i < fileLength; ++i) content[i] = static_cast<char>(i * 131 + 7);
        FormFile file(content);

        Poco::Net::HTMLForm form(Poco::Net::HTMLForm::ENCODING_MULTIPART);
        for (const auto& [name, value] : fields) form.add(name, value);
        // The form takes ownership of the part source and deletes it.
        form.addPart(
            "file", new Poco::Net::FilePartSource(file.file.path(), "job 1.zip", "application/octet-stream"));
        std::ostringstream inMemory;
        form.write(inMemory, "MIME_boundary_0123456789ABCDEF");

        for (std::size_t pieceSize : {1, 4096, 262144}) {
            // Reading uses a body up, so each piece size needs a new one; the same boundary keeps
            // it comparable with the in-memory form.
            MultipartFormBody body("MIME_boundary_0123456789ABCDEF", fields, "file", "job 1.zip",
                                   file.file.path());
            ASSERT_EQ(body.size(), inMemory.str().size()) << fileLength;
            EXPECT_EQ(readAll(body, pieceSize), inMemory.str()) << fileLength << " " << pieceSize;
        }
    }
}

TEST(MultipartFormBody, BoundariesAreFreshTokens) {
    std::string first = MultipartFormBody::makeBoundary();
    std::string second = MultipartFormBody::makeBoundary();
    EXPECT_NE(first, second);
    EXPECT_GE(first.size(), 16u);
    // A quote, blank or line break would break the header that names the boundary or the delimiter
    // lines.
    EXPECT_EQ(first.find_first_of("\" \r\n"), std::string::npos);
}

TEST(FileUploadBody, FileThatShrinksWhileReadingIsAnError) {
    FormFile file(std::string(10000, 'x'));
    FileUploadBody body(file.file.path());
    ASSERT_EQ(body.size(), 10000u);
    // The size of 10000 was fixed before this cut to 5 bytes, so the body can no longer deliver
    // the length it announced.
    std::ofstream(file.file.path(), std::ios::binary | std::ios::trunc) << "short";
    char piece[4096];
    EXPECT_THROW(readAll(body, sizeof piece), Poco::ReadFileException);
}

TEST(FileUploadBody, UnopenableFileIsAnError) {
    EXPECT_THROW(FileUploadBody("/nonexistent/file.zip"), Poco::OpenFileException);
}

}  // namespace
}  // namespace vantorel
