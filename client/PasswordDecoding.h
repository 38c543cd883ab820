#ifndef VANTOREL_CLIENT_PASSWORDDECODING_H
#define VANTOREL_CLIENT_PASSWORDDECODING_H

#include <string>

namespace vantorel {

// Decodes the configured password: standard Base64, group by group, so decoding goes on after a
// padded group; blanks and line breaks are skipped (vrk::Base64's PaddedGroups rule). Throws
// Poco::DataFormatException on malformed input (the message never holds the text).
std::string decodePassword(const std::string& base64Text);

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_PASSWORDDECODING_H
