#ifndef VANTOREL_CLIENT_SERVICEADDRESS_H
#define VANTOREL_CLIENT_SERVICEADDRESS_H

// Rules for the service addresses the client is given (options, files, answers).

#include <cstdint>
#include <string>

#include "platform/Status.h"

namespace vantorel {

// True when `address` starts with the scheme https (any letter case), "://" and a host. Tokens,
// passwords and application secrets travel only to such addresses.
bool isHttpsAddress(const std::string& address);

// Success when `address` can be used as a service address: https (any letter case), a host, no user
// information, a port of 1 to 65535 when one is written, no fragment, no blanks or control
// characters, and no query unless `queryAllowed`. Otherwise SettingInvalid, with what is wrong in
// words that follow the address's name ("is not an https:// address", "has a bad port (99999)", ...).
Status checkAddress(const std::string& address, bool queryAllowed = false);

// `address` without the "/" characters at its end: the operations append paths that start with "/".
std::string withoutTrailingSlash(const std::string& address);

// "host:port" ("[host]:port" for an IPv6 address), as failure and log lines name a peer.
std::string peerName(const std::string& host, std::uint16_t port);

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_SERVICEADDRESS_H
