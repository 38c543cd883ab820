/*
 * Works out from a simulator's journal which exit code each client run should have ended with, and
 * holds that against the run's real end, log, signals and uploaded bytes. readJournal turns lines
 * into records, recordsPerRun hands each record to a run and sorts it by time, and judgeRun
 * appends what does not fit to the run's problems. The records must reach judgeRun in time order,
 * because the walk through the workflow takes them by position. Where the journal lacks a detail,
 * such as a token answer or a delay, the run's plan supplies the rule the simulator followed.
 */
#include "SoakJudge.h"

#include <Poco/DigestEngine.h>
#include <Poco/JSON/Parser.h>
#include <Poco/SHA2Engine.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace soak {

namespace {

using Poco::JSON::Object;

// Missing, null and unconvertible members all come back as an empty string, so callers that must
// tell "absent" from "empty" ask has() first. Numbers are converted too: a member holding 7 gives
// "7".
std::string textOf(const Object::Ptr& object, const std::string& name) {
    if (!object || !object->has(name)) return {};
    const Poco::Dynamic::Var value = object->get(name);
    if (value.isEmpty()) return {};
    try {
        return value.convert<std::string>();
    } catch (const Poco::Exception&) {
        return {};
    }
}

// Accepts a null object and may return null, so nested lookups such as body, then "file", then
// "name" can be chained without a check at each level.
Object::Ptr objectOf(const Object::Ptr& object, const std::string& name) {
    if (!object || !object->has(name)) return nullptr;
    return object->getObject(name);
}

// Valid JSON that is an array or a bare value gives null just as broken text does; callers need
// one test for "not an object".
Object::Ptr parseObject(const std::string& text) {
    try {
        const Poco::Dynamic::Var document = Poco::JSON::Parser().parse(text);
        if (document.type() == typeid(Object::Ptr)) return document.extract<Object::Ptr>();
    } catch (const Poco::Exception&) {
    }
    return nullptr;
}

// The hex text has to have the same form as the journal's tokenSha256, since recordsPerRun
// compares the two as map keys.
std::string sha256OfText(const std::string& text) {
    Poco::SHA2Engine engine(Poco::SHA2Engine::SHA_256);
    engine.update(text);
    return Poco::DigestEngine::digestToHex(engine.digest());
}

// The limit does not count the dots: with a limit of 40, a text of 40 bytes stays whole and one of
// 45 becomes 43 bytes long.
std::string shortened(const std::string& text, std::size_t limit) {
    return text.size() <= limit ? text : text.substr(0, limit) + "...";
}

// The two dot names are refused separately because they pass the character test below, yet stand
// for folders rather than files.
bool isPlainToken(const std::string& id) {
    if (id.empty() || id.size() > 128 || id == "." || id == "..") return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == '.';
    });
}

// These are the two calls that carry the package itself: "upload" in api mode, "bucket" after a
// policy in the other mode.
bool isUploadCall(const std::string& call) { return call == "upload" || call == "bucket"; }

// One match is enough; the wanted names need not all be present.
bool contains(const std::vector<std::string>& names, std::initializer_list<const char*> wanted) {
    for (const char* name : wanted)
        if (std::find(names.begin(), names.end(), name) != names.end()) return true;
    return false;
}

// What the client makes of one answer: 100 for success, else the exit code the README gives for
// it, with the reason in words.
struct Verdict {
    int code = 0;
    std::string why;
};

// A record without a callIndex gets a default rule, as there is no position in the plan to look
// up.
CallRule ruleOf(const RunPlan& plan, const JournalRecord& record) {
    return record.callIndex ? plan.rule(record.call, *record.callIndex) : CallRule();
}

// The caller passes the code because a missing answer ends differently by step: 105 for tokens,
// 104 for job creation and task submission, 107 for file calls.
Verdict notAnswered(const JournalRecord& record, int code) {
    return {code, "the simulator's outcome is \"" + record.outcome + "\""};
}

// Account and service token answers are not journaled; the scenario rule says what was sent.
Verdict tokenResult(const JournalRecord& record, const RunPlan& plan,
                    std::initializer_list<const char*> neededMembers) {
    if (record.outcome != "answered") return notAnswered(record, 105);
    if (record.status != 200) return {105, "status " + std::to_string(record.status)};
    // From here on the plan stands in for the answer's body: malformed JSON, a code other than 0
    // or a single omitted member from the caller's list is enough for 105.
    const CallRule rule = ruleOf(plan, record);
    if (rule.malformedJson) return {105, "malformed JSON"};
    if (rule.numericCode && *rule.numericCode != 0) return {105, "code " + std::to_string(*rule.numericCode)};
    if (contains(rule.omit, neededMembers)) return {105, "a needed member omitted"};
    return {100, "token issued"};
}

