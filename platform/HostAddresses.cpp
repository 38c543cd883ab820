#include "platform/HostAddresses.h"

#include "platform/ResolverError.h"

// The system's socket and resolver declarations, the same functions under both systems' headers.
#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <algorithm>

namespace vantorel::platform {

namespace {

std::string failureText(int error) {
    switch (error) {
        case EAI_NONAME:
#ifdef EAI_NODATA
        case EAI_NODATA:
#endif
            return "the host name was not found";
        case EAI_AGAIN:
            return "the host name could not be resolved now (the name server did not answer)";
        default:
            return std::string("the host name could not be resolved (") + resolverErrorText(error) + ")";
    }
}

// The address of `entry` in numbers; empty when the system cannot write it.
std::string numericText(const addrinfo& entry) {
    char text[NI_MAXHOST] = {};
    if (::getnameinfo(entry.ai_addr, static_cast<socklen_t>(entry.ai_addrlen), text, sizeof text, nullptr, 0,
                      NI_NUMERICHOST) != 0)
        return {};
    return text;
}

}  // namespace

HostAddresses lookUpHost(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // No AI_ADDRCONFIG: on Linux it drops IPv6 answers on hosts whose only IPv6 address is the
    // loopback one; an address that cannot be reached from here fails at once and the next one is tried.
    addrinfo* found = nullptr;
    HostAddresses result;
    const int error = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (error != 0) {
        result.failure = failureText(error);
        return result;
    }
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
        HostAddress address;
        address.family = entry->ai_family == AF_INET6 ? HostAddress::Family::IPv6 : HostAddress::Family::IPv4;
        address.numeric = numericText(*entry);
        address.port = port;
        if (address.numeric.empty()) continue;
        if (std::find(result.addresses.begin(), result.addresses.end(), address) == result.addresses.end())
            result.addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    if (result.addresses.empty()) result.failure = "the host name has no address";
    return result;
}

}  // namespace vantorel::platform
