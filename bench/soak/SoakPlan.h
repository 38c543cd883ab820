#ifndef VANTOREL_BENCH_SOAK_SOAKPLAN_H
#define VANTOREL_BENCH_SOAK_SOAKPLAN_H

// The plan of one soak run: how vantorel is started (mode, attempts, signal, a taken copy name)
// and how the simulator misbehaves (the scenario), drawn from a seeded generator so that a run can
// be repeated on its own.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace soak {

// A small deterministic generator (splitmix64): the same seed gives the same plan everywhere.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // A number from lowest to highest, both included.
    long long between(long long lowest, long long highest);
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(between(0, static_cast<long long>(items.size()) - 1))];
    }

  private:
    std::uint64_t state_;
};

// The seed of run `index` of a soak started with `seed`.
std::uint64_t runSeed(std::uint64_t seed, int index);

// How one call of one endpoint is answered (the simulator's rule; unset members keep the default).
struct CallRule {
    int status = 200;
    std::optional<long long> numericCode;  // "code" as a number (render side)
    std::optional<std::string> textCode;   // "code" as text (file side)
    std::optional<std::string> answer;     // whole answer, raw text
    std::vector<std::string> omit;
    bool malformedJson = false;
    int delayMs = 0;

    bool isDefault() const;
    std::string json() const;
};

// The client's time-outs on the file side (render-side calls keep long defaults): an upload's answer
// is awaited for 60 s once its body has left.
constexpr int uploadTimeoutMs = 60000;
constexpr int policyTimeoutMs = 300;
constexpr int bucketTimeoutMs = 30000;

// When SIGTERM is sent: at a moment after the start, or once the log shows that the run copies the
// package (a large one, so the copy takes a while) or uploads it with its first progress report held.
enum class SignalMoment { AfterStart, DuringCopy, DuringReport };

struct RunPlan {
    int index = 0;
    std::uint64_t seed = 0;  // the run's own seed

    std::string mode;  // "api" or "oss"
    int attempts = 1;  // -n
    bool sigterm = false;
    SignalMoment signalMoment = SignalMoment::AfterStart;
    int signalAtMs = 0;         // after the start, or after the moment was seen in the log
    bool secondSignal = false;  // a second SIGTERM soon after the first (a copy in the making)
    int secondSignalAfterMs = 0;
    bool largePackage = false;  // the run uploads the large package
    bool nameTaken = false;     // <job id>.zip beside the package is another file

    long long jobId = 0;
    std::string userName, projectName;
    std::string userToken, serviceToken, accessToken;

    // Rules per endpoint, one per successive call (array form of the scenario).
    std::map<std::string, std::vector<CallRule>> calls;
    std::vector<std::string> taskAnswers;
    int resetFirst = 0;
    std::uint64_t resetAfterBytes = 65536;
    int failFirst = 0;
    int failStatus = 500;

    std::vector<std::string> faults;  // what was drawn, in words

    // The rule the simulator applies to the index-th call of `call`.
    CallRule rule(const std::string& call, std::size_t index) const;
    // The largest delay of any rule.
    int longestDelayMs() const;
    std::string scenarioJson() const;
    std::string describe() const;
    std::string jobFileName() const { return std::to_string(jobId) + ".zip"; }
    // The log line that marks the signal's moment, or empty for AfterStart.
    std::string signalMarker() const;
};

// A report held this long keeps a run waiting for it (it is never reached: the run is stopped).
constexpr int heldReportMs = 20000;

// Draws the plan of run `index`; packageSize bounds the reset offsets.
RunPlan drawPlan(std::uint64_t soakSeed, int index, std::uint64_t packageSize);

}  // namespace soak

#endif  // VANTOREL_BENCH_SOAK_SOAKPLAN_H
