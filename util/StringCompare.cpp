#include "vrk/util/StringCompare.h"

#include "vrk/util/StringUtil.h"

namespace vrk {

bool StringCompare::caseSensEqual(const std::string& first, const std::string& second) {
    return first == second;
}

bool StringCompare::caseInSensEqual(const std::string& first, const std::string& second) {
    // Equal lengths let the loop index both strings by the first one's size.
    if (first.size() != second.size()) {
        return false;
    }
    for (std::size_t index = 0; index < first.size(); ++index) {
        if (StringUtil::asciiUpper(first[index]) != StringUtil::asciiUpper(second[index])) {
            return false;
        }
    }
    return true;
}

}  // namespace vrk
