#include "client/ServiceAddress.h"

#include <Poco/String.h>

namespace vantorel {

bool isHttpsAddress(const std::string& address) {
    const std::string scheme = "https://";
    if (address.size() <= scheme.size()) return false;
    if (Poco::icompare(address.substr(0, scheme.size()), scheme) != 0) return false;
    const char hostStart = address[scheme.size()];
    return hostStart != '/' && hostStart != '?' && hostStart != '#' && hostStart != ':';
}

std::string withoutTrailingSlash(const std::string& address) {
    const std::string::size_type last = address.find_last_not_of('/');
    return last == std::string::npos ? std::string() : address.substr(0, last + 1);
}

}  // namespace vantorel
