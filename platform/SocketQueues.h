#ifndef VANTOREL_PLATFORM_SOCKETQUEUES_H
#define VANTOREL_PLATFORM_SOCKETQUEUES_H

// What the system still holds of a connected TCP socket's traffic: the bytes written but not yet
// delivered to the peer, the bytes received but not yet read, and the size of the send buffer.
// None of these blocks.

#include "platform/SocketHandle.h"

#include <cstdint>
#include <optional>

namespace vantorel::platform {

// Bytes handed to the socket that the peer has not acknowledged yet (still queued or in flight);
// 0 once the connection can send nothing more (reset or closed). nullopt where the system does
// not say (Windows): the caller then has to estimate.
std::optional<std::uint64_t> undeliveredBytes(SocketHandle socket);

// Bytes that have arrived on the socket and not been read yet (0 when the system does not say).
std::uint64_t unreadBytes(SocketHandle socket);

// The most the system buffers of what is written to the socket before a send has to wait
// (0 when the system does not say).
std::uint64_t sendBacklogLimit(SocketHandle socket);

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_SOCKETQUEUES_H
