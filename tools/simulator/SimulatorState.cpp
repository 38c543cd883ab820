/*
 * Guards the data shared by the request handlers with one mutex, which every method here takes for
 * a short time. Sleeping handlers wait on the same mutex, and shutDown wakes them.
 */
#include "SimulatorState.h"

#include <iterator>

namespace kestrova_sim {

SimulatorState::SimulatorState(std::string baseUrl, Journal& journal, Scenario scenario)
    : baseUrl_(std::move(baseUrl)),
      journal_(journal),
      scenario_(std::make_shared<Scenario>(std::move(scenario))) {}

std::shared_ptr<const Scenario> SimulatorState::scenario() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The caller gets shared ownership, so a request keeps its scenario even if it is replaced
    // meanwhile.
    return scenario_;
}

void SimulatorState::replaceScenario(Scenario scenario) {
    std::lock_guard<std::mutex> lock(mutex_);
    scenario_ = std::make_shared<Scenario>(std::move(scenario));
    // Serial numbers keep counting so that ids stay unique for the life of the simulator.
    for (auto it = counters_.begin(); it != counters_.end();) {
        // rfind with position 0 is a prefix test; erase returns the next valid iterator.
        it = it->first.rfind("serial:", 0) == 0 ? std::next(it) : counters_.erase(it);
    }
}

std::size_t SimulatorState::nextIndex(const std::string& counter) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A new name starts at 0, so calls return 0, 1, 2.
    return counters_[counter]++;
}

void SimulatorState::rememberJob(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.insert(id);
}

bool SimulatorState::knowsJob(const std::string& id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.count(id) != 0;
}

void SimulatorState::rememberFile(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_.insert(id);
}

bool SimulatorState::knowsFile(const std::string& id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return files_.count(id) != 0;
}

bool SimulatorState::sleepFor(std::chrono::milliseconds duration) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate ignores spurious wake-ups and returns at once if stopping_ is already set.
    return !stopped_.wait_for(lock, duration, [this] { return stopping_; });
}

void SimulatorState::shutDown() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so that no waiter misses it between its test and its sleep.
        stopping_ = true;
    }
    stopped_.notify_all();
}

}  // namespace kestrova_sim
