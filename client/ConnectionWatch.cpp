/*
 * Shuts down registered sockets from outside the threads blocked on them. An interruption walks
 * the whole list at once, while deadlines are left to one background thread, started by the first
 * setDeadline(), that sleeps until the nearest of them. The list, the flags and that thread's wait
 * share one mutex.
 */
#include "client/ConnectionWatch.h"

#include "client/ExchangeError.h"
#include "platform/SocketShutdown.h"

namespace vantorel {

ConnectionWatch::~ConnectionWatch() {
    {
        // Set under the lock, so the timer thread cannot miss it between its check and its wait;
        // the join follows the unlock because that thread needs the mutex to wake.
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    if (timer.joinable()) timer.join();
}

void ConnectionWatch::interrupt() {
    std::lock_guard<std::mutex> lock(mutex);
    wasInterrupted = true;
    for (const Entry& entry : entries) platform::shutDownSocket(entry.socket);
}

bool ConnectionWatch::interrupted() const {
    std::lock_guard<std::mutex> lock(mutex);
    return wasInterrupted;
}

void ConnectionWatch::throwIfInterrupted() const {
    if (interrupted()) throw ExchangeError("interrupted");
}

void ConnectionWatch::watchDeadlines() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        std::optional<Clock::time_point> next;
        const Clock::time_point now = Clock::now();
        for (Entry& entry : entries) {
            if (!entry.deadline) continue;
            if (*entry.deadline <= now) {
                platform::shutDownSocket(entry.socket);
                entry.expired = true;
                // Cleared so that later passes do not shut the same socket down again.
                entry.deadline.reset();
            } else if (!next || *entry.deadline < *next) {
                next = entry.deadline;
            }
        }
        if (next)
            changed.wait_until(lock, *next);
        else
            changed.wait(lock);
    }
}

ConnectionWatch::Registration::Registration(ConnectionWatch& watch, poco_socket_t socket) : watch(watch) {
    std::lock_guard<std::mutex> lock(watch.mutex);
    // Shares interrupt()'s lock, so a socket is either listed when that runs or refused here.
    if (watch.wasInterrupted) throw ExchangeError("interrupted");
    entry = watch.entries.insert(watch.entries.end(), Entry{socket, std::nullopt, false});
}

ConnectionWatch::Registration::~Registration() {
    std::lock_guard<std::mutex> lock(watch.mutex);
    watch.entries.erase(entry);
}

void ConnectionWatch::Registration::setDeadline(Clock::time_point deadline) {
    {
        std::lock_guard<std::mutex> lock(watch.mutex);
        entry->deadline = deadline;
        entry->expired = false;
        if (!watch.timer.joinable())
            watch.timer = std::thread([owner = &watch] { owner->watchDeadlines(); });
    }
    // The new deadline may come before the one the timer thread is sleeping towards.
    watch.changed.notify_all();
}

bool ConnectionWatch::Registration::expired() const {
    std::lock_guard<std::mutex> lock(watch.mutex);
    return entry->expired;
}

}  // namespace vantorel
