#ifndef VANTOREL_TOOLS_SIMULATOR_MULTIPARTSTREAM_H
#define VANTOREL_TOOLS_SIMULATOR_MULTIPARTSTREAM_H

#include "UploadBody.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova_sim {

/// Strict streaming reader of a multipart/form-data body (RFC 7578 / RFC 2046): the body
/// starts with "--boundary CRLF", parts are separated by "CRLF --boundary CRLF" and it ends
/// with "CRLF --boundary-- CRLF" exactly at the end of the body (no preamble, no epilogue).
/// Part contents are handed to a sink in large blocks, so a part of any size streams through
/// without being held in memory. Every deviation throws WireFormError.
class MultipartStream {
  public:
    using Header = std::pair<std::string, std::string>;
    using Sink = std::function<void(const char*, std::size_t)>;

    MultipartStream(BodySource& source, const std::string& boundary);

    /// Reads the opening delimiter line.
    void readOpening();
    /// Reads one part's header lines up to the empty line, in order.
    std::vector<Header> readPartHeaders();
    /// Streams the part content to sink up to the next delimiter (at most limit bytes).
    /// Returns true when another part follows, false after the closing delimiter.
    bool readPartContent(const Sink& sink, std::uint64_t limit);

  private:
    bool refill();
    void need(std::size_t bytes, const char* what);
    std::string readLine(const char* what);

    BodySource& source_;
    std::string delimiter_;  // CRLF "--" boundary
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
};

}  // namespace kestrova_sim

#endif  // VANTOREL_TOOLS_SIMULATOR_MULTIPARTSTREAM_H
