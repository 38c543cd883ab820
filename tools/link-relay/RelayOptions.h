#ifndef VANTOREL_TOOLS_LINK_RELAY_RELAYOPTIONS_H
#define VANTOREL_TOOLS_LINK_RELAY_RELAYOPTIONS_H

#include <cstddef>
#include <string>

namespace link_relay {

/// The command line of link-relay.
struct RelayOptions {
    bool help = false;
    std::string targetHost;  ///< where accepted connections are forwarded (required)
    int targetPort = 0;
    int listenPort = 0;          ///< 0 = any free port on 127.0.0.1
    int delayMs = 0;             ///< one-way delay of each direction
    double rateMbit = 0;         ///< cap of each direction in Mbit/s (10^6 bit/s); 0 = no cap
    std::size_t queueBytes = 0;  ///< per connection and direction; 0 = defaultQueueBytes()
    int lifetimeSeconds = 1800;  ///< the relay stops by itself after this time
    std::string readyFile;       ///< {"port": N} is written here once listening
    std::string logFile;         ///< one JSON line per finished connection is appended here

    /// The queue used when none is given: one bandwidth-delay product of the round trip (what a
    /// sender needs in flight to fill the link), at least 64 KiB; 1 MiB without a rate cap.
    std::size_t defaultQueueBytes() const;
    std::size_t effectiveQueueBytes() const { return queueBytes != 0 ? queueBytes : defaultQueueBytes(); }
};

/// Parses argv; throws std::invalid_argument with a message for a bad command line.
RelayOptions parseOptions(int argc, char** argv);

/// The --help text.
const char* helpText();

}  // namespace link_relay

#endif  // VANTOREL_TOOLS_LINK_RELAY_RELAYOPTIONS_H