Verdict accountResult(const JournalRecord& record, const RunPlan& plan) {
    return tokenResult(record, plan, {"code", "data", "access_token"});
}

Verdict serviceResult(const JournalRecord& record, const RunPlan& plan) {
    return tokenResult(
        record, plan,
        {"code", "message", "token", "accessToken", "jobBaseUrl", "fileBaseUrl", "renderBaseUrl"});
}

// Every way this step can fail gives 104; the order of the tests decides just the reason shown in
// the report.
Verdict createJobResult(const JournalRecord& record) {
    if (record.outcome != "answered") return notAnswered(record, 104);
    if (record.status != 200) return {104, "status " + std::to_string(record.status)};
    const Object::Ptr answer = parseObject(record.answer);
    if (!answer) return {104, "answer is not a JSON object"};
    if (!answer->has("id")) return {104, "answer without id"};
    std::string idText;
    Poco::Int64 id = -1;
    // The id is read twice: as a number for the range test and as text for the file name test and
    // the messages. An id of 4711 passes both and gives "job 4711", while "abc" throws at the
    // second conversion.
    try {
        idText = answer->get("id").convert<std::string>();
        id = answer->get("id").convert<Poco::Int64>();
    } catch (const Poco::Exception&) {
        return {104, "id is not a number"};
    }
    if (id < 0) return {104, "id " + idText + " below 0"};
    if (!isPlainToken(idText)) return {104, "id " + idText + " cannot name a file"};
    return {100, "job " + idText};
}

Verdict submitResult(const JournalRecord& record) {
    if (record.outcome != "answered") return notAnswered(record, 104);
    if (record.status != 200) return {104, "status " + std::to_string(record.status)};
    // strtoll gives 0 when the answer does not begin with a number, so an empty answer, "abc", "0"
    // and "-3" all lead to 104, while "17" is accepted.
    if (std::strtoll(record.answer.c_str(), nullptr, 10) <= 0)
        return {104, "answer \"" + shortened(record.answer, 40) + "\" is not a task number"};
    return {100, "task accepted"};
}

// Any name other than the first two gets the bucket's limit, so call this for file calls alone.
int timeoutOf(const std::string& call) {
    if (call == "upload") return uploadTimeoutMs;
    if (call == "policy") return policyTimeoutMs;
    return bucketTimeoutMs;
}

// An upload, policy or bucket answer as the client sees it.
Verdict fileResult(const JournalRecord& record, const RunPlan& plan) {
    if (record.outcome != "answered") return notAnswered(record, 107);
    const CallRule rule = ruleOf(plan, record);
    const int timeout = timeoutOf(record.call);
    // The delay is tested before status and body because a client that has given up sees neither,
    // although the journal still says "answered". A delay equal to the time-out already counts as
    // past it.
    if (rule.delayMs >= timeout)
        return {107, "answer delayed " + std::to_string(rule.delayMs) + " ms, past the " +
                         std::to_string(timeout) + " ms time-out"};
    // A wrong status is 104, whereas a 200 whose body cannot be used is 107; swapping these tests
    // would change the expected exit code.
    if (record.status != 200) return {104, "status " + std::to_string(record.status)};
    const Object::Ptr answer = parseObject(record.answer);
    if (!answer) return {107, "answer is not a JSON object"};
    if (!answer->has("code")) return {107, "answer without code"};
    const std::string code = textOf(answer, "code");
    // Success needs more than the code: a policy must name an https host (rfind from position 0 is
    // a prefix test), and an upload or bucket answer must have data.fileId.
    if (code == "success") {
        const Object::Ptr data = objectOf(answer, "data");
        if (record.call == "policy") {
            if (!data || textOf(data, "host").rfind("https://", 0) != 0)
                return {107, "policy without an https host"};
            return {100, "policy issued"};
        }
        if (!data || !data->has("fileId")) return {107, "success without data.fileId"};
        return {100, "uploaded as " + textOf(data, "fileId")};
    }
    // The message is required before the code is looked at, so "authentication.failed" without a
    // message gives 107, not 105. With a message, a code not listed below ends as 108.
    if (!answer->has("message")) return {107, "refusal without message"};
    if (code == "authentication.failed") return {105, "code authentication.failed"};
    if (code == "file.type.not.support") return {106, "code file.type.not.support"};
    return {108, "code " + code};
}

