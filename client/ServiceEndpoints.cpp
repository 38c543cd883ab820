/*
 * Builds request URLs by joining a base address, a fixed path and encoded values. Base addresses
 * go in unchanged, so they must come without a trailing slash or a query, or the appended path
 * would be doubled or misplaced.
 */
#include "client/ServiceEndpoints.h"

#include <Poco/URI.h>

namespace vantorel {

// Pass raw text only: "%" is encoded too, so "a b&c" becomes "a%20b%26c", but "a%20b" becomes
// "a%2520b".
std::string percentEncode(const std::string& text) {
    // URI::encode always encodes controls, non-ASCII bytes and its own illegal set; reserving the
    // rest of the ASCII punctuation leaves only the unreserved characters unencoded.
    static const std::string reserved = "#&+/:;=?@";
    std::string encoded;
    Poco::URI::encode(text, reserved, encoded);
    return encoded;
}

// The result contains the user token, so treat the whole URL as a secret.
std::string serviceTokenUrl(const std::string& hostAddress, const std::string& userToken) {
    return hostAddress + "/kvx/aaa/oauth2/token?type=0&userToken=" + percentEncode(userToken);
}

std::string createJobUrl(const std::string& jobBaseUrl) { return jobBaseUrl + "/kvx/image/v2/jobs"; }

// This path has no "v2", unlike job creation and task submission. The percentage is written as
// given, without a range check.
std::string uploadProgressUrl(const std::string& jobBaseUrl, const std::string& jobId, int percentage) {
    return jobBaseUrl + "/kvx/image/jobs/" + percentEncode(jobId) +
           "/uploading?percentage=" + std::to_string(percentage);
}

std::string submitTaskUrl(const std::string& jobBaseUrl, const std::string& jobId,
                          const std::string& fileId) {
    return jobBaseUrl + "/kvx/image/v2/jobs/" + percentEncode(jobId) +
           "/uploaded?fileId=" + percentEncode(fileId);
}

std::string directUploadUrl(const std::string& fileBaseUrl, const std::string& fileName) {
    return fileBaseUrl + "/upload?name=" + percentEncode(fileName);
}

std::string uploadPolicyUrl(const std::string& fileBaseUrl, const std::string& fileName) {
    return fileBaseUrl + "/upload/policy?name=" + percentEncode(fileName);
}

}  // namespace vantorel
