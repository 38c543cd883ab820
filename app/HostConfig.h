#ifndef VANTOREL_CLIENT_HOSTCONFIG_H
#define VANTOREL_CLIENT_HOSTCONFIG_H

// The host configuration file config.json, e.g. { "hostAddress": "https://render.example",
// "accountEnv": 0 }. Each member is read on its own, so a problem with one never drops the other.

#include <optional>
#include <string>

namespace vantorel {

struct HostConfig {
    enum class File { Read, CannotOpen, NotAnObject };
    File file = File::CannotOpen;
    std::string problem;                     // why the file is NotAnObject (the parser's words)
    std::optional<std::string> hostAddress;  // "hostAddress" when it is text, trailing "/" dropped
    std::optional<int> accountEnv;           // "accountEnv" when it is a number or text holding one
};

// Reads the file at `path`; never throws for its content.
HostConfig readHostConfigFile(const std::string& path);

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_HOSTCONFIG_H
