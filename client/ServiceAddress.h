#ifndef VANTOREL_CLIENT_SERVICEADDRESS_H
#define VANTOREL_CLIENT_SERVICEADDRESS_H

// Rules for the service addresses the client is given (options, files, answers).

#include <string>

namespace vantorel {

// True when `address` starts with the scheme https (any letter case), "://" and a host. Tokens,
// passwords and application secrets travel only to such addresses.
bool isHttpsAddress(const std::string& address);

// `address` without the "/" characters at its end: the operations append paths that start with "/".
std::string withoutTrailingSlash(const std::string& address);

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_SERVICEADDRESS_H
