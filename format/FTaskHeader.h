#ifndef VRK_FORMAT_FTASKHEADER_H
#define VRK_FORMAT_FTASKHEADER_H

#include <cstdint>

namespace vrk {

/// The header of a task file: the magic ("zcrt") and the task format version, which decides the
/// camera encoding. A default header holds zeros, so it does not pass `isVaild`.
struct FTaskHeader {
    char Magic[4] = {0, 0, 0, 0};
    std::uint32_t Version = 0;

    /// True when the magic is 'z', 'c', 'r', 't'; the version plays no part.
    bool isVaild() const { return Magic[0] == 'z' && Magic[1] == 'c' && Magic[2] == 'r' && Magic[3] == 't'; }
};

}  // namespace vrk

#endif  // VRK_FORMAT_FTASKHEADER_H