struct Walk {
    // Stays -1 until a step settles how the run ends. If the walk breaks off at a missing request,
    // problems is filled and judgeRun does not compare this value.
    int expected = -1;
    std::vector<std::string> steps;
    std::vector<std::string> problems;
};

// Follows the run's records through the workflow and says which exit code they lead to.
Walk walkJournal(const RunPlan& plan, const std::vector<JournalRecord>& records) {
    Walk walk;
    // Progress requests are left out, so they can neither fill a place in the workflow nor count
    // as a request too many. The pointers refer into the caller's vector, which outlives the walk.
    std::vector<const JournalRecord*> steps;
    for (const JournalRecord& record : records)
        if (record.call != "progress") steps.push_back(&record);
    std::size_t at = 0;
    // Moves on only when the next record is the wanted call. Otherwise it notes the gap and
    // returns null, and the caller returns without finish(), so one gap does not also report every
    // later request as surplus.
    const auto take = [&](const std::string& call) -> const JournalRecord* {
        if (at < steps.size() && steps[at]->call == call) return steps[at++];
        walk.problems.push_back(
            "the journal has no " + call + " request where the workflow makes one" +
            (at < steps.size() ? " (next: " + steps[at]->summary() + ")" : std::string()));
        return nullptr;
    };
    // Records the step for the report's story and hands back the bare code, so callers can branch
    // on 100.
    const auto step = [&](const std::string& what, const Verdict& verdict) {
        walk.steps.push_back(what + ": " + (verdict.code == 100 ? "ok" : std::to_string(verdict.code)) +
                             " (" + verdict.why + ")");
        return verdict.code;
    };
    // Whatever is left after the deciding step is a problem. If the account token fails with 105
    // and a serviceToken request still follows, that request is reported here.
    const auto finish = [&] {
        for (; at < steps.size(); ++at)
            walk.problems.push_back("request after the run's last step: " + steps[at]->summary());
        return walk;
    };

    const JournalRecord* record = take("accountToken");
    if (!record) return walk;
    if (step("account token", accountResult(*record, plan)) != 100) {
        walk.expected = 105;
        return finish();
    }
    if (!(record = take("serviceToken"))) return walk;
    if (step("service token", serviceResult(*record, plan)) != 100) {
        walk.expected = 105;
        return finish();
    }
    if (!(record = take("createJob"))) return walk;
    if (step("job creation", createJobResult(*record)) != 100) {
        walk.expected = 104;
        return finish();
    }
    // A new attempt repeats the file calls alone; tokens and job are kept from the steps above.
    for (int attempt = 1; attempt <= plan.attempts; ++attempt) {
        const std::string name = "attempt " + std::to_string(attempt);
        int result = 0;
        if (plan.mode == "api") {
            if (!(record = take("upload"))) return walk;
            result = step(name + " upload", fileResult(*record, plan));
        } else {
            if (!(record = take("policy"))) return walk;
            result = step(name + " policy", fileResult(*record, plan));
            // After a refused policy no bucket request is expected, so the next record must be the
            // next attempt's policy.
            if (result == 100) {
                if (!(record = take("bucket"))) return walk;
                result = step(name + " bucket", fileResult(*record, plan));
            }
        }
        if (result == 100) {
            if (!(record = take("submitTask"))) return walk;
            // Task submission is not tried again: a refusal ends the run with 104 even if attempts
            // are left.
            walk.expected = step("task submission", submitResult(*record)) == 100 ? 100 : 104;
            return finish();
        }
        // Failures before the last attempt leave no trace in the exit code: with three attempts
        // ending 107, 108 and 104, the run is expected to exit with 104.
        if (attempt == plan.attempts) walk.expected = result;
    }
    return finish();
}

// A bucket record keeps size and hash one level deeper, under body.file. If they are missing, the
// size is 0 and the hash empty, which summary() takes as nothing to show.
std::string uploadSha(const JournalRecord& record, std::uint64_t& size) {
    Object::Ptr body = objectOf(record.raw, "body");
    if (record.call == "bucket") body = objectOf(body, "file");
    size = body && body->has("size") ? body->getValue<std::uint64_t>("size") : 0;
    return textOf(body, "sha256");
}

