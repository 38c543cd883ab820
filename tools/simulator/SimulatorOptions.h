#ifndef VANTOREL_TOOLS_SIMULATOR_SIMULATOROPTIONS_H
#define VANTOREL_TOOLS_SIMULATOR_SIMULATOROPTIONS_H

#include "TestCertificates.h"

#include <string>

namespace kestrova_sim {

/// The command line of kestrova-sim.
struct SimulatorOptions {
    bool help = false;
    int port = 0;               ///< 0 = any free port
    std::string stateDir;       ///< empty = a fresh folder under the temporary directory
    std::string scenarioFile;   ///< empty = the default (happy) scenario
    int lifetimeSeconds = 900;  ///< the simulator stops by itself after this time
    CertificateOptions certificate;
};

/// Parses argv; throws std::invalid_argument with a message for a bad command line.
SimulatorOptions parseOptions(int argc, char** argv);

/// The --help text: options, endpoints, scenario format, curl recipes.
const char* helpText();

}  // namespace kestrova_sim

#endif  // VANTOREL_TOOLS_SIMULATOR_SIMULATOROPTIONS_H
