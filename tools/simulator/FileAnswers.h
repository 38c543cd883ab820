#ifndef VANTOREL_TOOLS_SIMULATOR_FILEANSWERS_H
#define VANTOREL_TOOLS_SIMULATOR_FILEANSWERS_H

#include "Exchange.h"

#include <string>

namespace kestrova_sim {

// Shared by the file service and the bucket, which answer uploads the same way.

/// The next file id (the scenario's "fileIds", then "file-N"), remembered as known.
std::string issueFileId(Exchange& exchange);

/// Answers {"code":"success","message":"ok","data":{"fileId":...}} under the rule.
void answerUploaded(Exchange& exchange, const CallRule& rule, const std::string& fileId);

/// The object key the policy issues for a file name ("{name}" in the template replaced).
std::string objectKeyFor(const Scenario::Policy& policy, const std::string& fileName);

}  // namespace kestrova_sim

#endif  // VANTOREL_TOOLS_SIMULATOR_FILEANSWERS_H
