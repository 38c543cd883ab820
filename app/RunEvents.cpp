/*
 * Turns the reports of a run into JSON lines and hands them through a queue to a thread that
 * writes them. A reporting call builds its event and line on the caller's thread, then Writer::add
 * queues the line; the loop in Writer::work takes lines from the front and writes them. The queue
 * and the closing and done flags are shared under the Writer's mutex, while the progress state in
 * RunEvents has no lock, so transferStarted and progress must not overlap. Destroying RunEvents
 * closes the queue and waits, up to a limit, for it to drain.
 */
#include "app/RunEvents.h"

#include <Poco/JSON/Object.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/MainLog.h"
#include "platform/NativePath.h"
#include "platform/NetworkStartup.h"

namespace vantorel {

namespace {

using Clock = std::chrono::steady_clock;

// The layout of the events; raised only when a member changes meaning or goes away.
const int eventsVersion = 1;

// Between 5 % steps, progress events come at most this often.
const Clock::duration progressInterval = std::chrono::milliseconds(100);

// How long the end of the run waits for a reader that does not take the last events.
const Clock::duration finishLimit = std::chrono::seconds(5);

using Event = Poco::JSON::Object;

// A stream can fail without setting errno, so a zero gets a fixed text instead of the system's
// message for no error.
std::string systemReason(int error) { return error != 0 ? std::strerror(error) : "the write failed"; }

}  // namespace

// Writes the lines handed to it, in order, from a thread of its own. Shared with that thread, so a
// thread still blocked on a reader that never reads may outlive the run's events.
class RunEvents::Writer : public std::enable_shared_from_this<Writer> {
  public:
    explicit Writer(std::string target) : target(std::move(target)) {}

    // `replaceable`: a later replaceable line takes its place while it waits (progress between steps).
    // The first line starts the thread (by then the log is up to note a target that fails).
    void add(std::string line, bool replaceable) {
        // The thread member is tested and set outside the mutex, so calls of add and finish must
        // not overlap. The lambda keeps a shared_ptr to the Writer, which therefore lives until
        // work returns, even when finish has detached the thread.
        if (!thread.joinable()) {
            std::shared_ptr<Writer> self = shared_from_this();
            thread = std::thread([self] { self->work(); });
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (closing) return;
        // Just the last waiting line is looked at, so events keep their order: after a progress
        // line and a stepEnd, a new progress line is appended and the older one stays.
        if (replaceable && !queue.empty() && queue.back().second) queue.pop_back();
        queue.emplace_back(std::move(line), replaceable);
        changed.notify_all();
    }

    // Without a single event no thread was started, and the target is never opened. Setting
    // closing makes add drop later lines, but work still takes those already queued.
    void finish() {
        if (!thread.joinable()) return;
        std::unique_lock<std::mutex> lock(mutex);
        closing = true;
        changed.notify_all();
        // The limit covers the whole rest of the queue, not one line. The wait gives up the mutex
        // meanwhile, which work needs to take lines.
        const bool finished = changed.wait_for(lock, finishLimit, [this] { return done; });
        lock.unlock();
        if (finished) {
            thread.join();
        } else {
            mainLog().warning("the events reader took no more; the last events were not written to %s",
                              displayTarget());
            // A std::thread destroyed while joinable ends the process, so a thread still stuck in
            // a write is let go.
            thread.detach();
        }
    }

  private:
    std::string displayTarget() const { return target == "-" ? std::string("standard output") : target; }

    bool open() {
        if (target == "-") return true;
        errno = 0;
        file.open(platform::nativePath(target), std::ios::out | std::ios::binary | std::ios::trunc);
        if (file.is_open()) return true;
        fail("can't be opened: " + systemReason(errno));
        return false;
    }

    // Flushing belongs to the test of success: buffered output may report a full disk or a closed
    // pipe no sooner than at the flush.
    bool write(const std::string& line) {
        errno = 0;
        if (target == "-") {
            if (std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && std::fputc('\n', stdout) != EOF &&
                std::fflush(stdout) == 0)
                return true;
        } else {
            file << line << '\n';
            file.flush();
            if (file) return true;
        }
        fail("can't be written any more: " + systemReason(errno));
        return false;
    }

    void fail(const std::string& why) {
        mainLog().warning("the events %s %s; the run goes on without them", displayTarget(), why);
    }

    void work() {
        // Opening happens before the mutex is taken, so a target that is slow to open does not
        // block add.
        bool writing = open();
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            changed.wait(lock, [this] { return !queue.empty() || closing; });
            // The wait ends with an empty queue just when closing is set, so lines queued before
            // finish are dealt with first.
            if (queue.empty()) break;
            const std::string line = std::move(queue.front().first);
            queue.pop_front();
            lock.unlock();
            // Once open or write has failed, lines are still taken and dropped, so the queue does
            // not grow and finish is not kept waiting.
            if (writing) writing = write(line);
            lock.lock();
        }
        done = true;
        changed.notify_all();
    }

