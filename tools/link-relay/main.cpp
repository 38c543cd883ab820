// link-relay: a TCP relay on loopback that makes every connection through it behave like one over a
// long link (delay, connection set-up, shared rate cap, bounded queues); see --help. A Linux-only
// bench and test tool (POSIX sockets, ppoll); it is not installed.

#include "LinkRelay.h"
#include "RelayOptions.h"

#include <signal.h>

#include <cstdio>
#include <csignal>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

// Written under a temporary name and renamed, so a reader never sees half of it.
void writeReadyFile(const std::string& path, int port) {
    const std::string partial = path + ".partial";
    {
        std::ofstream file(partial, std::ios::trunc);
        file << "{\"port\": " << port << "}\n";
        if (!file.flush()) throw std::runtime_error("cannot write " + partial);
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    // The stop signals are blocked except while the relay waits, so one is never lost between the
    // loop's check and its wait. Writes to a peer that went away must not kill the process.
    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        const link_relay::RelayOptions options = link_relay::parseOptions(argc, argv);
        if (options.help) {
            std::cout << link_relay::helpText();
            return 0;
        }
        link_relay::LinkRelay relay(options);
        if (!options.readyFile.empty()) writeReadyFile(options.readyFile, relay.port());
        std::cout << relay.port() << std::endl;
        relay.run(stopRequested, waitMask);
        return 0;
    } catch (const std::invalid_argument& error) {
        std::cerr << "link-relay: " << error.what() << std::endl;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "link-relay: " << error.what() << std::endl;
        return 1;
    }
}
