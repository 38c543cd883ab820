/*
 * The constructor of ProgramLaunch builds the argument and environment arrays, redirects the
 * output streams and spawns the child, so the program is already running once the object exists.
 * The caller may send signals, then calls wait, which polls until the child ends or the limit
 * passes and returns a ProgramRun with the exit code and the captured text. The shared state is
 * pid_: above zero it names a child still to be reaped, while -1 makes sendSignal and the
 * destructor do nothing.
 */
#ifndef VANTOREL_TESTS_E2E_PROGRAMRUN_H
#define VANTOREL_TESTS_E2E_PROGRAMRUN_H

// Runs a program as a child process for the end-to-end tests: its own argument list and extra
// environment, standard output and error captured in files, a bounded wait (the child is killed by
// its pid when it overruns).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include "tests/support/BackgroundProcess.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

struct ProgramRun {
    // Stays -1 when the child ended by a signal or was killed at the limit, so -1 is no status the
    // program itself returned.
    int exitCode = -1;
    std::string standardOutput;
    std::string standardError;
};

class ProgramLaunch {
  public:
    // Starts `program` with `arguments`; `environment` entries replace or add variables.
    // With `errorTerminal` (the path of a terminal device) standard error goes there instead of a file,
    // and so does standard output with `outputToTerminal`.
    ProgramLaunch(const std::string& program, const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& environment, const std::string& outputPrefix,
                  const std::string& errorTerminal = "", bool outputToTerminal = false)
        : outFile_(outputPrefix + ".out"), errFile_(outputPrefix + ".err") {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> envp = mergedEnvironment(environment);
        // The pointers refer into the strings of argv and envp, so both vectors must stay alive
        // and unchanged until posix_spawn returns.
        std::vector<char*> argvPointers = pointersTo(argv);
        std::vector<char*> envpPointers = pointersTo(envp);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (outputToTerminal && !errorTerminal.empty())
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, errorTerminal.c_str(),
                                             O_RDWR | O_NOCTTY, 0);
        else
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile_.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errorTerminal.empty())
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile_.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        else
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorTerminal.c_str(),
                                             O_RDWR | O_NOCTTY, 0);
        // posix_spawn returns the error number instead of setting errno, and it doesn't search
        // PATH, so `program` must be a usable path.
        const int failed = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argvPointers.data(),
                                         envpPointers.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            pid_ = -1;
            throw std::runtime_error("cannot start " + program + ": " + std::strerror(failed));
        }
    }

    ~ProgramLaunch() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // Sends `signalNumber` to the child while it runs.
    void sendSignal(int signalNumber) const {
        // The check matters after wait: kill with a pid of -1 would signal every process the user
        // may signal.
        if (pid_ > 0) ::kill(pid_, signalNumber);
    }

    // A copy would hold the same pid, and both destructors would kill and reap it.
    ProgramLaunch(const ProgramLaunch&) = delete;
    ProgramLaunch& operator=(const ProgramLaunch&) = delete;

    // Waits at most `limit` for the child; an overrunning child is killed and reported as -1.
    ProgramRun wait(std::chrono::seconds limit = std::chrono::seconds(180)) {
        ProgramRun run;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (pid_ > 0) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // Once reaped, the pid may be given to another process, so it is forgotten at
                // once.
                pid_ = -1;
                run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            // Tested after waitpid, so a child that has already ended is reported with its own
            // status even when the limit has passed.
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        run.standardOutput = readFile(outFile_);
        run.standardError = readFile(errFile_);
        return run;
    }

    static std::string readFile(const std::string& path) { return BackgroundProcess::readFile(path); }

  private:
    // Inherited entries whose name is overridden are left out before the overrides are appended,
    // so no name appears twice through an override: with TMPDIR=/tmp inherited and TMPDIR=/x
    // given, only TMPDIR=/x is passed on.
    static std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& overrides) {
        std::vector<std::string> result;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            if (overrides.count(name) == 0) {
                result.push_back(text);
            }
        }
        for (const auto& item : overrides) {
            result.push_back(item.first + "=" + item.second);
        }
        return result;
    }

    // Takes a non-const reference because posix_spawn wants char* elements; the closing null
    // pointer marks the end of the array.
    static std::vector<char*> pointersTo(std::vector<std::string>& texts) {
        std::vector<char*> pointers;
        for (std::string& text : texts) {
            pointers.push_back(&text[0]);
        }
        pointers.push_back(nullptr);
        return pointers;
    }

    std::string outFile_;
    std::string errFile_;
    pid_t pid_ = -1;
};

#endif  // VANTOREL_TESTS_E2E_PROGRAMRUN_H