// "exit code: N" at the end of a log line.
std::vector<int> exitCodeLines(const std::string& log) {
    // Anchored to the line's end, with trailing white space allowed, so a code mentioned in
    // mid-sentence is not counted. The "interrupted by SIGTERM" lines end this way and do count.
    static const std::regex pattern("exit code: (-?[0-9]+)\\s*$");
    std::vector<int> codes;
    std::istringstream lines(log);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line))
        if (std::regex_search(line, match, pattern)) codes.push_back(std::stoi(match[1]));
    return codes;
}

}  // namespace

std::string JournalRecord::summary() const {
    // A time longer than 11 characters loses its first 11, the length of a YYYY-MM-DD date and a
    // separator. Status 0 means the record had none and prints as "-".
    std::string text = "#" + std::to_string(seq) + " " + (time.size() > 11 ? time.substr(11) : time) + " " +
                       call + " " + target + " -> " + (status ? std::to_string(status) : std::string("-")) +
                       " " + outcome;
    if (callIndex) text += " rule#" + std::to_string(*callIndex);
    if (hasAnswer) text += " answer=" + shortened(answer, 100);
    const std::string reason = textOf(raw, "reason");
    if (!reason.empty()) text += " reason=\"" + reason + "\"";
    if (isUploadCall(call)) {
        std::uint64_t size = 0;
        const std::string sha = uploadSha(*this, size);
        if (!sha.empty()) text += " size=" + std::to_string(size) + " sha256=" + sha.substr(0, 12) + "...";
    }
    return text;
}

// A file that cannot be opened reads as empty text and gives no records, not an error.
std::vector<JournalRecord> readJournal(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream whole;
    whole << file.rdbuf();
    const std::string text = whole.str();
    std::vector<JournalRecord> records;
    // A record counts once its newline is there, so a last line still being written is left out.
    // Empty lines and lines that are not JSON objects are skipped as well.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        if (end == start) continue;
        JournalRecord record;
        record.line = text.substr(start, end - start);
        record.raw = parseObject(record.line);
        if (!record.raw) continue;
        record.seq = record.raw->has("seq") ? record.raw->getValue<long long>("seq") : 0;
        record.time = textOf(record.raw, "time");
        record.call = textOf(record.raw, "call");
        record.outcome = textOf(record.raw, "outcome");
        record.target = textOf(record.raw, "target");
        // Kept apart from the text because an empty answer and no answer both read as "".
        record.hasAnswer = record.raw->has("answer");
        record.answer = textOf(record.raw, "answer");
        record.status = record.raw->has("status") ? record.raw->getValue<int>("status") : 0;
        const Object::Ptr checks = objectOf(record.raw, "checks");
        if (checks && checks->has("callIndex")) record.callIndex = checks->getValue<std::size_t>("callIndex");
        records.push_back(record);
    }
    return records;
}

