#ifndef VANTOREL_BENCH_SOAK_SOAKJUDGE_H
#define VANTOREL_BENCH_SOAK_SOAKJUDGE_H

// Reads the simulator's journal, gives each record to the run that sent it, and compares each
// run's exit code and log with what its journal records say happened (the rules are listed in
// bench/fault_soak.sh).

#include "SoakRun.h"

#include <Poco/JSON/Object.h>

#include <optional>
#include <string>
#include <vector>

namespace soak {

struct JournalRecord {
    Poco::JSON::Object::Ptr raw;
    std::string line;  // the journal line as written
    long long seq = 0;
    std::string time, call, outcome, answer, target;
    bool hasAnswer = false;
    int status = 0;  // 0: no answer sent
    std::optional<std::size_t> callIndex;
    std::string summary() const;  // one short line for reports
};

// The complete lines of the journal file.
std::vector<JournalRecord> readJournal(const std::string& path);

// The records of each run (same order as `runs`), each list in order of arrival; records no run
// sent are returned in `stray`, records that arrived outside their run's time in `late`.
std::vector<std::vector<JournalRecord>> recordsPerRun(const std::vector<JournalRecord>& journal,
                                                      const std::vector<RunOutcome>& runs,
                                                      std::vector<JournalRecord>& stray,
                                                      std::vector<std::string>& late);

// Adds to run.problems every way in which the exit code or the log disagrees with the records.
void judgeRun(RunOutcome& run, const std::vector<JournalRecord>& records, const SoakSetup& setup);

}  // namespace soak

#endif  // VANTOREL_BENCH_SOAK_SOAKJUDGE_H
