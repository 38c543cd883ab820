#ifndef VANTOREL_PLATFORM_RESOLVERERROR_H
#define VANTOREL_PLATFORM_RESOLVERERROR_H

// The system resolver's own words for a getaddrinfo error code (each system names the function
// that gives them differently).

#include <string>

namespace vantorel::platform {

std::string resolverErrorText(int error);

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_RESOLVERERROR_H
