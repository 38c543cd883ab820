/*
 * Carries out one soak run from start to finish and records what came of it. performRun() gives
 * the run a folder with its own copy of the package, posts the scenario to the simulator, starts
 * the program and polls it until it ends or is killed, sending SIGTERM at the planned moment. Then
 * inspectFolders() compares hashes and lists what remains on disk. The RunOutcome is filled along
 * the way, and its initial values stay wherever a step did not apply. Failures to set up or start
 * a run are thrown, while a bad ending of the program is only recorded.
 */
#include "SoakRun.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/DigestEngine.h>
#include <Poco/DigestStream.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/SHA2Engine.h>
#include <Poco/StreamCopier.h>
#include <Poco/Timestamp.h>
#include <Poco/Zip/Compress.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/SampleTask.h"

extern char** environ;

namespace soak {

namespace fs = std::filesystem;

namespace {

// Used for differences only: the steady clock is not moved by changes to the system time, but its
// zero point means nothing as a date.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    if (!file) throw std::runtime_error("cannot write " + path);
}

// The same seed and count give the same bytes. Each generator value supplies eight bytes, lowest
// first, and the inner loop stops early at the end: a count of 10 uses one whole value and two
// bytes of the next.
std::string randomBytes(std::uint64_t seed, std::size_t count) {
    Random random(seed);
    std::string bytes;
    bytes.reserve(count + 8);
    while (bytes.size() < count) {
        std::uint64_t value = random.next();
        for (int i = 0; i < 8 && bytes.size() < count; ++i, value >>= 8)
            bytes += static_cast<char>(value & 0xFF);
    }
    return bytes;
}

// A folder that is missing or unreadable gives an empty set instead of an exception, so a run that
// never made its working folder can still be inspected. The set also puts the names in sorted
// order.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.insert(it->path().filename().string());
    return names;
}

// Environment of a run: the soak's own, with the run's variables replacing any of the same name.
std::vector<std::string> runEnvironment(const std::map<std::string, std::string>& overrides) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // Names are compared up to the first '='. The inherited entry is dropped here, before the
        // override is appended below, so that the child does not see two values for one name.
        if (overrides.count(text.substr(0, text.find('='))) == 0) result.push_back(text);
    }
    for (const auto& [name, value] : overrides) result.push_back(name + "=" + value);
    return result;
}

// The pointers lead into the caller's strings, so these must stay alive and unchanged while the
// result is in use. The closing null is how posix_spawn finds the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(&text[0]);
    pointers.push_back(nullptr);
    return pointers;
}

// What the run left in its package folder and working folder, and whether the package (and the
// file that held the copy's name) are unchanged.
void inspectFolders(RunOutcome& outcome, const std::string& takenSha) {
    const RunPlan& plan = outcome.plan;
    const std::string packages = outcome.folder + "/pkg";
    const std::string package = packages + "/scene.zip";
    const std::string taken = packages + "/" + plan.jobFileName();
    // An empty hash means that the file could not be opened, which is reported below as gone.
    const std::string packageSha = sha256OfFile(package);
    if (packageSha != outcome.packageSha)
        outcome.changed.push_back("package " + package +
                                  (packageSha.empty() ? " is gone" : " has other bytes"));
    if (plan.nameTaken) {
        const std::string sha = sha256OfFile(taken);
        if (sha != takenSha)
            outcome.changed.push_back("the file that held " + plan.jobFileName() +
                                      (sha.empty() ? " is gone" : " has other bytes"));
    }
    for (const std::string& name : namesIn(packages)) {
        // The package and a file planted under the copy's name were compared above. Without the
        // planted file, that same name is a copy the run left behind.
        if (name == "scene.zip" || (plan.nameTaken && name == plan.jobFileName())) continue;
        outcome.leftovers.push_back(name == plan.jobFileName() ? "the copy " + packages + "/" + name
                                                               : "new file " + packages + "/" + name);
    }
    const std::string temporary = outcome.folder + "/tmp";
    for (const std::string& name : namesIn(temporary))
        if (name != "CloudRender") outcome.leftovers.push_back("new file " + temporary + "/" + name);
    const std::string working = temporary + "/CloudRender";
    for (const std::string& name : namesIn(working)) {
        if (name == "log") continue;
        // rfind with position 0 is a test for the prefix.
        outcome.leftovers.push_back((name.rfind("upload-", 0) == 0 ? "copy folder " : "new file ") + working +
                                    "/" + name);
    }
    const std::string logFolder = working + "/log";
    for (const std::string& name : namesIn(logFolder)) {
        // Every entry counts as a log file, but only the text of those with the prefix below is
        // joined, in name order.
        ++outcome.logFiles;
        if (name.rfind("kestrova_", 0) == 0) outcome.log += readFile(logFolder + "/" + name);
    }
}

}  // namespace

