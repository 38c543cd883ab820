#include "client/PasswordDecoding.h"

#include <Poco/Exception.h>

#include "vrk/util/Base64.h"

namespace vantorel {

std::string decodePassword(const std::string& base64Text) {
    std::string decoded;
    if (!vrk::Base64::base64Decode(base64Text, vrk::Base64::DecodeRule::PaddedGroups, decoded)) {
        throw Poco::DataFormatException("the password is not valid Base64");
    }
    return decoded;
}

}  // namespace vantorel
