#ifndef VANTOREL_PLATFORM_HOSTADDRESSES_H
#define VANTOREL_PLATFORM_HOSTADDRESSES_H

// The addresses a host name resolves to, for connecting to it over TCP.

#include <cstdint>
#include <string>
#include <vector>

namespace vantorel::platform {

// One address to connect to.
struct HostAddress {
    enum class Family { IPv4, IPv6 };
    Family family = Family::IPv4;
    // The address in numbers, as the system writes it: "192.0.2.7", "2001:db8::7", or with the
    // interface of a link-local IPv6 address after a "%" ("fe80::1%eth0"; a number on Windows).
    std::string numeric;
    std::uint16_t port = 0;

    bool operator==(const HostAddress& other) const {
        return family == other.family && numeric == other.numeric && port == other.port;
    }
    bool operator!=(const HostAddress& other) const { return !(*this == other); }
};

struct HostAddresses {
    // IPv6 and IPv4 alike, in the order the system prefers them (its address sorting, the hosts
    // file's order), each once, all with `port`. An IP address written as text gives itself.
    std::vector<HostAddress> addresses;
    // Empty when there is an address; otherwise why there is none, in the user's terms ("the host
    // name was not found").
    std::string failure;
};

// Asks the system's resolver (hosts file, DNS). Blocks for as long as the system's lookup takes.
// On Windows startNetworking (NetworkStartup.h) must have been called first.
HostAddresses lookUpHost(const std::string& host, std::uint16_t port);

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_HOSTADDRESSES_H
