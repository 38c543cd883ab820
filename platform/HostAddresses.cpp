#include "platform/HostAddresses.h"

#include "platform/ResolverError.h"

// The system's socket and resolver declarations (netdb.h, or winsock2.h and ws2tcpip.h).
#include <Poco/Net/SocketDefs.h>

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
        const Poco::Net::SocketAddress address(
            Poco::Net::SocketAddress(entry->ai_addr, static_cast<poco_socklen_t>(entry->ai_addrlen)).host(),
            port);
        if (std::find(result.addresses.begin(), result.addresses.end(), address) == result.addresses.end())
            result.addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    if (result.addresses.empty()) result.failure = "the host name has no address";
    return result;
}

}  // namespace vantorel::platform
