#ifndef VANTOREL_PLATFORM_HOSTADDRESSES_H
#define VANTOREL_PLATFORM_HOSTADDRESSES_H

// The addresses a host name resolves to, for connecting to it over TCP.

#include <Poco/Net/SocketAddress.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vantorel::platform {

struct HostAddresses {
    // IPv6 and IPv4 alike, in the order the system prefers them (its address sorting, the hosts
    // file's order), each once, all with `port`. An IP address written as text gives itself.
    std::vector<Poco::Net::SocketAddress> addresses;
    // Empty when there is an address; otherwise why there is none, in the user's terms ("the host
    // name was not found").
    std::string failure;
};

// Asks the system's resolver (hosts file, DNS). Blocks for as long as the system's lookup takes.
HostAddresses lookUpHost(const std::string& host, std::uint16_t port);

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_HOSTADDRESSES_H
