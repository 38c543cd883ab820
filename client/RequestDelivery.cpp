#include "client/RequestDelivery.h"

#include "platform/SocketQueues.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <thread>

namespace vantorel {

namespace {

using Clock = std::chrono::steady_clock;

// The queues are looked at this often: short enough not to delay an answer noticeably, and far
// too rare to cost anything.
const std::chrono::milliseconds checkInterval(5);

void pause(const ConnectionWatch& watch) {
    watch.throwIfInterrupted();
    std::this_thread::sleep_for(checkInterval);
    watch.throwIfInterrupted();
}

// How long the rest of the request may still take to leave: a full send backlog (or the whole
// body, when smaller) at the transfer's pace. That pace counts the backlog filled at once at the
// start, so it overstates the link's rate; twice the time makes up for it.
Clock::duration estimatedDrainTime(poco_socket_t socket, const TransferPace& pace, Clock::duration longest) {
    const std::uint64_t backlog = std::min(platform::sendBacklogLimit(socket), pace.bytes);
    if (backlog == 0) return Clock::duration::zero();
    const double seconds = 2.0 * std::chrono::duration<double>(pace.elapsed).count() *
                           static_cast<double>(backlog) / static_cast<double>(pace.bytes);
    return std::min(longest,
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
}

// Where the system does not say what is undelivered: the estimated drain time, or until the answer
// starts.
void awaitEstimatedDrain(poco_socket_t socket, const ConnectionWatch& watch, const TransferPace& pace,
                         Clock::duration longest, const std::function<bool()>& answerStarted) {
    const Clock::time_point until = Clock::now() + estimatedDrainTime(socket, pace, longest);
    while (Clock::now() < until && !answerStarted()) pause(watch);
}

}  // namespace

void awaitRequestDelivered(poco_socket_t socket, const ConnectionWatch& watch, Clock::duration stallLimit,
                           const TransferPace& pace, Clock::duration longest,
                           const std::function<bool()>& answerStarted) {
    std::optional<std::uint64_t> undelivered = platform::undeliveredBytes(socket);
    if (!undelivered) return awaitEstimatedDrain(socket, watch, pace, longest, answerStarted);
    Clock::time_point lastDelivery = Clock::now();
    while (*undelivered > 0 && !answerStarted()) {
        pause(watch);
        const std::optional<std::uint64_t> left = platform::undeliveredBytes(socket);
        if (!left) return;
        if (*left < *undelivered)
            lastDelivery = Clock::now();
        else if (Clock::now() - lastDelivery >= stallLimit)
            throw Poco::TimeoutException("the request stopped leaving");
        undelivered = left;
    }
}

}  // namespace vantorel
