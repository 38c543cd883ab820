#ifndef VANTOREL_CLIENT_UPLOADTRANSFER_H
#define VANTOREL_CLIENT_UPLOADTRANSFER_H

// Writes an upload body into an open request, counted in chunks of 4096 bytes.
//
// The body goes to the connection's socket in pieces of many chunks (far fewer system and TLS
// calls than 4096-byte writes); after each piece has been written, afterChunk is called once per
// 4096-byte chunk it held, with the running count of bytes written (4096, 8192, ..., size), so
// progress reports and the console bar see the same sequence as a chunk-by-chunk transfer. No call
// is made for an empty body. Memory use is one piece buffer, whatever the body's size.

#include "client/UploadBody.h"

#include <Poco/Net/StreamSocket.h>

#include <cstdint>
#include <functional>

namespace vantorel {

constexpr std::size_t uploadChunkSize = 4096;

// Throws the socket's Poco::Net exceptions (time-out, reset) and the body's file errors.
void transferBody(Poco::Net::StreamSocket& socket, UploadBody& body,
                  const std::function<void(std::uint64_t sent)>& afterChunk);

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_UPLOADTRANSFER_H
