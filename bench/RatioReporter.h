#ifndef VANTOREL_BENCH_RATIOREPORTER_H
#define VANTOREL_BENCH_RATIOREPORTER_H

// A console reporter that also keeps each benchmark's time, so a program can print its figures as
// ratios against a reference measured in the same run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    enum Clock { RealTime, CpuTime };

    // Keeps the time of every plain run and of every "median" aggregate, keyed by the name the
    // benchmark was registered under (without "/iterations:N" or "/repeats:N"); a median replaces
    // the single runs it summarises.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations <= 0) continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            times_[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Time of `measured` divided by time of `reference`; NaN when either is missing or zero.
    double timeRatio(const std::string& measured, const std::string& reference, Clock clock) const {
        const auto measuredTimes = times_.find(measured);
        const auto referenceTimes = times_.find(reference);
        if (measuredTimes == times_.end() || referenceTimes == times_.end()) return std::nan("");
        const double measuredTime =
            clock == RealTime ? measuredTimes->second.real : measuredTimes->second.cpu;
        const double referenceTime =
            clock == RealTime ? referenceTimes->second.real : referenceTimes->second.cpu;
        if (measuredTime <= 0 || referenceTime <= 0) return std::nan("");
        return measuredTime / referenceTime;
    }

    // Throughput of `measured` as a fraction of the throughput of `reference` (same amount of work).
    double throughputRatio(const std::string& measured, const std::string& reference, Clock clock) const {
        return 1.0 / timeRatio(measured, reference, clock);
    }

  private:
    struct Times {
        double real;
        double cpu;
    };
    std::map<std::string, Times> times_;
};

#endif  // VANTOREL_BENCH_RATIOREPORTER_H
