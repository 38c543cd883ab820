#include "client/ServiceAddress.h"

#include <Poco/String.h>

#include <algorithm>
#include <cctype>

namespace vantorel {

namespace {

const std::string httpsScheme = "https://";

// False for an empty text, so an address that ends in ":" counts as having a bad port.
bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A host name or IPv4 address: letters, digits, '-', '.', '_' and '~' only, so nothing in it can be
// read as another part of the address (a ':' there would make a second port, or no host at all).
bool isPlainHostName(const std::string& host) {
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
    });
}

// An IPv6 address between brackets: hexadecimal digits, ':' and '.' (a trailing IPv4 part).
bool isPlainIpv6(const std::string& host) {
    return host.find(':') != std::string::npos && std::all_of(host.begin(), host.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
           });
}

// What is wrong with "host[:port]" or "[v6]:port"; empty when nothing.
std::string hostAndPortProblem(const std::string& authority) {
    std::string host = authority;
    std::string port;
    bool portWritten = false;
    const bool bracketed = !authority.empty() && authority[0] == '[';
    if (bracketed) {
        const std::string::size_type close = authority.find(']');
        if (close == std::string::npos) return "has a bad host (" + authority + ")";
        host = authority.substr(1, close - 1);
        if (!isPlainIpv6(host)) return "has a bad host (" + authority.substr(0, close + 1) + ")";
        const std::string rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') return "has a bad host (" + authority + ")";
            portWritten = true;
            port = rest.substr(1);
        }
    } else if (const std::string::size_type colon = authority.rfind(':'); colon != std::string::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        portWritten = true;
    }
    if (host.empty()) return "has no host";
    if (!bracketed && !isPlainHostName(host)) return "has a bad host (" + host + ")";
    if (portWritten) {
        // Leading zeros and long digit runs are read as the number they stand for.
        const std::string digits = port.substr(std::min(port.find_first_not_of('0'), port.size()));
        if (!allDigits(port) || digits.empty() || digits.size() > 5 || std::stol(digits) > 65535)
            return "has a bad port (" + (port.empty() ? std::string("none after \":\"") : port) + ")";
    }
    return {};
}

}  // namespace

bool isHttpsAddress(const std::string& address) {
    if (address.size() <= httpsScheme.size()) return false;
    if (Poco::icompare(address.substr(0, httpsScheme.size()), httpsScheme) != 0) return false;
    const char hostStart = address[httpsScheme.size()];
    return hostStart != '/' && hostStart != '?' && hostStart != '#' && hostStart != ':';
}

namespace {

// Empty when `address` can be used, else what is wrong with it (see checkAddress).
std::string addressProblem(const std::string& address, bool queryAllowed) {
    if (address.size() < httpsScheme.size() ||
        Poco::icompare(address.substr(0, httpsScheme.size()), httpsScheme) != 0)
        return "is not an https:// address";
    // Runs before the host and port check, whose messages quote the address. The cast keeps bytes
    // from 0x80 up from comparing as negative and being refused as blanks.
    for (char character : address)
        if (static_cast<unsigned char>(character) <= 0x20 || character == 0x7F)
            return "holds a blank or a control character";
    const std::string rest = address.substr(httpsScheme.size());
    const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    // Must come before the port check, which would split "user:word@host" at the colon and quote
    // "word@host" in its message. An "@" in the path or query is allowed, since authority ends at
    // the first "/", "?" or "#".
    if (authority.find('@') != std::string::npos) return "holds user information (\"...@\")";
    if (const std::string problem = hostAndPortProblem(authority); !problem.empty()) return problem;
    if (rest.find('#') != std::string::npos) return "has a fragment (\"#...\")";
    if (!queryAllowed && rest.find('?') != std::string::npos) return "has a query (\"?...\")";
    return {};
}

}  // namespace

Status checkAddress(const std::string& address, bool queryAllowed) {
    const std::string problem = addressProblem(address, queryAllowed);
    return problem.empty() ? Status::success() : Status::failure(Status::SettingInvalid, problem);
}

std::string peerName(const std::string& host, std::uint16_t port) {
    // A colon marks the host as IPv6, so it must come without brackets and without a port: "::1"
    // and 443 give "[::1]:443".
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string withoutTrailingSlash(const std::string& address) {
    // An address that is empty or only slashes gives an empty text.
    const std::string::size_type last = address.find_last_not_of('/');
    return last == std::string::npos ? std::string() : address.substr(0, last + 1);
}

}  // namespace vantorel
