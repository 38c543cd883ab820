#ifndef VANTOREL_TESTS_SUPPORT_BACKGROUNDPROCESS_H
#define VANTOREL_TESTS_SUPPORT_BACKGROUNDPROCESS_H

// A program a test runs in the background (a server), Linux only:
//
//   BackgroundProcess server;
//   server.start({"/path/to/program", "--port", "0"}, folder + "/output.txt");  // throws when it cannot
//   ... server.running() ...                       // false once it has ended (it is reaped then)
//   server.stop();                                 // SIGTERM, SIGKILL after a bounded wait; also by the
//   destructor
//
// It owns one child at a time and ends only that child, by its pid. Standard input is /dev/null;
// standard output and error go to the file named at the start (appended to). A program named without
// a "/" is looked up in PATH.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class BackgroundProcess {
  public:
    BackgroundProcess() = default;
    ~BackgroundProcess() { stop(); }
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    void start(std::vector<std::string> arguments, const std::string& outputFile) {
        stop();
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(&argument[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int failed = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            pid_ = -1;
            throw std::runtime_error("cannot start " + arguments[0]);
        }
    }

    // False once the child has ended (or none was started).
    bool running() {
        if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
        return pid_ > 0;
    }

    pid_t pid() const { return pid_; }

    // Ends the child: SIGTERM, and SIGKILL when it has not ended within `grace` (`beforeKill` is
    // called first, for children of its own that the kill would leave behind).
    void stop(std::chrono::seconds grace = std::chrono::seconds(10),
              const std::function<void()>& beforeKill = {}) {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + grace;
        while (::waitpid(pid_, nullptr, WNOHANG) != pid_) {
            if (std::chrono::steady_clock::now() > deadline) {
                if (beforeKill) beforeKill();
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
    }

    // A new folder under TMPDIR (else /tmp) named `prefix` and a unique suffix.
    static std::string temporaryFolder(const std::string& prefix) {
        const char* temp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/" + prefix + "XXXXXX";
        if (::mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("cannot make a folder for " + prefix);
        return pattern;
    }

    static std::string readFile(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

  private:
    pid_t pid_ = -1;
};

#endif  // VANTOREL_TESTS_SUPPORT_BACKGROUNDPROCESS_H
