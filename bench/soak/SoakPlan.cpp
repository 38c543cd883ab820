#include "SoakPlan.h"

#include <Poco/JSON/Stringifier.h>

#include <algorithm>
#include <sstream>

namespace soak {

namespace {

// Returns the text as a JSON string with its surrounding quotes and escapes, so callers must not
// add quotes of their own.
std::string quoted(const std::string& text) {
    std::ostringstream out;
    Poco::JSON::Stringifier::formatString(text, out);
    return out.str();
}

// Progress reports: at most one per 5 % of an attempt.
constexpr int progressCallsPerAttempt = 21;

struct Generator {
    Random& random;
    RunPlan& plan;

    std::vector<std::string> fileCalls() const {
        return plan.mode == "api" ? std::vector<std::string>{"upload"}
                                  : std::vector<std::string>{"policy", "bucket"};
    }

    // How many calls of an endpoint a run can make at most.
    std::size_t callCount(const std::string& call) const {
        if (call == "upload" || call == "policy" || call == "bucket")
            return static_cast<std::size_t>(plan.attempts);
        // One run can report many times: three attempts give 63 rules. The rules are counted
        // across attempts, so index 21 lies beyond the first attempt's share.
        if (call == "progress") return static_cast<std::size_t>(progressCallsPerAttempt * plan.attempts);
        return 1;
    }

    // The rules a fault changes: one call (a random one of the run's calls) or every call.
    std::vector<CallRule*> targets(const std::string& call, std::string& which) {
        // Creates the list on first use. The returned pointers point into it and hold only until
        // the list grows again, so callers apply their change at once and do not keep them.
        std::vector<CallRule>& rules = plan.calls[call];
        const std::size_t count = callCount(call);
        // Only ever grows the list. Rules set by an earlier fault or by drawPlan survive, so two
        // faults can meet in the same rule.
        if (rules.size() < count) rules.resize(count);
        std::vector<CallRule*> chosen;
        // No number is drawn here, as there is nothing to choose. This also covers upload, policy
        // and bucket in a run with a single attempt.
        if (count == 1) {
            which = call;
            chosen.push_back(&rules[0]);
        } else if (random.chance(35)) {
            which = call + "[every call]";
            for (CallRule& rule : rules) chosen.push_back(&rule);
        } else if (call != "progress" && random.chance(50)) {
            // The last attempt decides the exit code.
            which = call + "[" + std::to_string(count - 1) + ", the last attempt]";
            chosen.push_back(&rules[count - 1]);
        } else {
            // Progress faults land in the first attempt's reports, which every upload makes.
            const long long highest = call == "progress" ? 19 : static_cast<long long>(count) - 1;
            const auto index = static_cast<std::size_t>(random.between(0, highest));
            which = call + "[" + std::to_string(index) + "]";
            chosen.push_back(&rules[index]);
        }
        return chosen;
    }

    // Repeated names serve as weights. In api mode upload is 3 of 8 entries; otherwise policy and
    // bucket are 2 of 9 each, so file calls are hit more often than the others.
    std::string anyCall() {
        std::vector<std::string> calls{"accountToken", "serviceToken", "createJob", "submitTask", "progress"};
        for (const std::string& call : fileCalls()) {
            calls.push_back(call);
            calls.push_back(call);
            if (plan.mode == "api") calls.push_back(call);
        }
        return random.pick(calls);
    }

    // Also the fallback of other fault methods. It draws its own call, so the fault may land on a
    // different endpoint from the one first chosen.
    void statusFault() {
        const std::string call = anyCall();
        const int status = static_cast<int>(
            random.pick(std::vector<long long>{500, 502, 503, 504, 401, 403, 404, 429, 507}));
        std::string which;
        for (CallRule* rule : targets(call, which)) rule->status = status;
        plan.faults.push_back("status " + std::to_string(status) + " on " + which);
    }

