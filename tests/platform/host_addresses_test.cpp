/*
 * Checks that looking up a host gives its addresses with the port asked for. Hosts in numbers are
 * compared with an exact result, while localhost is judged by properties that hold in whatever
 * order the system lists its addresses. Both tests start networking before the lookup, as Windows
 * sockets require.
 */
#include "platform/HostAddresses.h"

#include "platform/NetworkStartup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel::platform {
namespace {

using Family = HostAddress::Family;

// An address written in numbers gives itself, in the system's own numeric form, with the port asked
// for; nothing reaches a name server.
TEST(HostAddresses, AnAddressInNumbersGivesItselfWithThePort) {
    startNetworking();
    struct Case {
        std::string host;
        HostAddress expected;
    };
    // The last case is written out in full and must come back in the short form, so the result is
    // not an echo of the input.
    const std::vector<Case> cases = {
        {"127.0.0.1", {Family::IPv4, "127.0.0.1", 8443}},
        {"::1", {Family::IPv6, "::1", 8443}},
        {"0:0:0:0:0:0:0:1", {Family::IPv6, "::1", 8443}},
    };
    for (const Case& testCase : cases) {
        const HostAddresses found = lookUpHost(testCase.host, 8443);
        EXPECT_EQ(found.failure, "") << testCase.host;
        EXPECT_EQ(found.addresses, std::vector<HostAddress>{testCase.expected}) << testCase.host;
    }
}

TEST(HostAddresses, LocalhostHasALoopbackAddressAndEachAddressOnce) {
    startNetworking();
    const HostAddresses found = lookUpHost("localhost", 443);
    ASSERT_FALSE(found.addresses.empty()) << found.failure;
    bool loopback = false;
    for (std::size_t index = 0; index < found.addresses.size(); ++index) {
        const HostAddress& address = found.addresses[index];
        EXPECT_EQ(address.port, 443);
        loopback = loopback || address.numeric == "127.0.0.1" || address.numeric == "::1";
        // Each address is compared with those after it, which covers every pair once.
        for (std::size_t other = index + 1; other < found.addresses.size(); ++other)
            EXPECT_NE(address, found.addresses[other]) << address.numeric;
    }
    EXPECT_TRUE(loopback);
}

}  // namespace
}  // namespace vantorel::platform
