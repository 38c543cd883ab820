#ifndef VANTOREL_TOOLS_SIMULATOR_SIMULATORSTATE_H
#define VANTOREL_TOOLS_SIMULATOR_SIMULATORSTATE_H

#include "Journal.h"
#include "Scenario.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace kestrova_sim {

/// What all request handlers share: the scenario in force, the counters that make
/// "the n-th call" meaningful, the ids handed out so far, the journal and the base URL.
/// Replacing the scenario restarts every counter. Thread-safe.
class SimulatorState {
  public:
    SimulatorState(std::string baseUrl, Journal& journal, Scenario scenario);

    const std::string& baseUrl() const { return baseUrl_; }
    Journal& journal() { return journal_; }

    std::shared_ptr<const Scenario> scenario() const;
    void replaceScenario(Scenario scenario);

    /// 0-based index of this call among the calls of the same endpoint since the scenario began;
    /// counters named "serial:..." are never restarted.
    std::size_t nextIndex(const std::string& counter);

    void rememberJob(const std::string& id);
    bool knowsJob(const std::string& id) const;
    void rememberFile(const std::string& id);
    bool knowsFile(const std::string& id) const;

    /// Waits up to the given time; returns early (false) when the simulator shuts down.
    bool sleepFor(std::chrono::milliseconds duration);
    void shutDown();

  private:
    const std::string baseUrl_;
    Journal& journal_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::shared_ptr<const Scenario> scenario_;
    std::map<std::string, std::size_t> counters_;
    std::set<std::string> jobs_, files_;
};

}  // namespace kestrova_sim

#endif  // VANTOREL_TOOLS_SIMULATOR_SIMULATORSTATE_H
