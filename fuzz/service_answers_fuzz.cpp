// Reads arbitrary bytes as a service's answer to one of the client's operations. Input layout:
//   byte 0      the operation, modulo 8: 0 user token, 1 service token, 2 job creation, 3 task
//               submission, 4 upload, 5 upload policy, 6 and 7 a file-side answer's code alone (upload
//               and policy wording);
//   bytes 1..3  the HTTP status as three decimal digits, as a status line carries it; inputs with
//               anything else, or a status above 511 (the largest HTTPStatus can hold), are skipped;
//   the rest    the answer body.
// As the operations do, the status is checked first and the body is read only for 200. A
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

bool isFileStatus(KestrovaClient::Status status) {
    return status == KestrovaClient::Success || status == KestrovaClient::AuthenticationFailed ||
           status == KestrovaClient::FileTypeNotSupported || status == KestrovaClient::OtherError;
}

void check(bool holds) {
    if (!holds) std::abort();
}

void readAnswer(unsigned operation, const std::string& body, Poco::Logger& logger) {
    switch (operation) {
        case 0: {
            std::string userToken;
            vantorel::readUserTokenAnswer(body, logger, userToken);
            break;
        }
        case 1: {
            vantorel::ServiceSession session;
            if (vantorel::readServiceTokenAnswer(body, logger, session)) {
                check(vantorel::isHttpsAddress(session.jobBaseUrl) &&
                      vantorel::isHttpsAddress(session.fileBaseUrl) &&
                      vantorel::isHttpsAddress(session.renderBaseUrl));
            }
            break;
        }
        case 2: {
            std::string jobId;
            if (vantorel::readJobAnswer(body, logger, jobId)) check(!jobId.empty());
            break;
        }
        case 3:
            // Above 0 needs a digit other than 0.
            if (vantorel::taskAccepted(body)) check(body.find_first_of("123456789") != std::string::npos);
            break;
        case 4: {
            std::string fileId;
            check(isFileStatus(vantorel::readUploadAnswer(body, logger, fileId)));
            break;
        }
        case 5: {
            KestrovaClient::UploadPolicy policy;
            const KestrovaClient::Status status = vantorel::readPolicyAnswer(body, logger, policy);
            check(isFileStatus(status));
            if (status == KestrovaClient::Success)
                check(policy.host.empty() || vantorel::isHttpsAddress(policy.host));
            break;
        }
        default: {
            const vantorel::FileAnswerWording& wording =
                operation == 6 ? vantorel::uploadAnswerWording : vantorel::policyAnswerWording;
            check(
                isFileStatus(vantorel::fileAnswerStatus(vantorel::json::parseObject(body), wording, logger)));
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
        if (!vantorel::statusIsOk(response, logger)) return 0;
        readAnswer(operation, body, logger);
    } catch (const Poco::Exception&) {
    } catch (const std::exception&) {
    }
    return 0;
}