std::string RunOutcome::codeText() const {
    // These two come first because such a run keeps exitCode at -1 and termSignal at 0, and would
    // otherwise be shown as "-1".
    if (aborted) return "aborted";
    if (hung) return "hung (killed)";
    if (termSignal != 0) return "signal " + std::to_string(termSignal);
    return std::to_string(exitCode);
}

std::string sha256OfFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    Poco::SHA2Engine engine(Poco::SHA2Engine::SHA_256);
    Poco::DigestOutputStream digest(engine);
    Poco::StreamCopier::copyStream(file, digest);
    // Closing pushes the bytes still buffered in the stream into the engine; a digest taken before
    // that could miss the end of the file.
    digest.close();
    return Poco::DigestEngine::digestToHex(engine.digest());
}

std::string journalTimeNow() {
    return Poco::DateTimeFormatter::format(Poco::Timestamp(), Poco::DateTimeFormat::ISO8601_FRAC_FORMAT);
}

void writeSamplePackage(const std::string& path, std::size_t sceneBytes) {
    const std::string task = twoCameraTask();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    Poco::Zip::Compress zip(out, true);
    // The fixed entry time and the fixed seed below keep the contents the same from one soak to
    // the next.
    const Poco::DateTime when(2024, 1, 1);
    std::istringstream taskStream(task);
    zip.addFile(taskStream, when, Poco::Path("CRTask"), Poco::Zip::ZipCommon::CM_DEFLATE);
    std::istringstream sceneStream(randomBytes(0x5CE4E, sceneBytes));
    // Random bytes do not shrink, so they are stored as they are, and the package grows in step
    // with sceneBytes.
    zip.addFile(sceneStream, when, Poco::Path("scene.bin"), Poco::Zip::ZipCommon::CM_STORE);
    zip.close();
    // Closed before the check, so that a failure while flushing the last bytes is noticed too.
    out.close();
    if (!out) throw std::runtime_error("cannot write the package " + path);
}

void postScenario(const SoakSetup& setup, const std::string& json) {
    Poco::Net::Context::Params params;
    params.caLocation = setup.caFile;
    params.verificationMode = Poco::Net::Context::VERIFY_STRICT;
    // Without the system's CAs, the simulator's certificate must chain to setup.caFile.
    params.loadDefaultCAs = false;
    Poco::Net::Context::Ptr context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params);
    Poco::Net::HTTPSClientSession session(setup.host, static_cast<Poco::UInt16>(setup.port), context);
    session.setTimeout(Poco::Timespan(30, 0));
    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_POST, "/_sim/scenario",
                                   Poco::Net::HTTPMessage::HTTP_1_1);
    request.setContentType("application/json");
    request.setContentLength(static_cast<std::streamsize>(json.size()));
    session.sendRequest(request) << json;
    Poco::Net::HTTPResponse response;
    std::string answer;
    // The answer is read before the status is checked, so that a refusal can be quoted in the
    // exception.
    Poco::StreamCopier::copyToString(session.receiveResponse(response), answer);
    if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK)
        throw std::runtime_error("the simulator refused the scenario " + json + ": " + answer);
}

