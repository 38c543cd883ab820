#ifndef VANTOREL_CLIENT_MULTIPARTFORMBODY_H
#define VANTOREL_CLIENT_MULTIPARTFORMBODY_H

// A multipart/form-data body (RFC 7578) of text fields followed by one file part, streamed from the
// file. Its bytes are exactly those of Poco::Net::HTMLForm's multipart writer for the same fields,
// file part and boundary:
//
//   --B CRLF Content-Disposition: form-data; name="<field>" CRLF CRLF <value> CRLF     (each field)
//   --B CRLF Content-Disposition: form-data; name="<part>"; filename="<file name>" CRLF
//   Content-Type: application/octet-stream CRLF CRLF <file bytes> CRLF --B-- CRLF
//
// Names and values are written unchanged (no quoting or encoding).

#include "client/UploadBody.h"

#include <string>
#include <utility>
#include <vector>

namespace vantorel {

class MultipartFormBody : public UploadBody {
  public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    // Opens the file at filePath; throws Poco::OpenFileException when it cannot be opened.
    MultipartFormBody(const std::string& boundary, const Fields& fields, const std::string& partName,
                      const std::string& fileName, const std::string& filePath);

    const std::string& boundary() const { return formBoundary; }
    std::uint64_t size() const override;
    std::size_t read(char* buffer, std::size_t capacity) override;

    // A fresh random boundary token (the form writer's own kind).
    static std::string makeBoundary();

  private:
    std::size_t readText(const std::string& text, std::size_t& offset, char* buffer, std::size_t capacity);

    std::string formBoundary;
    std::string head;
    FileUploadBody file;
    std::string tail;
    std::size_t headOffset = 0;
    std::size_t tailOffset = 0;
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_MULTIPARTFORMBODY_H
