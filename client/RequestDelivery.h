#ifndef VANTOREL_CLIENT_REQUESTDELIVERY_H
#define VANTOREL_CLIENT_REQUESTDELIVERY_H

// The wait between handing the last byte of a request to the connection and waiting for the
// answer. When the last write returns, megabytes may still sit in the socket's send buffer; on a
// slow uplink draining them alone can take longer than the time the service is given to answer.
// So the answer's time-out starts only once the request has left the machine, as nearly as the
// client can tell.

#include "client/ConnectionWatch.h"

#include <Poco/Net/Net.h>  // before SocketDefs.h, which needs its IPv6 setting
#include <Poco/Net/SocketDefs.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace vantorel {

// How fast a request body was handed to the connection.
struct TransferPace {
    std::uint64_t bytes = 0;
    std::chrono::steady_clock::duration elapsed{};
};

// Waits until the peer has acknowledged every byte written to `socket`, or until answerHasBegun()
// (asked every few milliseconds, never waiting) says the peer's answer has started, whether or not
// it took the whole request. Only the answer may end the wait early: bytes that are none (a TLS
// session ticket arriving while the request still leaves) must not count. A connection that can
// send no more (reset, closed) ends the wait too: the answer's reading then says what happened.
//
// Where the system does not tell what is undelivered (Windows), it waits instead for as long as a
// full send backlog takes at the transfer's pace (at most `longest`), also ending when the answer
// starts.
//
// Throws Poco::TimeoutException when no byte was delivered for `stallLimit` (the peer stopped
// taking the request), and ExchangeError("interrupted") within a few milliseconds of the watch's
// interruption.
void awaitRequestDelivered(poco_socket_t socket, const ConnectionWatch& watch,
                           std::chrono::steady_clock::duration stallLimit, const TransferPace& pace,
                           std::chrono::steady_clock::duration longest,
                           const std::function<bool()>& answerHasBegun);

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_REQUESTDELIVERY_H
