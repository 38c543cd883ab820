/*
 * Turns the command line into a RelayOptions and holds the help text. parseOptions() walks the
 * arguments once; numeric values go through parseNumber(), which checks syntax and range, whole
 * numbers by way of parseWholeNumber(). Bad input ends in std::invalid_argument, which main()
 * answers with exit status 2 instead of 1. defaultQueueBytes() derives a queue size from the rate
 * and the delay.
 */
#include "RelayOptions.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace link_relay {
namespace {

double parseNumber(const std::string& option, const std::string& text, double lowest, double highest) {
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        // std::stod throws for text without a number and for one too large for a double. Both end
        // in the range message below, so std::out_of_range does not escape as another type than
        // the std::invalid_argument callers expect.
        used = 0;
    }
    // stod stops at the first character it can't use, so "12abc" gives 12 with used = 2 and fails
    // the length test. Empty text needs its own test, as there used and size are both 0. The range
    // test is written negated so that NaN, for which every comparison is false, is refused too.
    if (used != text.size() || text.empty() || !(value >= lowest && value <= highest)) {
        std::ostringstream message;
        // The default precision of 6 would print the limit 1073741824 as 1.07374e+09.
        message << std::setprecision(12) << option << " needs a number from " << lowest << " to " << highest;
        throw std::invalid_argument(message.str());
    }
    return value;
}

// The value is parsed as a double, so "1e3" is accepted as 1000 while "1.5" is refused. The limits
// are ints, which keeps the final cast in range.
int parseWholeNumber(const std::string& option, const std::string& text, int lowest, int highest) {
    const double value = parseNumber(option, text, lowest, highest);
    if (value != std::floor(value)) throw std::invalid_argument(option + " needs a whole number");
    return static_cast<int>(value);
}

void parseTarget(const std::string& text, RelayOptions& options) {
    // The last colon separates the port, so a host may contain colons itself: "::1:8080" gives
    // host "::1" and port 8080. A colon at position 0 would leave the host empty. A missing port,
    // as in "host:", is refused by the number parser.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) throw std::invalid_argument("--target needs HOST:PORT");
    options.targetHost = text.substr(0, colon);
    options.targetPort = parseWholeNumber("--target port", text.substr(colon + 1), 1, 65535);
}

}  // namespace

std::size_t RelayOptions::defaultQueueBytes() const {
    constexpr std::size_t kLeast = 64 * 1024;
    if (rateMbit <= 0) return 1024 * 1024;
    // Rate in bytes per second times the round trip in seconds: 100 Mbit/s and 75 ms give 12500000
    // * 0.15 = 1875000 bytes. Without a delay the product is 0 and the lower bound of 64 KiB
    // applies.
    const double roundTripBytes = rateMbit * 1e6 / 8 * (2.0 * delayMs / 1000.0);
    return std::max(kLeast, static_cast<std::size_t>(roundTripBytes));
}

RelayOptions parseOptions(int argc, char** argv) {
    RelayOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read it as
        // an option. It must be called exactly once per option that has a value. The next argument
        // is taken as it is, even if it begins with dashes.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(option + " needs a value");
            return argv[++i];
        };
        if (option == "--help" || option == "-h") {
            // Parsing goes on after this, so a bad option further along still throws instead of
            // showing the help.
            options.help = true;
        } else if (option == "--target") {
            parseTarget(value(), options);
        } else if (option == "--port") {
            options.listenPort = parseWholeNumber(option, value(), 0, 65535);
        } else if (option == "--delay-ms") {
            options.delayMs = parseWholeNumber(option, value(), 0, 60 * 1000);
        } else if (option == "--rate-mbit") {
            options.rateMbit = parseNumber(option, value(), 0, 100000);
        } else if (option == "--queue-bytes") {
            // The minimum of 1024 keeps 0 out of reach of the command line, since a queueBytes of
            // 0 means that effectiveQueueBytes() falls back to the default.
            options.queueBytes = static_cast<std::size_t>(parseWholeNumber(option, value(), 1024, 1 << 30));
        } else if (option == "--lifetime") {
            options.lifetimeSeconds = parseWholeNumber(option, value(), 1, 7 * 24 * 3600);
        } else if (option == "--ready-file") {
            options.readyFile = value();
        } else if (option == "--log") {
            options.logFile = value();
        } else {
            throw std::invalid_argument("unknown option " + option + " (see --help)");
        }
    }
    // Checked after the loop because options may come in any order, and waived for help so that
    // --help works alone.
    if (!options.help && options.targetHost.empty())
        throw std::invalid_argument("--target HOST:PORT is required");
    return options;
}

const char* helpText() {
    return R"(link-relay - TCP relay on loopback that makes a connection behave like a long link

Usage: link-relay --target HOST:PORT [--port N] [--delay-ms MS] [--rate-mbit R]
                  [--queue-bytes B] [--lifetime SECONDS] [--ready-file PATH] [--log PATH]

Listens on 127.0.0.1 and forwards every accepted connection to HOST:PORT. Each direction of the
link (client to target, target to client) has:
  - a one-way delay of MS milliseconds: a byte reaches the other side MS after it left;
  - connection set-up of one round trip: what the client sends leaves no earlier than one round
    trip after the relay accepted it (so its first byte arrives 1.5 round trips after connect),
    what the target sends no earlier than 1.5 round trips (arriving after 2);
  - a rate cap of R Mbit/s (10^6 bit/s), shared by all connections: the connections with bytes
    waiting are served round-robin, 1500 bytes at a time, so a small request is not stuck
    behind a bulk transfer. The cap is a token bucket refilled about every millisecond, with a
    burst of 4 ms of the rate;
  - a queue of B bytes per connection (read, not yet sent on, or arrived and not yet written to
    the receiver): the relay reads a socket only while there is room (a full queue again once
    64 KiB or a quarter of it is free), so a fast sender is held back by TCP flow control. Bytes
    on the wire (sent, waiting out the delay) do not count.
    Default: one bandwidth-delay product of the round trip, at least 64 KiB; 1 MiB without a cap.
A half-close travels like data: the other side sees the end after the bytes before it and the
delay. A connection error or reset on one side resets the other, after the bytes already read.

Options
  --help              this text
  --target HOST:PORT  where to forward (required)
  --port N            port to listen on; 0 (default) picks a free port
  --delay-ms MS       one-way delay (default 0; a 150 ms round trip is 75)
  --rate-mbit R       rate cap of each direction (default 0: no cap)
  --queue-bytes B     queue per connection and direction (see above)
  --lifetime SECONDS  stop by itself after this time (default 1800); SIGTERM/SIGINT stop earlier
  --ready-file PATH   write {"port": N} there once listening (the port is printed on stdout too)
  --log PATH          append one JSON line per finished connection: id, acceptedMs, closedMs,
                      end ("closed", "reset" or "stopped"), and for "up" (client to target) and
                      "down": bytes (written to the receiver), bytesIn (read from the sender),
                      firstInMs/lastInMs (read), firstOutMs/lastOutMs (written); times in ms since
                      the relay started, null if none
)";
}

}  // namespace link_relay