    const std::string target;
    std::ofstream file;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<std::string, bool>> queue;
    bool closing = false;
    bool done = false;
    std::thread thread;
};

namespace {

// One event as its line: compact, members in the order set, every character beyond ASCII escaped,
// so the line reads the same in any console encoding.
Event makeEvent(const char* name, Clock::time_point runStart) {
    Event event(Poco::JSON_PRESERVE_KEY_ORDER | Poco::JSON_ESCAPE_UNICODE);
    event.set("version", eventsVersion);
    event.set("event", name);
    event.set("elapsedMs", static_cast<Poco::UInt64>(
                               std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - runStart).count()));
    return event;
}

std::string lineOf(const Event& event) {
    std::ostringstream line;
    event.stringify(line);
    return line.str();
}

}  // namespace

RunEvents::RunEvents() : runStart(Clock::now()) {}

RunEvents::RunEvents(const std::string& target) : runStart(Clock::now()) {
    // A reader that went away then makes a write fail instead of ending the process (SIGPIPE).
    platform::startNetworking();
    writer = std::make_shared<Writer>(target);
}

RunEvents::~RunEvents() {
    if (writer) writer->finish();
}

void RunEvents::started(const std::string& programVersion, const std::string& mode, const std::string& packagePath,
                        std::uint64_t packageSize, int attemptLimit) {
    if (!writer) return;
    Event event = makeEvent("start", runStart);
    event.set("programVersion", programVersion);
    event.set("mode", mode);
    event.set("package", packagePath);
    event.set("packageSize", static_cast<Poco::UInt64>(packageSize));
    event.set("attemptLimit", attemptLimit);
    writer->add(lineOf(event), false);
}

void RunEvents::stepBegun(const std::string& step) {
    if (!writer) return;
    Event event = makeEvent("stepBegin", runStart);
    event.set("step", step);
    writer->add(lineOf(event), false);
}

void RunEvents::stepEnded(const std::string& step, bool ok) {
    if (!writer) return;
    Event event = makeEvent("stepEnd", runStart);
    event.set("step", step);
    event.set("ok", ok);
    writer->add(lineOf(event), false);
}

void RunEvents::stepEnded(const std::string& step, bool ok, const std::string& detailName, const std::string& detail) {
    if (!writer) return;
    Event event = makeEvent("stepEnd", runStart);
    event.set("step", step);
    event.set("ok", ok);
    event.set(detailName, detail);
    writer->add(lineOf(event), false);
}

void RunEvents::stepEnded(const std::string& step, bool ok, const std::string& detailName, std::uint64_t detail) {
    if (!writer) return;
    Event event = makeEvent("stepEnd", runStart);
    event.set("step", step);
    event.set("ok", ok);
    event.set(detailName, static_cast<Poco::UInt64>(detail));
    writer->add(lineOf(event), false);
}

// Clearing the state makes the next report count as a new step, so an attempt with a body starts
// with an event of 0 bytes however soon it follows the last one.
void RunEvents::transferStarted(int attempt, std::uint64_t total) {
    current = Progress();
    current.attempt = attempt;
    current.transferStart = Clock::now();
    progress(0, total);
}

void RunEvents::progress(std::uint64_t sent, std::uint64_t total) {
    if (!writer || total == 0 || sent > total) return;
    const Clock::time_point now = Clock::now();
    // Twenty steps of 5 %: 30 of 200 bytes give 30 * 20 / 200 = 3, and 31 give 3.1, cut to 3, the
    // same step. The long double keeps the product from overflowing 64 bits.
    const std::uint64_t step = static_cast<std::uint64_t>(static_cast<long double>(sent) * 20 / total);
    const bool newStep = !current.any || step != current.lastStep || sent == total;
    if (!newStep && now - current.lastEvent < progressInterval) return;
    current.any = true;
    current.lastStep = step;
    current.lastEvent = now;
    const double seconds = std::chrono::duration<double>(now - current.transferStart).count();
    Event event = makeEvent("progress", runStart);
    event.set("attempt", current.attempt);
    event.set("bytes", static_cast<Poco::UInt64>(sent));
    event.set("total", static_cast<Poco::UInt64>(total));
    event.set("percent", static_cast<int>(static_cast<long double>(sent) * 100 / total));
    // The average since the attempt began, not the speed of the moment; 0 while no time has
    // passed, which avoids a division by zero.
    event.set("rate", static_cast<Poco::UInt64>(seconds > 0 ? static_cast<double>(sent) / seconds : 0.0));
    writer->add(lineOf(event), !newStep);
}

void RunEvents::attemptFailed(int attempt, const std::string& reason, bool retry, std::chrono::milliseconds pause) {
    if (!writer) return;
    Event event = makeEvent("attemptFailed", runStart);
    event.set("attempt", attempt);
    event.set("reason", reason);
    event.set("retry", retry);
    event.set("pauseMs", static_cast<Poco::Int64>(retry ? pause.count() : 0));
    writer->add(lineOf(event), false);
}

void RunEvents::uploaded(const std::string& fileId) {
    if (!writer) return;
    Event event = makeEvent("uploaded", runStart);
    event.set("fileId", fileId);
    writer->add(lineOf(event), false);
}

void RunEvents::ended(int exitCode, const std::string& meaning) {
    if (!writer) return;
    Event event = makeEvent("end", runStart);
    event.set("exitCode", exitCode);
    event.set("meaning", meaning);
    // The line is just queued here; the destructor does the waiting for it to be written.
    writer->add(lineOf(event), false);
}

}  // namespace vantorel
