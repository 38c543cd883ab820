// fault-soak: runs vantorel many times against one running service simulator, each run with faults
// drawn from a seeded generator, then checks each run's package, leftovers, exit code and log
// against the simulator's journal. bench/fault_soak.sh starts the simulator and calls this program;
// the rules it checks are written down there.
//
//   fault-soak --program BIN/vantorel --state-dir SIMULATOR_STATE --work FOLDER
//              [--runs 200] [--seed N] [--only 3,17] [--limit SECONDS] [--stop-limit MS]

#include "SoakJudge.h"
#include "SoakPlan.h"
#include "SoakRun.h"

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/Net/NetSSL.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace soak;

// Besides the signal handler, main sets this itself when a run cannot be performed. It is checked
// between runs, handed to performRun, and decides at the end whether main returns 3. An atomic
// flag is used because a signal handler may touch little else.
std::atomic<bool> stopRequested{false};

// Does nothing but store the flag: allocating, locking or printing is not allowed in a signal
// handler. All reaction to the signal happens in main's loops.
void requestStop(int) { stopRequested.store(true); }

std::string faultList(const RunPlan& plan) {
    std::string list;
    for (const std::string& fault : plan.faults) list += (list.empty() ? "" : "; ") + fault;
    return list.empty() ? "no fault" : list;
}

// Seconds on the monotonic clock, which does not jump when the system time is set. main compares
// the result with RunOutcome::endSteady, so both have to use the same clock and unit.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The defaults apply to every option the command line leaves out; parseOptions rejects the result
// if one of the three paths is still empty. An empty `only` selects every run.
struct Options {
    std::string program, stateDir, work;
    int runs = 200;
    std::uint64_t seed = 0;
    // Kept apart from the seed's value because 0 is a valid seed: without this flag, a given 0
    // would look like no seed and be replaced by a random one.
    bool seedGiven = false;
    std::set<int> only;
    int limitSeconds = 60;
    int stopLimitMs = 1000;
};

// Ends the program with code 2, the code main also returns when the setup fails, so neither can be
// mistaken for a soak that found disagreements (1) or was stopped (3).
[[noreturn]] void usage(const std::string& why) {
    std::cerr
        << "fault-soak: " << why
        << "\nusage: fault-soak --program VANTOREL --state-dir SIMULATOR_STATE --work FOLDER [--runs N] "
           "[--seed N] [--only I,J,...] [--limit SECONDS] [--stop-limit MS]\n";
    std::exit(2);
}

// Every option takes exactly one value, so the arguments are read in pairs. A repeated option
// overwrites the earlier value, except --only, whose numbers add up.
Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Has to come before the ++i below, which would otherwise step past the last argument.
        if (i + 1 >= argc) usage(name + " needs a value");
        const std::string value = argv[++i];
        // stoi and stoull report text without a number as invalid_argument and a number too large
        // as out_of_range. Both derive from logic_error, so one handler covers them.
        try {
            if (name == "--program")
                options.program = value;
            else if (name == "--state-dir")
                options.stateDir = value;
            else if (name == "--work")
                options.work = value;
            else if (name == "--runs")
                options.runs = std::stoi(value);
            else if (name == "--seed") {
                // An empty value counts as no seed, so a caller can pass --seed with an unset
                // variable and still get a random one.
                if (!value.empty()) {
                    // Base 0 takes the base from the prefix: 0x10 is 16, 010 is 8 and 10 is ten.
                    options.seed = std::stoull(value, nullptr, 0);
                    options.seedGiven = true;
                }
            } else if (name == "--only") {
                std::istringstream list(value);
                // Empty items are skipped, so "3,,17" selects 3 and 17, and an empty value leaves
                // the set empty, which selects every run.
                for (std::string item; std::getline(list, item, ',');)
                    if (!item.empty()) options.only.insert(std::stoi(item));
            } else if (name == "--limit")
                options.limitSeconds = std::stoi(value);
            else if (name == "--stop-limit")
                options.stopLimitMs = std::stoi(value);
            else
                usage("unknown option " + name);
        } catch (const std::logic_error&) {
            usage("bad value for " + name + ": " + value);
        }
    }
    if (options.program.empty() || options.stateDir.empty() || options.work.empty()) usage("missing options");
    if (options.runs < 1 || options.runs > 100000 || options.limitSeconds < 1 || options.stopLimitMs < 1)
        usage("out of range");
    return options;
}

