#ifndef VANTOREL_TESTS_SUPPORT_CHILDPROCESS_H
#define VANTOREL_TESTS_SUPPORT_CHILDPROCESS_H

// Runs a program as a child process, on Linux and on Windows (under wine), for tests:
//
//   childprocess::Options options;
//   options.program = "/path/to/program";          // a file, not looked up in PATH
//   options.arguments = {"dump", "-"};
//   options.standardInput = bytes;                 // fed through a pipe (never seekable)
//   options.standardOutputFile = folder + "/out";  // empty: the test's own standard output
//   const int code = childprocess::run(options);   // the exit code; -1 when it did not end normally
//
//   childprocess::Child child(options);            // started; its input written
//   ...                                            // (several may run at once)
//   const int code = child.wait();
//
// Every wait is bounded: a child that overruns `limit` is ended by its own id or handle and
// reported as -1. Arguments reach the child unchanged (quoted for the Windows command line).

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#endif

namespace childprocess {

struct Options {
    std::string program;
    std::vector<std::string> arguments;
    std::string standardInput;       // written to the child's standard input, which then ends
    std::string standardOutputFile;  // created anew; empty: inherited
    std::string standardErrorFile;   // created anew; empty: inherited
    std::vector<std::pair<std::string, std::string>> environment;  // added to (or replacing) the test's
    // Linux only: the largest file the child may write (writes beyond fail with EFBIG, as on a full
    // disk). Windows has no such limit; run() throws std::invalid_argument there.
    std::optional<std::uint64_t> fileSizeLimit;
    std::chrono::seconds limit{120};
};

#if defined(_WIN32)

namespace detail {

inline std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

// One argument as CommandLineToArgvW and the C runtime read it back: quoted when it has blanks,
// quotes or nothing; backslashes doubled only before a quote.
inline std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t character : argument) {
        if (character == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(character == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += character;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

class Handle {
  public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    HANDLE* out() { return &handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    void reset() {
        if (valid()) ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE handle_;
};

inline HANDLE inheritableFile(const std::string& path, Handle& holder) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    *holder.out() = ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!holder.valid()) throw std::runtime_error("cannot create " + path);
    return holder.get();
}

}  // namespace detail

class Child {
  public:
    explicit Child(const Options& options);
    ~Child() {
        if (process_.valid()) {
            ::TerminateProcess(process_.get(), 1);
            ::WaitForSingleObject(process_.get(), 10000);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    int wait();

  private:
    detail::Handle process_;
    std::chrono::seconds limit_;
};

inline Child::Child(const Options& options) : limit_(options.limit) {
    if (options.fileSizeLimit)
        throw std::invalid_argument("Windows has no limit on the size of a process's files");
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    detail::Handle inputRead, inputWrite, output, error;
    if (!::CreatePipe(inputRead.out(), inputWrite.out(), &inheritable, 0) ||
        !::SetHandleInformation(inputWrite.get(), HANDLE_FLAG_INHERIT, 0))
        throw std::runtime_error("cannot make a pipe");

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inputRead.get();
    startup.hStdOutput = options.standardOutputFile.empty()
                             ? ::GetStdHandle(STD_OUTPUT_HANDLE)
                             : detail::inheritableFile(options.standardOutputFile, output);
    startup.hStdError = options.standardErrorFile.empty()
                            ? ::GetStdHandle(STD_ERROR_HANDLE)
                            : detail::inheritableFile(options.standardErrorFile, error);
    // The child takes the environment as it is when it starts: set for the start, then restored.
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> previous;
    for (const auto& [name, value] : options.environment) {
        const std::wstring wideName = detail::wide(name);
        std::optional<std::wstring> old;
        if (const DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0)) {
            std::wstring buffer(size, L'\0');
            buffer.resize(::GetEnvironmentVariableW(wideName.c_str(), buffer.data(), size));
            old = buffer;
        }
        previous.emplace_back(wideName, old);
        ::SetEnvironmentVariableW(wideName.c_str(), detail::wide(value).c_str());
    }
    std::wstring commandLine = detail::quoted(detail::wide(options.program));
    for (const std::string& argument : options.arguments)
        commandLine += L" " + detail::quoted(detail::wide(argument));
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(detail::wide(options.program).c_str(), commandLine.data(), nullptr,
                                          nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    for (const auto& [name, old] : previous)
        ::SetEnvironmentVariableW(name.c_str(), old ? old->c_str() : nullptr);
    if (!started) throw std::runtime_error("cannot start " + options.program);
    *process_.out() = process.hProcess;
    ::CloseHandle(process.hThread);
    inputRead.reset();
    output.reset();
    error.reset();

    // A child that stops reading ends the writing (the pipe breaks).
    for (std::size_t written = 0; written < options.standardInput.size();) {
        DWORD step = 0;
        const std::size_t left = options.standardInput.size() - written;
        if (!::WriteFile(inputWrite.get(), options.standardInput.data() + written,
                         static_cast<DWORD>(left < (1u << 20) ? left : (1u << 20)), &step, nullptr) ||
            step == 0)
            break;
        written += step;
    }
    inputWrite.reset();
}

inline int Child::wait() {
    if (!process_.valid()) return -1;
    if (::WaitForSingleObject(process_.get(), static_cast<DWORD>(limit_.count() * 1000)) != WAIT_OBJECT_0) {
        ::TerminateProcess(process_.get(), 1);
        ::WaitForSingleObject(process_.get(), 10000);
        process_.reset();
        return -1;
    }
    DWORD code = 0;
    const bool known = ::GetExitCodeProcess(process_.get(), &code) != 0;
    process_.reset();
    return known ? static_cast<int>(code) : -1;
}

#else

class Child {
  public:
    explicit Child(const Options& options);
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    int wait();

  private:
    pid_t pid_ = -1;
    std::chrono::seconds limit_;
};

inline Child::Child(const Options& options) : limit_(options.limit) {
    int input[2];
    if (::pipe(input) != 0) throw std::runtime_error("cannot make a pipe");
    std::vector<std::string> argvTexts{options.program};
    argvTexts.insert(argvTexts.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argvTexts) argv.push_back(text.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("cannot fork");
    pid_ = child;
    if (child == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::close(input[0]);
        ::close(input[1]);
        const std::string* files[] = {&options.standardOutputFile, &options.standardErrorFile};
        const int targets[] = {STDOUT_FILENO, STDERR_FILENO};
        for (int index = 0; index < 2; ++index) {
            if (files[index]->empty()) continue;
            const int file = ::open(files[index]->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (file < 0) ::_exit(127);
            ::dup2(file, targets[index]);
            ::close(file);
        }
        for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
        if (options.fileSizeLimit) {
            const rlimit limit{static_cast<rlim_t>(*options.fileSizeLimit),
                               static_cast<rlim_t>(*options.fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead of ending the child
        }
        ::execv(options.program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(input[0]);
    // A child that stops reading ends the writing (EPIPE, the signal ignored meanwhile).
    void (*previous)(int) = ::signal(SIGPIPE, SIG_IGN);
    for (std::size_t written = 0; written < options.standardInput.size();) {
        const ssize_t step =
            ::write(input[1], options.standardInput.data() + written, options.standardInput.size() - written);
        if (step < 0 && errno == EINTR) continue;
        if (step <= 0) break;
        written += static_cast<std::size_t>(step);
    }
    ::close(input[1]);
    ::signal(SIGPIPE, previous);
}

inline int Child::wait() {
    if (pid_ <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + limit_;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

inline int run(const Options& options) { return Child(options).wait(); }

}  // namespace childprocess

#endif  // VANTOREL_TESTS_SUPPORT_CHILDPROCESS_H
