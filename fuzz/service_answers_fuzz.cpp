// Reads arbitrary bytes as a service's answer to one of the client's operations. Input layout:
//   byte 0      the operation, modulo 8: 0 user token, 1 service token, 2 job creation, 3 task
//               submission, 4 upload, 5 upload policy, 6 and 7 a file-side answer's code alone (upload
//               and policy wording);
//   bytes 1..3  the HTTP status as three decimal digits, as a status line carries it; inputs with
//               anything else, or a status above 511 (the largest HTTPStatus can hold), are skipped;
//   the rest    the answer body.
// As the operations do, the status is checked first (an error answer's body is searched for the
// service's own words) and the body is read as the answer only for 200. A
// Poco::Exception or std::exception is how a reader reports a malformed answer (the operation turns it
// into its failure result); anything else escaping, a crash, a leak or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <Poco/NullChannel.h>
#include <Poco/Net/HTTPResponse.h>

#include "client/JsonMembers.h"
#include "client/ServiceAddress.h"
#include "client/ServiceAnswers.h"

namespace {

using vantorel::CallOutcome;
using vantorel::KestrovaClient;

// Every level is on, so the lines the readers log are formatted, and then dropped.
Poco::Logger& quietLogger() {
    static Poco::Logger& logger = []() -> Poco::Logger& {
        Poco::Logger::root().setChannel(new Poco::NullChannel);
        Poco::Logger::root().setLevel(Poco::Message::PRIO_TRACE);
        return Poco::Logger::get("service_answers_fuzz");
    }();
    return logger;
}

bool isDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

bool isFileOutcome(const CallOutcome& outcome) {
    return outcome.kind == CallOutcome::Success || outcome.kind == CallOutcome::AuthenticationRefused ||
           outcome.kind == CallOutcome::FileTypeRefused || outcome.kind == CallOutcome::Refused;
}

// The secrets a run knows; none may reach a line.
const vantorel::SecretList& runSecrets() {
    static vantorel::SecretList secrets;
    static const bool added = (secrets.add("secret-token"), true);
    (void)added;
    return secrets;
}

void check(bool holds) {
    if (!holds) std::abort();
}

void checkLine(const CallOutcome& outcome) {
    check(outcome.message.find("secret-token") == std::string::npos);
    check(outcome.message.find('\n') == std::string::npos && outcome.message.find('\r') == std::string::npos);
}

void readAnswer(unsigned operation, const std::string& body, Poco::Logger& logger) {
    const vantorel::SecretList& secrets = runSecrets();
    switch (operation) {
        case 0: {
            std::string userToken;
            checkLine(vantorel::readUserTokenAnswer(body, logger, secrets, userToken));
            break;
        }
        case 1: {
            vantorel::ServiceSession session;
            const CallOutcome outcome = vantorel::readServiceTokenAnswer(body, logger, secrets, session);
            checkLine(outcome);
            if (outcome.succeeded()) {
                check(vantorel::isHttpsAddress(session.jobBaseUrl) &&
                      vantorel::isHttpsAddress(session.fileBaseUrl) &&
                      vantorel::isHttpsAddress(session.renderBaseUrl));
            }
            break;
        }
        case 2: {
            std::string jobId;
            const CallOutcome outcome = vantorel::readJobAnswer(body, logger, secrets, jobId);
            checkLine(outcome);
            if (outcome.succeeded()) check(!jobId.empty());
            break;
        }
        case 3:
            // Above 0 needs a digit other than 0.
            if (vantorel::taskAccepted(body)) check(body.find_first_of("123456789") != std::string::npos);
            break;
        case 4: {
            std::string fileId;
            const CallOutcome outcome = vantorel::readUploadAnswer(body, logger, secrets, fileId);
            checkLine(outcome);
            check(isFileOutcome(outcome));
            break;
        }
        case 5: {
            KestrovaClient::UploadPolicy policy;
            const CallOutcome outcome = vantorel::readPolicyAnswer(body, logger, secrets, policy);
            checkLine(outcome);
            check(isFileOutcome(outcome));
            if (outcome.succeeded()) check(policy.host.empty() || vantorel::isHttpsAddress(policy.host));
            break;
        }
        default: {
            const vantorel::FileAnswerWording& wording =
                operation == 6 ? vantorel::uploadAnswerWording : vantorel::policyAnswerWording;
            const CallOutcome outcome =
                vantorel::fileAnswerOutcome(vantorel::json::parseObject(body), wording, logger, secrets);
            checkLine(outcome);
            check(isFileOutcome(outcome));
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || !isDigit(data[1]) || !isDigit(data[2]) || !isDigit(data[3])) return 0;
    const int code = (data[1] - '0') * 100 + (data[2] - '0') * 10 + (data[3] - '0');
    if (code > 511) return 0;
    Poco::Logger& logger = quietLogger();
    const unsigned operation = data[0] % 8;
    const std::string body(reinterpret_cast<const char*>(data) + 4, size - 4);
    const Poco::Net::HTTPResponse response(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(code));
    try {
        const CallOutcome status = vantorel::statusOutcome(response, body, logger, runSecrets());
        checkLine(status);
        if (!status.succeeded()) return 0;
        readAnswer(operation, body, logger);
    } catch (const Poco::Exception&) {
    } catch (const std::exception&) {
    }
    return 0;
}