    // Makes a call report an error inside its answer while the HTTP status stays as it is. The
    // form depends on the endpoint: a task answer text, a whole job answer, a number or a word.
    void codeFault() {
        std::vector<std::string> calls{"accountToken", "serviceToken", "createJob", "submitTask", "progress"};
        for (const std::string& call : fileCalls()) {
            calls.push_back(call);
            calls.push_back(call);
            calls.push_back(call);
        }
        const std::string call = random.pick(calls);
        // The task answer is not described by a CallRule but by plan.taskAnswers, which holds one
        // drawn answer; if it is already set, a status fault is made instead.
        if (call == "submitTask") {
            if (!plan.taskAnswers.empty()) return statusFault();
            const std::string answer = random.pick(std::vector<std::string>{"0", "-7", "{}", "refused"});
            plan.taskAnswers = {answer};
            plan.faults.push_back("task answer " + quoted(answer));
            return;
        }
        if (call == "createJob") {
            std::string which;
            for (CallRule* rule : targets(call, which))
                rule->answer = "{\"id\":-5,\"message\":\"job refused\"}";
            plan.faults.push_back("job refused (id -5)");
            return;
        }
        std::string which;
        std::vector<CallRule*> rules = targets(call, which);
        // These three endpoints get numeric codes, the file calls below textual ones. A rule thus
        // never holds both, which matters because CallRule::json writes either under the same name
        // "code".
        if (call == "accountToken" || call == "serviceToken" || call == "progress") {
            const long long code = call == "accountToken" ? random.pick(std::vector<long long>{1001, 1002, 7})
                                                          : random.pick(std::vector<long long>{-1, 1, 2, 9});
            for (CallRule* rule : rules) rule->numericCode = code;
            plan.faults.push_back("code " + std::to_string(code) + " on " + which);
            return;
        }
        const std::string code = random.pick(
            std::vector<std::string>{"authentication.failed", "file.type.not.support", "quota.exceeded"});
        for (CallRule* rule : rules) rule->textCode = code;
        plan.faults.push_back("code " + code + " on " + which);
    }

    void malformedFault() {
        std::vector<std::string> calls{"accountToken", "serviceToken", "createJob", "progress", "submitTask"};
        for (const std::string& call : fileCalls()) {
            calls.push_back(call);
            calls.push_back(call);
        }
        const std::string call = random.pick(calls);
        if (call == "submitTask") {
            if (!plan.taskAnswers.empty()) return statusFault();
            // The task answer is text, not JSON: a cut JSON text stands for a garbled answer.
            plan.taskAnswers = {"{\"id\":"};
            plan.faults.push_back("garbled task answer");
            return;
        }
        std::string which;
        for (CallRule* rule : targets(call, which)) rule->malformedJson = true;
        plan.faults.push_back("malformed JSON on " + which);
    }

    void delayFault() {
        std::vector<std::string> calls{"accountToken", "serviceToken", "createJob", "submitTask", "progress"};
        for (const std::string& call : fileCalls()) {
            calls.push_back(call);
            calls.push_back(call);
        }
        const std::string call = random.pick(calls);
        std::string which;
        std::vector<CallRule*> rules = targets(call, which);
        int delay = 0;
        if (call == "upload") {
            // Quick, or later than the 3 s a stall while sending may last: still in time once the body
            // has left.
            delay =
                static_cast<int>(random.chance(50) ? random.between(100, 400) : random.between(3500, 6000));
        } else if (call == "policy") {
            delay = static_cast<int>(random.between(900, 1600));  // past the 300 ms time-out
        } else if (call == "progress") {
            delay = static_cast<int>(rules.size() > 1 ? random.between(20, 80) : random.between(300, 1500));
        } else {
            delay =
                static_cast<int>(random.between(100, 2000));  // render side and bucket: below their time-outs
        }
        for (CallRule* rule : rules) rule->delayMs = std::max(rule->delayMs, delay);
        plan.faults.push_back("delay " + std::to_string(delay) + " ms on " + which);
    }