// A file that cannot be opened gives an empty string, not an exception. For ready.json the failure
// then surfaces in main, where the empty text yields no JSON object.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Prints all that is needed to understand and repeat one run. The repeat line gives the soak seed
// and the run's index, not the run seed, because drawPlan derives everything from those two and
// the package size.
void printDisagreement(const RunOutcome& run, const std::vector<JournalRecord>& records, std::uint64_t seed) {
    const RunPlan& plan = run.plan;
    // std::hex stays in force on the stream, so std::dec must follow the run seed or the duration
    // and signal time would print in hexadecimal.
    std::cout << "\n--- run " << plan.index << " (soak seed " << seed << ", run seed 0x" << std::hex
              << plan.seed << std::dec << "): exit " << run.codeText() << " after " << run.durationMs
              << " ms\n"
              << "  plan: " << plan.describe() << "\n"
              << "  signal: "
              << (run.signalSent ? "SIGTERM sent at " + std::to_string(run.signalSentAtMs) + " ms"
                                 : std::string(plan.sigterm ? "planned, but the run had ended" : "none"))
              << "\n"
              << "  scenario: " << plan.scenarioJson() << "\n"
              << "  command: TMPDIR=" << run.folder << "/tmp " << run.arguments << "\n"
              << "  repeat: FAULT_SOAK_SEED=" << seed << " FAULT_SOAK_ONLY=" << plan.index
              << " bench/fault_soak.sh BUILD_DIR\n";
    for (const std::string& problem : run.problems) std::cout << "  DISAGREES: " << problem << "\n";
    for (const std::string& item : run.changed) std::cout << "  CHANGED: " << item << "\n";
    for (const std::string& item : run.leftovers) std::cout << "  LEFT BEHIND: " << item << "\n";
    std::cout << "  journal (" << records.size() << " records):\n";
    std::size_t progress = 0;
    for (const JournalRecord& record : records) {
        // Only plain successes are folded into a count, since a run can send dozens of progress
        // reports. A report with another status or outcome is still listed at its place among the
        // other records.
        if (record.call == "progress" && record.status == 200 && record.outcome == "answered") {
            ++progress;
            continue;
        }
        std::cout << "    " << record.summary() << "\n";
    }
    if (progress) std::cout << "    (and " << progress << " progress reports answered 200)\n";
    std::cout << "  log:\n";
    std::istringstream lines(run.log);
    // Caps the printed log at 80 lines for each run, so one talkative run does not bury the
    // others.
    int shown = 0;
    for (std::string line; std::getline(lines, line) && shown < 80; ++shown)
        std::cout << "    " << line << "\n";
}

}  // namespace