// The result has one list per run, at the run's own index, and the list is empty if nothing was
// assigned. Records no run can claim go to stray.
std::vector<std::vector<JournalRecord>> recordsPerRun(const std::vector<JournalRecord>& journal,
                                                      const std::vector<RunOutcome>& runs,
                                                      std::vector<JournalRecord>& stray,
                                                      std::vector<std::string>& late) {
    // Each run has tokens, a user name and a job id of its own, so most records name their run.
    std::map<std::string, std::size_t> byToken, byName, byFile;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const RunPlan& plan = runs[i].plan;
        byToken[sha256OfText(plan.userToken)] = i;
        byToken[sha256OfText(plan.serviceToken)] = i;
        byToken[sha256OfText(plan.accessToken)] = i;
        byName[plan.userName] = i;
        byFile[plan.jobFileName()] = i;
    }
    // Picks the last run that started at or before the given time, so runs must be in order of
    // start. With starts at 10:00, 10:05 and 10:10, a record of 10:07 goes to the second; one of
    // 09:59 finds none. Times are compared as text and need one fixed-width format.
    const auto byTime = [&](const std::string& time) -> std::optional<std::size_t> {
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < runs.size(); ++i)
            if (runs[i].startTime <= time) found = i;
        return found;
    };
    std::vector<std::vector<JournalRecord>> perRun(runs.size());
    for (const JournalRecord& record : journal) {
        std::optional<std::size_t> owner;
        const Object::Ptr checks = objectOf(record.raw, "checks");
        const Object::Ptr body = objectOf(record.raw, "body");
        // The first match wins and later calls leave it alone, so the order of the look() calls
        // below is their order of precedence.
        const auto look = [&](std::map<std::string, std::size_t>& map, const std::string& key) {
            const auto found = map.find(key);
            if (!owner && found != map.end()) owner = found->second;
        };
        if (record.call == "accountToken") look(byName, textOf(body, "username"));
        // Without a tokenSha256 the key is empty, which matches nothing, as the map's keys are all
        // full hashes.
        look(byToken, textOf(checks, "tokenSha256"));
        if (record.call == "bucket") {
            look(byFile, textOf(objectOf(body, "fields"), "name"));
            look(byFile, textOf(objectOf(body, "file"), "name"));
        }
        const std::optional<std::size_t> window = byTime(record.time);
        // Time is the last resort: what a record says about its run outweighs when it arrived.
        if (!owner) owner = window;
        if (!owner) {
            stray.push_back(record);
            continue;
        }
        const RunOutcome& run = runs[*owner];
        // A record outside its run's time span, before or after, is reported in late but still
        // given to that run, so the walk sees the complete sequence.
        if (record.time < run.startTime || record.time > run.endTime)
            late.push_back("run " + std::to_string(run.plan.index) + ": " + record.summary());
        perRun[*owner].push_back(record);
    }
    // Stable, so that records with the same time keep their journal order; a swapped pair would
    // look like a missing request to walkJournal.
    for (auto& records : perRun)
        std::stable_sort(records.begin(), records.end(),
                         [](const JournalRecord& a, const JournalRecord& b) { return a.time < b.time; });
    return perRun;
}

