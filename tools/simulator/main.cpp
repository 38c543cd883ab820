#include "SimulatorOptions.h"
#include "SimulatorServer.h"

#include <Poco/Exception.h>

#include <signal.h>

#include <iostream>
#include <stdexcept>

int main(int argc, char** argv) {
    // Stop signals are taken synchronously by the main thread; every thread started later
    // inherits this mask. Writes to a peer that went away must not kill the process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        const kestrova_sim::SimulatorOptions options = kestrova_sim::parseOptions(argc, argv);
        if (options.help) {
            std::cout << kestrova_sim::helpText();
            return 0;
        }
        return kestrova_sim::runSimulator(options);
    } catch (const std::invalid_argument& error) {
        std::cerr << "kestrova-sim: " << error.what() << std::endl;
        return 2;
    } catch (const Poco::Exception& error) {
        std::cerr << "kestrova-sim: " << error.displayText() << std::endl;
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "kestrova-sim: " << error.what() << std::endl;
        return 1;
    }
}
