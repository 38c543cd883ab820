#ifndef VANTOREL_BENCH_SOAK_SOAKRUN_H
#define VANTOREL_BENCH_SOAK_SOAKRUN_H

// One soak run: its folders and package, the scenario posted to the simulator, the vantorel process
// (SIGTERM at the planned moment, SIGKILL after the limit) and what it left behind.

#include "SoakPlan.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace soak {

struct SoakSetup {
    std::string program;  // vantorel, with config.json and install.json beside it
    std::string caFile;   // the simulator's CA
    std::string host;     // "localhost"
    int port = 0;         // the simulator's port
    std::string package;  // the package every run gets a copy of
    std::string packageSha;
    std::uint64_t packageSize = 0;
    std::string largePackage;  // the one runs that signal during the copy get, so the copy takes a while
    std::string largePackageSha;
    std::uint64_t largePackageSize = 0;
    std::string workFolder;  // runs go to workFolder/runs/NNN
    int limitSeconds = 60;   // a run still going after this is killed
    int stopLimitMs = 1000;  // a run sent SIGTERM must have ended this long after it
};

struct RunOutcome {
    RunPlan plan;
    std::string folder;
    std::string arguments;           // the command line, for reproduction
    std::string startTime, endTime;  // UTC, in the journal's time format
    double endSteady = 0;            // seconds on the steady clock when the run ended
    int exitCode = -1;               // when it exited
    int termSignal = 0;              // when a signal ended it
    std::string packageSha;          // of the package this run got
    std::uint64_t packageSize = 0;
    bool signalSent = false;
    int signalSentAtMs = -1;
    int signalsSent = 0;
    bool hung = false;     // killed after the limit
    bool aborted = false;  // the soak itself was stopped
    long durationMs = 0;
    int logFiles = 0;
    std::string log;                     // the run's log file
    std::vector<std::string> changed;    // packages changed
    std::vector<std::string> leftovers;  // copies and temporary files left behind
    std::vector<std::string> problems;   // disagreements with the journal or the log
    std::string note;                    // an accepted oddity, counted in the summary

    std::string codeText() const;
};

// Replaces the simulator's scenario; throws std::runtime_error when it refuses.
void postScenario(const SoakSetup& setup, const std::string& json);

// Performs one run; `stop` ends it early (the soak was interrupted).
RunOutcome performRun(const SoakSetup& setup, const RunPlan& plan, const std::atomic<bool>& stop);

// The SHA-256 of a file in hex, or "" when it cannot be read.
std::string sha256OfFile(const std::string& path);

// The journal's time format for now (UTC, microseconds).
std::string journalTimeNow();

// Writes the sample package (a CRTask with two cameras and some scene data) to `path`.
void writeSamplePackage(const std::string& path, std::size_t sceneBytes);

}  // namespace soak

#endif  // VANTOREL_BENCH_SOAK_SOAKRUN_H
