/*
 * Produces a multipart form body in three stretches: the form text before the file, the file's
 * bytes, and the closing boundary. The constructor builds both texts at once, while the file is
 * read piece by piece as read() is called. headOffset and tailOffset remember how much text has
 * gone out, so a body can be read through once.
 */
#include "client/MultipartFormBody.h"

#include <Poco/Net/MultipartWriter.h>

#include <algorithm>
#include <cstring>

namespace vantorel {

namespace {

std::string formHead(const std::string& boundary, const MultipartFormBody::Fields& fields,
                     const std::string& partName, const std::string& fileName) {
    std::string head;
    for (const auto& [name, value] : fields)
        head += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
                value + "\r\n";
    head += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + partName + "\"";
    // An empty file name leaves the filename parameter out altogether.
    if (!fileName.empty()) head += "; filename=\"" + fileName + "\"";
    head += "\r\nContent-Type: application/octet-stream\r\n\r\n";
    return head;
}

}  // namespace

MultipartFormBody::MultipartFormBody(const std::string& boundary, const Fields& fields,
                                     const std::string& partName, const std::string& fileName,
                                     const std::string& filePath)
    : formBoundary(boundary),
      head(formHead(boundary, fields, partName, fileName)),
      file(filePath),
      tail("\r\n--" + boundary + "--\r\n") {}

std::string MultipartFormBody::makeBoundary() { return Poco::Net::MultipartWriter::createBoundary(); }

// This must equal the number of bytes read() hands out, so a change to either text has to go
// through head or tail.
std::uint64_t MultipartFormBody::size() const { return head.size() + file.size() + tail.size(); }

std::size_t MultipartFormBody::readText(const std::string& text, std::size_t& offset, char* buffer,
                                        std::size_t capacity) {
    // Once the text is used up the difference is 0, so further calls copy nothing.
    std::size_t count = std::min(capacity, text.size() - offset);
    std::memcpy(buffer, text.data() + offset, count);
    offset += count;
    return count;
}

std::size_t MultipartFormBody::read(char* buffer, std::size_t capacity) {
    std::size_t filled = readText(head, headOffset, buffer, capacity);
    while (filled < capacity) {
        std::size_t got = file.read(buffer + filled, capacity - filled);
        if (got == 0) break;
        filled += got;
    }
    // Room left here means the file has ended. If its last byte exactly fills the buffer, the tail
    // waits for the next call, which gets 0 from the file and then writes it.
    if (filled < capacity) filled += readText(tail, tailOffset, buffer + filled, capacity - filled);
    return filled;
}

}  // namespace vantorel