    // The scenario has one reset rule, one failure rule and one list of task answers: a second
    // fault of such a kind becomes a status fault instead.
    void resetFault(std::uint64_t packageSize) {
        if (plan.resetFirst > 0) return statusFault();
        // Can equal the number of attempts, in which case every upload of the run is cut off.
        plan.resetFirst = static_cast<int>(random.between(1, plan.attempts));
        // At most one byte short of the small package, so the connection breaks before the upload
        // is complete: 393216 bytes give positions 0 to 393215. The same bound serves runs with
        // the large package.
        plan.resetAfterBytes =
            static_cast<std::uint64_t>(random.between(0, static_cast<long long>(packageSize) - 1));
        plan.faults.push_back("reset of the first " + std::to_string(plan.resetFirst) + " upload(s) after " +
                              std::to_string(plan.resetAfterBytes) + " bytes");
    }

    void failFirstFault() {
        if (plan.failFirst > 0) return statusFault();
        plan.failFirst = static_cast<int>(random.between(1, plan.attempts));
        // Status 200 is among the choices on purpose: the failure then shows only in the code
        // inside the answer, not in the HTTP status.
        plan.failStatus = static_cast<int>(random.pick(std::vector<long long>{500, 503, 413, 403, 200}));
        plan.faults.push_back("the first " + std::to_string(plan.failFirst) + " upload(s) fail with status " +
                              std::to_string(plan.failStatus) + " (code upload.failed)");
    }