RunOutcome performRun(const SoakSetup& setup, const RunPlan& plan, const std::atomic<bool>& stop) {
    RunOutcome outcome;
    outcome.plan = plan;
    char number[16];
    std::snprintf(number, sizeof number, "%03d", plan.index);
    outcome.folder = setup.workFolder + "/runs/" + number;
    fs::create_directories(outcome.folder + "/pkg");
    fs::create_directories(outcome.folder + "/tmp");
    const std::string package = outcome.folder + "/pkg/scene.zip";
    // A run works on its own copy, so damage done by one run cannot reach the next.
    fs::copy_file(plan.largePackage ? setup.largePackage : setup.package, package,
                  fs::copy_options::overwrite_existing);
    outcome.packageSha = plan.largePackage ? setup.largePackageSha : setup.packageSha;
    outcome.packageSize = plan.largePackage ? setup.largePackageSize : setup.packageSize;
    std::string takenSha;
    if (plan.nameTaken) {
        const std::string taken = outcome.folder + "/pkg/" + plan.jobFileName();
        writeFile(taken, randomBytes(plan.seed ^ 0x7A4E, 4096));
        // Hashed before the program starts, as the reference for inspectFolders().
        takenSha = sha256OfFile(taken);
    }

    // This must come before the start, or the program's first calls would meet the previous run's
    // scenario.
    postScenario(setup, plan.scenarioJson());

    std::vector<std::string> arguments{
        setup.program,
        "-f",
        package,
        "-m",
        plan.mode,
        "-n",
        std::to_string(plan.attempts),
        "-config",
        "username=" + plan.userName + ";password=c29hayBwYXNz;projectname=" + plan.projectName};
    for (std::size_t i = 0; i < arguments.size(); ++i)
        outcome.arguments += (i ? " '" : "'") + arguments[i] + "'";
    std::vector<std::string> environment = runEnvironment({{"TMPDIR", outcome.folder + "/tmp"},
                                                           {"SSL_CERT_FILE", setup.caFile},
                                                           {"XDG_CONFIG_HOME", outcome.folder + "/config"},
                                                           {"LANG", "C.UTF-8"}});
    // Both lists point into arguments and environment, which must not change from here until the
    // spawn.
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(environment);
    const std::string outFile = outcome.folder + "/stdout", errFile = outcome.folder + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);

    outcome.startTime = journalTimeNow();
    const double start = steadySeconds();
    pid_t pid = -1;
    // posix_spawn returns the error number itself, hence strerror(failed) and not errno.
    const int failed =
        ::posix_spawn(&pid, setup.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + setup.program + ": " + std::strerror(failed));

    int status = 0;
    const std::string marker = plan.signalMarker();
    // Zero counts as seen at the start, so signalAtMs then runs from there; -1 means still
    // waiting. With a marker seen at 210 ms and signalAtMs 40, SIGTERM goes out on the first pass
    // at or after 250 ms.
    double markerSeenMs = marker.empty() ? 0 : -1;  // when the signal's moment was seen in the log
    while (true) {
        // WNOHANG returns 0 at once while the child runs, which leaves the loop free to watch the
        // log and the clock.
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) break;
        const double elapsedMs = (steadySeconds() - start) * 1000.0;
        if (plan.sigterm && markerSeenMs < 0 && readFile(errFile).find(marker) != std::string::npos)
            markerSeenMs = elapsedMs;
        // Only this loop reaps the child, so the pid still names it here (a zombie at worst).
        if (plan.sigterm && !outcome.signalSent && markerSeenMs >= 0 &&
            elapsedMs >= markerSeenMs + plan.signalAtMs) {
            ::kill(pid, SIGTERM);
            outcome.signalSent = true;
            outcome.signalsSent = 1;
            outcome.signalSentAtMs = static_cast<int>(elapsedMs);
        }
        if (plan.secondSignal && outcome.signalsSent == 1 &&
            elapsedMs >= outcome.signalSentAtMs + plan.secondSignalAfterMs) {
            ::kill(pid, SIGTERM);
            // Raising the count to 2 keeps this branch from firing again.
            outcome.signalsSent = 2;
        }
        if (elapsedMs > setup.limitSeconds * 1000.0 || stop.load()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            (stop.load() ? outcome.aborted : outcome.hung) = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(plan.largePackage ? 1 : 2));
    }
    // Taken before the folders are inspected, so that hashing the package does not count towards
    // the duration.
    outcome.endSteady = steadySeconds();
    outcome.endTime = journalTimeNow();
    outcome.durationMs = static_cast<long>((outcome.endSteady - start) * 1000.0);
    // After a kill, the status would only tell of the SIGKILL sent above, so the exit fields keep
    // their defaults.
    if (!outcome.hung && !outcome.aborted) {
        if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) outcome.termSignal = WTERMSIG(status);
    }
    // The child has been reaped by now, so it can no longer change what is inspected.
    inspectFolders(outcome, takenSha);
    return outcome;
}

}  // namespace soak
