#ifndef VANTOREL_TOOLS_SIMULATOR_REQUESTROUTER_H
#define VANTOREL_TOOLS_SIMULATOR_REQUESTROUTER_H

#include "SimulatorState.h"

#include <Poco/Net/HTTPRequestHandlerFactory.h>

namespace kestrova_sim {

/// Sends each request to its endpoint by method and path: the described service endpoints
/// (journaled, 400 for anything that is not described) and the control endpoints
/// POST /_sim/scenario and GET /_sim/journal (not journaled).
class RequestRouter : public Poco::Net::HTTPRequestHandlerFactory {
  public:
    explicit RequestRouter(SimulatorState& state) : state_(state) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest& request) override;

  private:
    SimulatorState& state_;
};

}  // namespace kestrova_sim

#endif  // VANTOREL_TOOLS_SIMULATOR_REQUESTROUTER_H
