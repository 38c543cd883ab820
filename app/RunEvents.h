#ifndef VANTOREL_APP_RUNEVENTS_H
#define VANTOREL_APP_RUNEVENTS_H
// Events of a run for the program that started it (-events FILE, "-" for standard output): one JSON
// object per line, each flushed as it is written, so a caller can follow the run without reading the
// log. Every object has "version" (of this layout, 1), "event" and "elapsedMs" (since the run began);
// the members of each event are listed in README.md. Nothing secret is ever in an event: no password,
// token, application secret or settings value.
//
// The run reports what happens through the calls below; the events are written by a thread of their
// own, so a caller that reads slowly, or not at all, never holds the upload up (progress events not
// yet written are replaced by newer ones). A target that cannot be opened or written any more is
// noted once in the log, and the run goes on without events.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace vantorel {

class RunEvents {
  public:
    // No events: every call does nothing.
    RunEvents();
    // Events to `target`: a file (created or emptied; by its native name) or "-" for standard output
    // (then the caller sends everything else of the run to standard error).
    explicit RunEvents(const std::string& target);
    // Writes what is still queued, waiting at most a few seconds for a reader that does not read.
    ~RunEvents();
    RunEvents(const RunEvents&) = delete;
    RunEvents& operator=(const RunEvents&) = delete;

    bool enabled() const { return writer != nullptr; }

    void started(const std::string& programVersion, const std::string& mode, const std::string& packagePath,
                 std::uint64_t packageSize, int attemptLimit);
    // A step of the run: "check", "login", "serviceToken", "job", "cameras", "copy", "task".
    void stepBegun(const std::string& step);
    // `detailName`/`detail` add one member: "jobId" (text), "count" or "entries" (numbers).
    void stepEnded(const std::string& step, bool ok);
    void stepEnded(const std::string& step, bool ok, const std::string& detailName, const std::string& detail);
    void stepEnded(const std::string& step, bool ok, const std::string& detailName, std::uint64_t detail);
    // An upload attempt (counted from 1) begins to send its body of `total` bytes.
    void transferStarted(int attempt, std::uint64_t total);
    // `sent` of the attempt's bytes have left: an event at every 5 % step and at the end, and between
    // them at most ten a second.
    void progress(std::uint64_t sent, std::uint64_t total);
    // `reason` as the log says it; `pause` before the next attempt (`retry`), zero when none follows.
    void attemptFailed(int attempt, const std::string& reason, bool retry, std::chrono::milliseconds pause);
    void uploaded(const std::string& fileId);
    // The last event: the exit code and what it means; then the queue is written out.
    void ended(int exitCode, const std::string& meaning);

    class Writer;

  private:
    struct Progress {
        int attempt = 0;
        std::chrono::steady_clock::time_point transferStart;
        std::chrono::steady_clock::time_point lastEvent;
        std::uint64_t lastStep = 0;
        bool any = false;
    };

    std::shared_ptr<Writer> writer;
    std::chrono::steady_clock::time_point runStart;
    Progress current;
};

}  // namespace vantorel

#endif  // VANTOREL_APP_RUNEVENTS_H
