#ifndef VANTOREL_TESTS_SUPPORT_TINYPROXYPROCESS_H
#define VANTOREL_TESTS_SUPPORT_TINYPROXYPROCESS_H

// Test fixture that runs a real HTTP proxy (Debian's tinyproxy) on loopback, Linux only:
//
//   TinyproxyProcess proxy;                         // no authentication
//   TinyproxyProcess proxy({"alice", "s3cret"});    // Basic authentication required
//   ... connect through 127.0.0.1:proxy.port() (CONNECT to any port is allowed) ...
//   EXPECT_NE(proxy.log().find("CONNECT 127.0.0.1:"), std::string::npos);
//
// The fixture owns one temporary folder (configuration, log, PID file, tinyproxy's own output) and
// one child: tinyproxy in the foreground under coreutils' `timeout`, so it stops by itself after
// Options::lifetimeSeconds even when the test process dies. The constructor returns once the port
// accepts connections (bounded wait) and throws std::runtime_error with tinyproxy's output when it
// does not start. The destructor stops the child by its pid (SIGTERM, SIGKILL after a bounded
// wait) and removes the folder.
//
// As root, tinyproxy switches to nobody/nogroup (when they exist), so the folder is made readable
// and the log file is handed to that user before the start; otherwise it runs as the current user.

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "BackgroundProcess.h"

class TinyproxyProcess {
  public:
    struct Options {
        std::string user;      ///< with a password: Basic authentication required for every request
        std::string password;  ///< tinyproxy's configuration takes no blanks in either
        int lifetimeSeconds = 300;
    };

    TinyproxyProcess() : TinyproxyProcess(Options()) {}

    explicit TinyproxyProcess(const Options& options) {
        folder_ = makeFolder();
        try {
            // A free port can be taken by another program before tinyproxy binds it: a few tries.
            for (int attempt = 0; attempt < 5 && !process_.running(); ++attempt) {
                port_ = freeLoopbackPort();
                writeConfiguration(options);
                start(options.lifetimeSeconds);
                if (!waitUntilListening()) stop();
            }
            if (!process_.running())
                throw std::runtime_error("tinyproxy did not start:\n" + output() + log());
        } catch (...) {
            stop();
            removeFolder();
            throw;
        }
    }

    ~TinyproxyProcess() {
        stop();
        removeFolder();
    }

    TinyproxyProcess(const TinyproxyProcess&) = delete;
    TinyproxyProcess& operator=(const TinyproxyProcess&) = delete;

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1"; }
    /// The pid of the `timeout` process that runs tinyproxy.
    pid_t pid() const { return process_.pid(); }
    const std::string& folder() const { return folder_; }

    /// tinyproxy's log so far: a "CONNECT" line for each connection and each request line it read.
    std::string log() const { return readFile(folder_ + "/tinyproxy.log"); }
    // Whether the log holds `text`, waiting up to `within` for it: tinyproxy writes its lines after
    // it has served the request.
    bool logContains(const std::string& text,
                     std::chrono::milliseconds within = std::chrono::seconds(5)) const {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (log().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    /// What tinyproxy (and `timeout`) wrote to standard output and error.
    std::string output() const { return readFile(folder_ + "/output.txt"); }

  private:
    static std::string makeFolder() { return BackgroundProcess::temporaryFolder("vantorel-tinyproxy-"); }

    static std::string readFile(const std::string& path) { return BackgroundProcess::readFile(path); }

    static int freeLoopbackPort() {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        if (probe < 0) throw std::runtime_error("cannot make a socket");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        const bool bound = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0;
        ::close(probe);
        if (!bound) throw std::runtime_error("no free loopback port");
        return ntohs(address.sin_port);
    }

    static bool acceptsConnections(int port) {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        if (probe < 0) return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(probe);
        return connected;
    }

    // As root: the user and group tinyproxy switches to, made able to write its log.
    std::string unprivilegedLines() const {
        if (::geteuid() != 0) return {};
        const passwd* user = ::getpwnam("nobody");
        const group* group = ::getgrnam("nogroup");
        if (user == nullptr || group == nullptr) return {};  // tinyproxy then stays root, with a warning
        // tinyproxy opens its log after the switch: the folder must be reachable, the file its own.
        const std::string logFile = folder_ + "/tinyproxy.log";
        ::chmod(folder_.c_str(), 0755);
        const int file = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file < 0 || ::fchown(file, user->pw_uid, group->gr_gid) != 0) {
            if (file >= 0) ::close(file);
            throw std::runtime_error("cannot prepare tinyproxy's log for the user nobody");
        }
        ::close(file);
        return "User nobody\nGroup nogroup\n";
    }

    void writeConfiguration(const Options& options) const {
        std::ofstream conf(folder_ + "/tinyproxy.conf", std::ios::binary | std::ios::trunc);
        conf << "Port " << port_ << "\n"
             << "Listen 127.0.0.1\n"
             << "Timeout 30\n"
             << "MaxClients 20\n"
             << "LogFile \"" << folder_ << "/tinyproxy.log\"\n"
             << "LogLevel Connect\n"
             << "PidFile \"" << folder_ << "/tinyproxy.pid\"\n"
             << unprivilegedLines();
        // No ConnectPort line: CONNECT to every port.
        if (!options.user.empty()) conf << "BasicAuth " << options.user << " " << options.password << "\n";
        if (!conf.flush()) throw std::runtime_error("cannot write tinyproxy's configuration");
    }

    void start(int lifetimeSeconds) {
        std::error_code ignored;
        std::filesystem::remove(folder_ + "/tinyproxy.pid", ignored);  // none of an earlier try
        process_.start({"timeout", "--kill-after=5", std::to_string(lifetimeSeconds), "tinyproxy", "-d", "-c",
                        folder_ + "/tinyproxy.conf"},
                       folder_ + "/output.txt");
    }

    // False when tinyproxy ended (its port taken, say) or did not listen within 20 seconds.
    bool waitUntilListening() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!process_.running()) return false;
            if (acceptsConnections(port_)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // `timeout` hands SIGTERM on to tinyproxy and ends with it.
    void stop() {
        process_.stop(std::chrono::seconds(10), [this] { killTinyproxy(); });
    }

    // Once `timeout` is killed nothing would end tinyproxy: it is killed by the pid it wrote.
    void killTinyproxy() const {
        std::istringstream text(readFile(folder_ + "/tinyproxy.pid"));
        long pid = 0;
        if (text >> pid && pid > 1) ::kill(static_cast<pid_t>(pid), SIGKILL);
    }

    void removeFolder() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    std::string folder_;
    int port_ = 0;
    BackgroundProcess process_;
};

#endif  // VANTOREL_TESTS_SUPPORT_TINYPROXYPROCESS_H