    // Leaves one member out of an otherwise normal answer. Service token and job are requested
    // once per run, so only the third kind needs to name the call it hit.
    void omitFault() {
        const int kind = static_cast<int>(random.between(0, 2));
        std::string which;
        if (kind == 0) {
            const std::string member =
                random.pick(std::vector<std::string>{"accessToken", "jobBaseUrl", "token"});
            for (CallRule* rule : targets("serviceToken", which)) rule->omit = {member};
            plan.faults.push_back("service token answer without " + member);
        } else if (kind == 1) {
            for (CallRule* rule : targets("createJob", which)) rule->omit = {"id"};
            plan.faults.push_back("job answer without id");
        } else {
            // The member "data" is removed from the answer to the file transfer, which is a
            // different endpoint in each mode.
            const std::string call = plan.mode == "api" ? "upload" : "bucket";
            for (CallRule* rule : targets(call, which)) rule->omit = {"data"};
            plan.faults.push_back("upload answer without data on " + which);
        }
    }
};

}  // namespace

// The SplitMix64 generator. It uses only unsigned 64-bit arithmetic, where overflow wraps, so a
// seed gives the same plans on every platform; the standard library's distributions do not promise
// that.
std::uint64_t Random::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Both ends are included: between(0, 3000) has 3001 possible results. If the range is empty or a
// single value, it returns `lowest` without drawing, so the stream does not move on.
long long Random::between(long long lowest, long long highest) {
    if (highest <= lowest) return lowest;
    const auto span = static_cast<std::uint64_t>(highest - lowest) + 1;
    return lowest + static_cast<long long>(next() % span);
}

// Mixing the index in gives neighbouring runs unrelated streams. Without the + 1, the factor for
// run 0 would be zero and its mixer would start from the bare soak seed.
std::uint64_t runSeed(std::uint64_t seed, int index) {
    Random mixer(seed ^ (0xA24BAED4963EE407ULL * static_cast<std::uint64_t>(index + 1)));
    return mixer.next();
}

// Must test every member that json() can write. scenarioJson drops trailing rules that count as
// default here, so a member missing from this test could vanish from the scenario.
bool CallRule::isDefault() const {
    return status == 200 && !numericCode && !textCode && !answer && omit.empty() && !malformedJson &&
           delayMs == 0;
}

// Writes only what differs from the default: status 503 with a delay of 200 ms gives
// {"status":503,"delayMs":200}, and an untouched rule gives {}.
std::string CallRule::json() const {
    std::ostringstream out;
    out << "{";
    const char* separator = "";
    auto member = [&](const std::string& name, const std::string& value) {
        out << separator << quoted(name) << ":" << value;
        separator = ",";
    };
    if (status != 200) member("status", std::to_string(status));
    if (numericCode) member("code", std::to_string(*numericCode));
    if (textCode) member("code", quoted(*textCode));
    if (answer) member("answer", quoted(*answer));
    if (!omit.empty()) {
        std::string list = "[";
        for (std::size_t i = 0; i < omit.size(); ++i) list += (i ? "," : "") + quoted(omit[i]);
        member("omit", list + "]");
    }
    if (malformedJson) member("malformedJson", "true");
    if (delayMs > 0) member("delayMs", std::to_string(delayMs));
    out << "}";
    return out.str();
}

// An unknown call or an index past the list gives a default rule, matching what the simulator does
// for calls the scenario does not mention.
CallRule RunPlan::rule(const std::string& call, std::size_t index) const {
    const auto found = calls.find(call);
    if (found == calls.end() || index >= found->second.size()) return CallRule();
    return found->second[index];
}

// Looks at all rules, whether or not the run got as far as using them, so the result is an upper
// bound. main uses it to decide how long delayed answers may still be on their way.
int RunPlan::longestDelayMs() const {
    int longest = 0;
    for (const auto& [call, rules] : calls)
        for (const CallRule& rule : rules) longest = std::max(longest, rule.delayMs);
    return longest;
}

std::string RunPlan::scenarioJson() const {
    std::ostringstream out;
    out << "{\"account\":{\"userToken\":" << quoted(userToken) << "},"
        << "\"service\":{\"token\":" << quoted(serviceToken) << ",\"accessToken\":" << quoted(accessToken)
        << "},"
        << "\"jobIds\":[" << jobId << "]";
    if (!taskAnswers.empty()) {
        out << ",\"taskAnswers\":[";
        for (std::size_t i = 0; i < taskAnswers.size(); ++i) out << (i ? "," : "") << quoted(taskAnswers[i]);
        out << "]";
    }
    out << ",\"uploads\":{\"resetFirst\":" << resetFirst << ",\"resetAfterBytes\":" << resetAfterBytes
        << ",\"failFirst\":" << failFirst << ",\"failStatus\":" << failStatus << "}";
    bool anyRule = false;
    for (const auto& [call, rules] : calls)
        for (const CallRule& rule : rules) anyRule = anyRule || !rule.isDefault();
    if (anyRule) {
        out << ",\"calls\":{";
        const char* separator = "";
        for (const auto& [call, rules] : calls) {
            // Trailing default rules are the simulator's default anyway.
            std::size_t used = rules.size();
            while (used > 0 && rules[used - 1].isDefault()) --used;
            // Skips a call whose rules are all default instead of writing an empty list for it.
            if (used == 0) continue;
            out << separator << quoted(call) << ":[";
            // Default rules before the last changed one must be written as {}, because the
            // position in the list is the number of the call. A fault on progress report 4 gives
            // four times {} and then the rule.
            for (std::size_t i = 0; i < used; ++i) out << (i ? "," : "") << rules[i].json();
            out << "]";
            separator = ",";
        }
        out << "}";
    }
    out << "}";
    return out.str();
}

// The text after which signalAtMs is counted. For AfterStart there is none and the result is
// empty, as the time then runs from the start of the program.
std::string RunPlan::signalMarker() const {
    switch (signalMoment) {
        case SignalMoment::DuringCopy:
            return "start to copy the scene file.";
        case SignalMoment::DuringReport:
            return "start upload file";
        case SignalMoment::AfterStart:
            break;
    }
    return {};
}

std::string RunPlan::describe() const {
    std::ostringstream out;
    std::string signal = "no signal";
    // signalAtMs is drawn for every run, so it means nothing unless sigterm is set; both tests
    // therefore check sigterm first.
    if (sigterm && signalMoment == SignalMoment::AfterStart)
        signal = "SIGTERM at " + std::to_string(signalAtMs) + " ms";
    if (sigterm && signalMoment != SignalMoment::AfterStart)
        signal = "SIGTERM " + std::to_string(signalAtMs) + " ms after \"" + signalMarker() + "\"" +
                 (secondSignal ? " and again " + std::to_string(secondSignalAfterMs) + " ms later" : "");
    out << "-m " << mode << " -n " << attempts << ", " << signal << (largePackage ? ", large package" : "")
        << ", " << (nameTaken ? jobFileName() + " taken beside the package" : std::string("copy name free"))
        << ", faults: ";
    if (faults.empty()) out << "none";
    for (std::size_t i = 0; i < faults.size(); ++i) out << (i ? "; " : "") << faults[i];
    return out.str();
}

// Mode and attempts must be set before any fault is drawn, because the generator reads them to
// decide which endpoints exist and how many calls each can receive.
RunPlan drawPlan(std::uint64_t soakSeed, int index, std::uint64_t packageSize) {
    RunPlan plan;
    plan.index = index;
    plan.seed = runSeed(soakSeed, index);
    Random random(plan.seed);
    plan.mode = random.chance(50) ? "api" : "oss";
    plan.attempts = static_cast<int>(random.between(1, 3));
    plan.sigterm = random.chance(50);
    // 0 to 3 s after the start, half of the moments in the first 0.5 s where most runs are busy.
    plan.signalAtMs = static_cast<int>(random.chance(50) ? random.between(0, 500) : random.between(0, 3000));
    plan.nameTaken = random.chance(50);
    // A fifth of the signals each land in the copy of a large package (half of them doubled, as an
    // impatient user does) and in the wait for a held progress report.
    const int moment = static_cast<int>(random.between(1, 10));
    // Of the ten values, 1 and 2 select the copy, 3 and 4 the held report, and the other six keep
    // the time from the start. Without a signal the value has no effect.
    if (plan.sigterm && moment <= 2) {
        plan.signalMoment = SignalMoment::DuringCopy;
        plan.largePackage = true;
        // Replaces the time drawn above, since it now counts from the log text in signalMarker and
        // not from the start of the program.
        plan.signalAtMs = static_cast<int>(random.between(0, 40));
        plan.secondSignal = random.chance(50);
        plan.secondSignalAfterMs = static_cast<int>(random.between(0, 5));
    } else if (plan.sigterm && moment <= 4) {
        plan.signalMoment = SignalMoment::DuringReport;
        plan.signalAtMs = static_cast<int>(random.between(50, 500));
    }
    // Job id, names and tokens all contain the index, so no two runs of a soak share one: run 17
    // has job 910017 and service token soak-jwt-17.
    plan.jobId = 910000 + index;
    const std::string tag = std::to_string(index);
    plan.userName = "soak" + tag;
    plan.projectName = "Soak " + tag;
    plan.userToken = "soak-user-token-" + tag;
    plan.serviceToken = "soak-jwt-" + tag;
    plan.accessToken = "soak-access-" + tag;

    // Set before the random faults, whose targets() enlarges this list but keeps its first rule.
    // The entry in plan.faults comes on top of the drawn ones, so a plan can list four.
    if (plan.signalMoment == SignalMoment::DuringReport) {
        plan.calls["progress"].resize(1);
        plan.calls["progress"][0].delayMs = heldReportMs;
        plan.faults.push_back("the first progress report held " + std::to_string(heldReportMs) + " ms");
    }

    const int roll = static_cast<int>(random.between(1, 100));
    // Gives no fault in 15 % of the runs, one in 45 %, two in 30 % and three in 10 %.
    const int faultCount = roll <= 15 ? 0 : roll <= 60 ? 1 : roll <= 90 ? 2 : 3;
    Generator generator{random, plan};
    for (int fault = 0; fault < faultCount; ++fault) {
        // Thirteen equal chances: three for a status, two each for code, malformed JSON, delay and
        // reset, and one each for failing first uploads and for a missing member. The fallbacks
        // make status faults somewhat more frequent than that.
        const int kind = static_cast<int>(random.between(1, 13));
        if (kind <= 3)
            generator.statusFault();
        else if (kind <= 5)
            generator.codeFault();
        else if (kind <= 7)
            generator.malformedFault();
        else if (kind <= 9)
            generator.delayFault();
        else if (kind <= 11)
            generator.resetFault(packageSize);
        else if (kind == 12)
            generator.failFirstFault();
        else
            generator.omitFault();
    }
    return plan;
}

}  // namespace soak