void judgeRun(RunOutcome& run, const std::vector<JournalRecord>& records, const SoakSetup& setup) {
    std::vector<std::string>& problems = run.problems;
    const RunPlan& plan = run.plan;
    if (run.aborted) return;
    // A run killed for taking too long has no end of its own to judge, so the one problem is
    // enough.
    if (run.hung) {
        problems.push_back("did not end within " + std::to_string(setup.limitSeconds) +
                           " s; killed with SIGKILL");
        return;
    }

    // The log: at most one "exit code: N" line, and N is the process's exit code.
    const std::vector<int> logged = exitCodeLines(run.log);
    // A second signal may come after the run said how it ends: then it says so again, with the same code.
    if (logged.size() > static_cast<std::size_t>(run.signalsSent > 1 ? 2 : 1)) {
        std::string list;
        for (int code : logged) list += " " + std::to_string(code);
        problems.push_back("the log has " + std::to_string(logged.size()) + " \"exit code\" lines:" + list);
    }
    // A process ended by a signal has no exit code to compare with the log, so this check and the
    // log file count apply to ordinary exits.
    if (run.termSignal == 0) {
        for (int code : logged)
            if (code != run.exitCode)
                problems.push_back("the log says \"exit code: " + std::to_string(code) +
                                   "\", the process exited " + std::to_string(run.exitCode));
        if (run.logFiles != 1)
            problems.push_back("the working folder holds " + std::to_string(run.logFiles) +
                               " log files, not 1");
    }
    // SIGTERM stops the step in progress at once (client/KestrovaClient.h: "the exchange in progress
    // fails at once"), so the run ends soon after it.
    if (run.signalSent) {
        // Both times are in milliseconds from the same start: a signal at 7000 and an end at 9500
        // give 2500, too late under a limit of 2000.
        const long afterSignal = run.durationMs - run.signalSentAtMs;
        if (afterSignal > setup.stopLimitMs)
            problems.push_back("ended " + std::to_string(afterSignal) + " ms after SIGTERM (more than " +
                               std::to_string(setup.stopLimitMs) +
                               " ms): the step in progress was not stopped at once");
    }
    // 143 is 128 plus 15, the number of SIGTERM. The "interrupted again" line is accepted only if
    // more than one signal was sent.
    const bool interruptedLine =
        run.log.find("[Main] interrupted by SIGTERM, the upload was stopped. exit code: 143") !=
            std::string::npos ||
        (run.signalsSent > 1 &&
         run.log.find("[Main] interrupted again by SIGTERM, ending at once. exit code: 143") !=
             std::string::npos);

    // Every complete upload carried the package's bytes.
    for (const JournalRecord& record : records) {
        // Uploads cut off before an answer may hold part of the bytes, and those refused with 400
        // are reported further down for runs that end in the ordinary way.
        if (!isUploadCall(record.call) || record.outcome != "answered" || record.status == 400) continue;
        std::uint64_t size = 0;
        const std::string sha = uploadSha(record, size);
        if (sha != run.packageSha || size != run.packageSize)
            problems.push_back("an upload carried other bytes than the package (" + std::to_string(size) +
                               " bytes, sha256 " + sha + "): " + record.summary());
    }
    // No task submission without an upload the client saw succeed.
    bool uploaded = false;
    for (const JournalRecord& record : records) {
        // Uses the client's view, not the bare status: a 200 that came after the time-out is no
        // success and does not permit a submission.
        if (isUploadCall(record.call) && fileResult(record, plan).code == 100) uploaded = true;
        if (record.call == "submitTask" && !uploaded)
            problems.push_back("task submitted without a successful upload before it: " + record.summary());
    }

    if (run.termSignal != 0) {
        // SIGTERM's own action ends a run only before the run watches for it or after it is done.
        const Walk walk = walkJournal(plan, records);
        // Harmless only if the signal was the SIGTERM that was sent and the records are either
        // none or a complete walk. A walk with a gap means the run died between two steps.
        if (run.termSignal != SIGTERM || !run.signalSent)
            problems.push_back("ended by signal " + std::to_string(run.termSignal));
        else if (records.empty())
            run.note = "ended by SIGTERM's default action before it watched for signals (nothing sent yet)";
        else if (walk.problems.empty())
            run.note = "ended by SIGTERM's default action after its last request";
        else
            problems.push_back("ended by SIGTERM's default action in the middle of the run (no orderly end)");
        return;
    }
    // An interrupted run may stop at any step, so its journal is not held against an expected exit
    // code.
    if (run.exitCode == 143) {
        if (!run.signalSent) problems.push_back("exit code 143, but no SIGTERM was sent");
        if (!interruptedLine)
            problems.push_back("exit code 143 without the \"interrupted by SIGTERM\" log line");
        return;
    }
    if (interruptedLine)
        problems.push_back("the log has the \"interrupted by SIGTERM\" line, but the exit code is " +
                           std::to_string(run.exitCode));

    // An ordinary end: the run went all the way, so the journal tells what its exit code must be.
    for (const JournalRecord& record : records) {
        if (record.status == 400)
            problems.push_back("the simulator refused a request as not of the described form: " +
                               record.summary());
        const Object::Ptr checks = objectOf(record.raw, "checks");
        // A record without tokenValid is passed over; only an explicit false is a problem.
        if (checks && checks->has("tokenValid") && !checks->getValue<bool>("tokenValid"))
            problems.push_back("a request carried a token the simulator did not issue: " + record.summary());
    }
    const Walk walk = walkJournal(plan, records);
    for (const std::string& problem : walk.problems) problems.push_back(problem);
    // Compared only after a walk without problems, since otherwise the expected code may never
    // have been settled. The story lists each step's verdict to show how the walk got there.
    if (walk.problems.empty() && walk.expected != run.exitCode) {
        std::string story;
        for (const std::string& step : walk.steps) story += "; " + step;
        problems.push_back("exit code " + std::to_string(run.exitCode) + " where the journal leads to " +
                           std::to_string(walk.expected) + story);
    }
    // 100 exactly when a task was accepted after an upload of the package's bytes was answered 200.
    bool accepted = false, goodUpload = false;
    // A second test that does not depend on the order of requests or on the walk: it just asks
    // whether both events are in the journal.
    for (const JournalRecord& record : records) {
        if (record.call == "submitTask" && submitResult(record).code == 100) accepted = true;
        std::uint64_t size = 0;
        if (isUploadCall(record.call) && record.outcome == "answered" && record.status == 200 &&
            fileResult(record, plan).code == 100 && uploadSha(record, size) == run.packageSha)
            goodUpload = true;
    }
    // Works in both directions: exit code 100 with either event missing is a problem, and so is
    // any other code when both are present.
    if ((run.exitCode == 100) != (accepted && goodUpload))
        problems.push_back(std::string("exit code ") + std::to_string(run.exitCode) +
                           ", but the journal holds " + (accepted ? "an" : "no") +
                           " accepted task submission and " + (goodUpload ? "an" : "no") +
                           " upload of the package answered 200");
}

}  // namespace soak