// Performs all runs first and judges them afterwards, because delayed answers reach the journal
// late. Returns 0 if everything agrees, 1 if a package changed, something was left behind or a run
// disagrees, 2 for bad options or a failed setup, and 3 if the soak was stopped early.
int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    std::uint64_t seed = options.seed;
    if (!options.seedGiven) {
        std::random_device device;
        // Two 32-bit draws are joined into 64 bits, then cut to at most twelve decimal digits so
        // that the seed is easy to copy from the output.
        seed = (static_cast<std::uint64_t>(device()) << 32 | device()) % 1000000000000ULL;
    }

    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    // From here on an interrupt no longer ends the program at once: the run loop stops, and the
    // runs already made are still judged and summed up.
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signalNumber, &action, nullptr);

    Poco::Net::initializeSSL();
    SoakSetup setup;
    setup.program = options.program;
    setup.workFolder = options.work;
    setup.limitSeconds = options.limitSeconds;
    setup.stopLimitMs = options.stopLimitMs;
    // The simulator must have written ready.json before this point. Any failure in the block ends
    // the program before the first run.
    try {
        const auto ready = Poco::JSON::Parser()
                               .parse(readFile(options.stateDir + "/ready.json"))
                               .extract<Poco::JSON::Object::Ptr>();
        setup.port = ready->getValue<int>("port");
        setup.caFile = ready->getValue<std::string>("caFile");
        setup.host = "localhost";
        std::filesystem::create_directories(options.work);
        setup.package = options.work + "/scene.zip";
        writeSamplePackage(setup.package, 384 * 1024);
        setup.packageSha = sha256OfFile(setup.package);
        // Read from the finished file. drawPlan uses this size as the bound for reset positions,
        // so changing the sample package also changes the plans that a given seed produces.
        setup.packageSize = std::filesystem::file_size(setup.package);
        setup.largePackage = options.work + "/large-scene.zip";
        writeSamplePackage(setup.largePackage, 128u << 20);
        setup.largePackageSha = sha256OfFile(setup.largePackage);
        setup.largePackageSize = std::filesystem::file_size(setup.largePackage);
    } catch (const std::exception& error) {
        std::cerr << "fault-soak: cannot set up: " << error.what() << "\n";
        return 2;
    }

    std::vector<int> indexes;
    // Numbers in --only select from the range set by --runs: with 200 runs, --only 17,250 performs
    // run 17 alone.
    for (int index = 0; index < options.runs; ++index)
        if (options.only.empty() || options.only.count(index)) indexes.push_back(index);
    std::cout << "fault soak: " << indexes.size() << " runs, seed " << seed << " (FAULT_SOAK_SEED=" << seed
              << " repeats it), package " << setup.packageSize << " bytes, sha256 " << setup.packageSha
              << ", large package " << setup.largePackageSize << " bytes" << std::endl;

    const double soakStart = steadySeconds();
    std::vector<RunOutcome> runs;
    double quietAt = 0;  // when every answer the simulator may still be delaying has gone out
    for (int index : indexes) {
        if (stopRequested.load()) break;
        // Depends only on the seed, the index and the package size, not on earlier runs, so a run
        // picked with --only gets the same plan as in the full soak.
        const RunPlan plan = drawPlan(seed, index, setup.packageSize);
        try {
            runs.push_back(performRun(setup, plan, stopRequested));
        } catch (const std::exception& error) {
            std::cerr << "fault-soak: run " << index << " could not be performed: " << error.what() << "\n";
            // One run that cannot be performed ends the soak, but the runs before it are still
            // judged, and the program returns 3.
            stopRequested.store(true);
            break;
        }
        const RunOutcome& run = runs.back();
        // The maximum is kept because an early run can have the longest delay. A run that ends at
        // 100 s with a 6000 ms delay sets 106, and the wait after the loop then lasts until 106.5.
        quietAt = std::max(quietAt, run.endSteady + run.plan.longestDelayMs() / 1000.0);
        const char* moment = plan.signalMoment == SignalMoment::DuringCopy     ? "copy,"
                             : plan.signalMoment == SignalMoment::DuringReport ? "report,"
                                                                               : "";
        // Gives "SIGTERM@copy,12ms x2" for a doubled signal during the copy and "SIGTERM@300ms"
        // for one timed from the start.
        const std::string signalText = run.signalSent ? "SIGTERM@" + std::string(moment) +
                                                            std::to_string(run.signalSentAtMs) + "ms" +
                                                            (run.signalsSent > 1 ? " x2" : "")
                                       : plan.sigterm ? "(SIGTERM too late)"
                                                      : "";
        std::printf("run %3d  %-3s -n %d %-24s %-5s -> %-13s %6ld ms  %s\n", index, plan.mode.c_str(),
                    plan.attempts, signalText.c_str(), plan.nameTaken ? "taken" : "", run.codeText().c_str(),
                    run.durationMs, faultList(plan).c_str());
        // Shows each line as soon as its run ends, even when stdout is a pipe or a file and
        // therefore fully buffered.
        std::fflush(stdout);
        // A request still on its way belongs to this run; let it arrive before the next scenario.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    // Answers delayed past a client's time-out are journaled when they finally go out.
    while (steadySeconds() < quietAt + 0.5 && !stopRequested.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Taken before the journal is read, so it covers the runs and the waits but not the judging.
    const double soakSeconds = steadySeconds() - soakStart;

    std::vector<JournalRecord> stray;
    std::vector<std::string> late;
    const std::vector<JournalRecord> journal = readJournal(options.stateDir + "/journal.jsonl");
    // The lists come back in the order of `runs`, so perRun[i] belongs to runs[i]; `runs` must not
    // be reordered between here and the loop below.
    const auto perRun = recordsPerRun(journal, runs, stray, late);

    std::map<std::string, int> codes;
    std::map<std::string, std::string> notes;  // note -> run numbers
    long longestStop = -1;                     // ms from SIGTERM to the end of the run
    int changed = 0, leftovers = 0, disagreeing = 0, signalsSent = 0, taken = 0, api = 0, hungLeftovers = 0;
    int duringCopy = 0, doubled = 0, duringReport = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        RunOutcome& run = runs[i];
        // Fills run.problems, so it has to precede the count of disagreeing runs and the choice
        // between printing and deleting.
        judgeRun(run, perRun[i], setup);
        ++codes[run.codeText()];
        // Counts items, as the leftovers below do, while `disagreeing` counts runs: a run with
        // three problems adds one there.
        changed += static_cast<int>(run.changed.size());
        // A run killed with SIGKILL cannot clean up; it already counts as a disagreement.
        if (run.hung || run.aborted)
            hungLeftovers += static_cast<int>(run.leftovers.size());
        else
            leftovers += static_cast<int>(run.leftovers.size());
        if (!run.problems.empty()) ++disagreeing;
        if (!run.note.empty()) notes[run.note] += " " + std::to_string(run.plan.index);
        signalsSent += run.signalSent;
        // Requires that the signal was really sent; one planned for the copy that came after the
        // run had ended is not counted.
        duringCopy += run.signalSent && run.plan.signalMoment == SignalMoment::DuringCopy;
        doubled += run.signalsSent > 1;
        duringReport += run.signalSent && run.plan.signalMoment == SignalMoment::DuringReport;
        // Killed runs are left out, since their duration does not show how quickly the program
        // itself reacts to SIGTERM.
        if (run.signalSent && !run.hung && !run.aborted)
            longestStop = std::max(longestStop, run.durationMs - run.signalSentAtMs);
        taken += run.plan.nameTaken;
        api += run.plan.mode == "api";
        // The folder of a run with findings is kept for inspection; that of a run without any is
        // deleted, which keeps a long soak from filling the disk.
        if (!run.problems.empty() || !run.changed.empty() || !run.leftovers.empty())
            printDisagreement(run, perRun[i], seed);
        else
            std::filesystem::remove_all(run.folder);
    }
    for (const JournalRecord& record : stray)
        std::cout << "note: a journal record no run sent: " << record.summary() << "\n";
    for (const std::string& text : late)
        std::cout << "note: a request was taken up after its run had ended: " << text << "\n";

    std::cout << "\n== fault soak summary\n"
              << "seed: " << seed << "\n"
              << "runs: " << runs.size() << (stopRequested.load() ? " (stopped early)" : "") << " (api "
              << api << ", oss " << runs.size() - api << "; SIGTERM sent to " << signalsSent << ", "
              << duringCopy << " of them during the copy of the large package (" << doubled
              << " sent it twice), " << duringReport
              << " while a progress report was held; copy name taken in " << taken << ")\n"
              << "total time: " << static_cast<long>(soakSeconds) << " s\n"
              << "longest time from SIGTERM to the end of a run: "
              << (longestStop < 0 ? std::string("no SIGTERM sent") : std::to_string(longestStop) + " ms")
              << "\n"
              << "exit codes seen:";
    for (const auto& [code, count] : codes) std::cout << " " << code << ": " << count << ";";
    std::cout << "\n"
              << "packages changed: " << changed << "\n"
              << "copies or temporary files left behind: " << leftovers << "\n"
              << "runs disagreeing with the journal or their log: " << disagreeing << "\n";
    for (const auto& [note, list] : notes) std::cout << "(accepted: " << note << ": runs" << list << ")\n";
    if (hungLeftovers)
        std::cout << "(left behind by runs killed with SIGKILL, not counted: " << hungLeftovers << ")\n";
    Poco::Net::uninitializeSSL();
    // Takes precedence over the findings, so a stopped soak never returns 0 or 1. Stray and late
    // records are only printed as notes and do not affect the result.
    if (stopRequested.load()) return 3;
    return changed == 0 && leftovers == 0 && disagreeing == 0 ? 0 : 1;
}
