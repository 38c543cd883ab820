/*
 * Moves a body to a socket through one reused buffer and reports progress only once the bytes have
 * been handed over. A body read of 0 ends the transfer.
 */
#include "client/UploadTransfer.h"

#include <Poco/Net/NetException.h>

#include <algorithm>
#include <vector>

namespace vantorel {

namespace {

constexpr std::size_t chunksPerPiece = 64;

void sendAll(Poco::Net::StreamSocket& socket, const char* data, std::size_t length) {
    while (length > 0) {
        // sendBytes may take only part of the data; the loop continues after it.
        int sent = socket.sendBytes(data, static_cast<int>(length));
        if (sent <= 0) throw Poco::Net::NetException("the connection stopped accepting the upload");
        data += sent;
        length -= static_cast<std::size_t>(sent);
    }
}

}  // namespace

void transferBody(Poco::Net::StreamSocket& socket, UploadBody& body,
                  const std::function<void(std::uint64_t sent)>& afterChunk) {
    std::vector<char> piece(uploadChunkSize * chunksPerPiece);
    std::uint64_t sent = 0;
    while (std::size_t length = body.read(piece.data(), piece.size())) {
        sendAll(socket, piece.data(), length);
        std::uint64_t pieceEnd = sent + length;
        while (sent < pieceEnd) {
            // Cut at the piece's end: a 10000-byte body reports 4096, 8192, 10000.
            sent = std::min<std::uint64_t>(sent + uploadChunkSize, pieceEnd);
            afterChunk(sent);
        }
    }
}

}  // namespace vantorel
