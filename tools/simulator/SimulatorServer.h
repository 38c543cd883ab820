#ifndef VANTOREL_TOOLS_SIMULATOR_SIMULATORSERVER_H
#define VANTOREL_TOOLS_SIMULATOR_SIMULATORSERVER_H

#include "SimulatorOptions.h"

namespace kestrova_sim {

/// Runs the simulator until its lifetime ends or SIGTERM/SIGINT/SIGHUP arrives: makes the
/// certificates, listens on 127.0.0.1, writes ready.json, serves. Returns the exit code.
/// The calling thread must have blocked those signals before any other thread started.
int runSimulator(const SimulatorOptions& options);

}  // namespace kestrova_sim

#endif  // VANTOREL_TOOLS_SIMULATOR_SIMULATORSERVER_H
