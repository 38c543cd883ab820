#ifndef VANTOREL_TOOLS_SIMULATOR_CREDENTIALS_H
#define VANTOREL_TOOLS_SIMULATOR_CREDENTIALS_H

#include "Exchange.h"

#include <optional>
#include <string>

namespace kestrova_sim {

/// Application key and secret from a "Basic" authorization header.
struct BasicCredential {
    std::string key;
    std::string secret;
};

/// Reads the "authorization" header as "Basic " + URL-safe Base64 (RFC 4648 section 5,
/// with padding, one line) of key ":" secret. Returns nothing when the header is absent;
/// throws WireFormError when it is malformed. Records what the journal may show.
std::optional<BasicCredential> readBasicCredential(Exchange& exchange);

/// Reads the "authorization" header as scheme + " " + token (the token may be empty) and
/// records a fingerprint of the token. Throws WireFormError on another scheme word.
std::string readBearerToken(Exchange& exchange, const std::string& scheme);

}  // namespace kestrova_sim

#endif  // VANTOREL_TOOLS_SIMULATOR_CREDENTIALS_H
