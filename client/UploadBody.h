#ifndef VANTOREL_CLIENT_UPLOADBODY_H
#define VANTOREL_CLIENT_UPLOADBODY_H

// Request bodies that are streamed from a file instead of being held in memory. The length is
// known before the first byte is sent, so it can go into "Content-Length".

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace vantorel {

class UploadBody {
  public:
    virtual ~UploadBody() = default;

    // Exact number of bytes read() hands out in total.
    virtual std::uint64_t size() const = 0;

    // Copies the next bytes into buffer, up to capacity; returns how many. Returns 0 only after
    // size() bytes. Throws Poco::IOException when the file cannot be read or has become shorter
    // than it was when the body was made.
    virtual std::size_t read(char* buffer, std::size_t capacity) = 0;
};

// The bytes of one file, unchanged. The size is taken when the body is made.
class FileUploadBody : public UploadBody {
  public:
    // Throws Poco::OpenFileException when the file cannot be opened for reading.
    explicit FileUploadBody(const std::string& path);

    std::uint64_t size() const override { return fileSize; }
    std::size_t read(char* buffer, std::size_t capacity) override;

  private:
    std::string path;
    std::ifstream file;
    std::uint64_t fileSize = 0;
    std::uint64_t delivered = 0;
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_UPLOADBODY_H
