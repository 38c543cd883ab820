#ifndef VANTOREL_CLIENT_SERVICEENDPOINTS_H
#define VANTOREL_CLIENT_SERVICEENDPOINTS_H

// The URL of every service endpoint the client calls, built from a base address. Ids and tokens
// from outside go into URLs percent-encoded; ordinary ids are unchanged by it.

#include <string>

namespace vantorel {

// Percent-encodes text byte by byte for a URL path segment, query or URL-encoded form: ASCII
// letters, digits and "-", "_", ".", "~" stay; every other byte becomes "%" and two upper-case hex
// digits.
std::string percentEncode(const std::string& text);

// Render service: the exchange of a user token for the service tokens.
std::string serviceTokenUrl(const std::string& hostAddress, const std::string& userToken);
// Render service: job creation, upload progress, task submission.
std::string createJobUrl(const std::string& jobBaseUrl);
std::string uploadProgressUrl(const std::string& jobBaseUrl, const std::string& jobId, int percentage);
std::string submitTaskUrl(const std::string& jobBaseUrl, const std::string& jobId, const std::string& fileId);
// File service: direct upload and upload policy, for a file of the given name (UTF-8).
std::string directUploadUrl(const std::string& fileBaseUrl, const std::string& fileName);
std::string uploadPolicyUrl(const std::string& fileBaseUrl, const std::string& fileName);

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_SERVICEENDPOINTS_H
