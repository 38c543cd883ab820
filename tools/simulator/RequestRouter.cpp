/*
 * Chooses a handler for each request by the "/_sim/" prefix: control requests read the journal or
 * replace the scenario, and the rest are looked up in a route table and run as an Exchange. The
 * service handler translates what an endpoint throws into a rejection, a connection reset or a
 * recorded failure, and then finishes the exchange. Both handlers work on the one SimulatorState
 * that the router refers to, which must outlive them.
 */
#include "RequestRouter.h"

#include "Endpoints.h"
#include "Exchange.h"
#include "WireForm.h"

#include <Poco/Net/HTTPRequestHandler.h>

#include <sstream>

namespace kestrova_sim {
namespace {

using Poco::Net::HTTPServerRequest;
using Poco::Net::HTTPServerResponse;

struct Route {
    const char* method;
    const char* pattern;  // "*" stands for one path segment
    const char* call;
    void (*handle)(Exchange&);
};

// Keep one row per path. The lookup compares paths only and the method is checked afterwards, so a
// second row for the same path would hide the first.
const Route kRoutes[] = {
    {"POST", "/v3/api/oauth2/token", "accountToken", handleAccountToken},
    {"GET", "/kvx/aaa/oauth2/token", "serviceToken", handleServiceToken},
    {"POST", "/kvx/image/v2/jobs", "createJob", handleCreateJob},
    {"PUT", "/kvx/image/jobs/*/uploading", "progress", handleProgress},
    {"PUT", "/kvx/image/v2/jobs/*/uploaded", "submitTask", handleSubmitTask},
    {"PUT", "/upload", "upload", handleUpload},
    {"GET", "/upload/policy", "policy", handlePolicy},
    {"POST", "/bucket", "bucket", handleBucket},
};

bool pathMatches(const std::string& pattern, const std::string& path) {
    std::size_t p = 0, q = 0;
    while (p < pattern.size() && q < path.size()) {
        if (pattern[p] == '*') {
            const std::size_t end = path.find('/', q);
            // An empty segment, as in "jobs//uploading", does not satisfy '*'.
            if (end == q) return false;
            q = end == std::string::npos ? path.size() : end;
            ++p;
        } else if (pattern[p++] != path[q++]) {
            return false;
        }
    }
    // Both strings must be used up, which keeps "/upload" from matching "/upload/policy".
    return p == pattern.size() && q == path.size();
}

void answerControl(HTTPServerResponse& response, int status, const std::string& type,
                   const std::string& body) {
    response.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
    response.setContentType(type);
    response.setContentLength(static_cast<std::streamsize>(body.size()));
    response.send() << body;
}

std::string jsonMessage(const std::string& member, const std::string& text) {
    Poco::JSON::Object object;
    object.set(member, text);
    std::ostringstream out;
    object.stringify(out);
    return out.str();
}

class ControlHandler : public Poco::Net::HTTPRequestHandler {
  public:
    explicit ControlHandler(SimulatorState& state) : state_(state) {}

    void handleRequest(HTTPServerRequest& request, HTTPServerResponse& response) override {
        // Without a '?' find returns npos, and substr then keeps the whole URI.
        const std::string path = request.getURI().substr(0, request.getURI().find('?'));
        if (path == "/_sim/journal" && request.getMethod() == "GET") {
            return answerControl(response, 200, "application/x-ndjson", state_.journal().contents());
        }
        if (path == "/_sim/scenario" && request.getMethod() == "POST") {
            std::ostringstream body;
            body << request.stream().rdbuf();
            try {
                // Parsing finishes before the replacement starts, so a document that parse refuses
                // leaves the current scenario in place.
                state_.replaceScenario(Scenario::parse(body.str()));
            } catch (const std::invalid_argument& error) {
                return answerControl(response, 400, "application/json", jsonMessage("error", error.what()));
            }
            return answerControl(response, 200, "application/json", "{\"ok\":true}");
        }
        answerControl(response, 404, "application/json", jsonMessage("error", "unknown control endpoint"));
    }

  private:
    SimulatorState& state_;
};

class ServiceHandler : public Poco::Net::HTTPRequestHandler {
  public:
    explicit ServiceHandler(SimulatorState& state) : state_(state) {}

    void handleRequest(HTTPServerRequest& request, HTTPServerResponse& response) override {
        const std::string path = request.getURI().substr(0, request.getURI().find('?'));
        const Route* pathRoute = nullptr;
        for (const Route& route : kRoutes) {
            if (pathMatches(route.pattern, path)) pathRoute = &route;
        }
        // Created before the path and method are checked, so that a request without a route also
        // has an exchange through which it can be rejected.
        Exchange exchange(request, response, state_, pathRoute ? pathRoute->call : "unknown");
        try {
            require(pathRoute != nullptr, "no described endpoint has the path \"" + path + "\"");
            require(request.getMethod() == pathRoute->method,
                    "method " + request.getMethod() + " where " + pathRoute->method + " is described");
            pathRoute->handle(exchange);
        } catch (const WireFormError& error) {
            rejectSafely(exchange, error.what());
        } catch (const ConnectionResetRequested& reset) {
            exchange.resetConnection(reset.what());
        } catch (const Poco::Exception& error) {
            // Poco::Exception derives from std::exception, so this clause must stay above the
            // general one or the fuller displayText() would be lost.
            exchange.recordFailure(error.displayText());
        } catch (const std::exception& error) {
            exchange.recordFailure(error.what());
        }
        // Reached after success as well as after each caught exception.
        exchange.finish();
    }

  private:
    static void rejectSafely(Exchange& exchange, const std::string& reason) {
        // Once an answer has gone out a rejection can no longer be sent, so the deviation is
        // recorded as a failure instead.
        if (exchange.answered()) return exchange.recordFailure("after answering: " + reason);
        try {
            exchange.reject(reason);
        } catch (const Poco::Exception& error) {
            exchange.recordFailure("could not send the rejection: " + error.displayText());
        }
    }

    SimulatorState& state_;
};

}  // namespace

Poco::Net::HTTPRequestHandler* RequestRouter::createRequestHandler(const HTTPServerRequest& request) {
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    if (request.getURI().rfind("/_sim/", 0) == 0) return new ControlHandler(state_);
    // The HTTP server takes ownership of the returned handler and deletes it after the request.
    return new ServiceHandler(state_);
}

}  // namespace kestrova_sim
