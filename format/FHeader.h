#ifndef VRK_FORMAT_FHEADER_H
#define VRK_FORMAT_FHEADER_H

#include <cstdint>

namespace vrk {

/// The header at the start of a scene file. It names the format version and locates each section by
/// its byte offset from the start of the file and its byte length. An offset of 0 means the section
/// is absent (the header itself occupies the first bytes). In a file it takes 52 bytes, or 60 bytes
/// from version 3 on, when it also carries the property section's offset and size.
struct FHeader {
    /// File kind; "zcrm" for a scene file.
    char Magic[4] = {'z', 'c', 'r', 'm'};
    /// Format version (1 to 6); decides which optional record fields the file carries.
    std::uint32_t Version = 1;
    /// Carried through unchanged; nothing interprets it.
    std::uint32_t Reserved = 0;
    std::uint32_t SceneNodeOffset = 0;
    std::uint32_t SceneNodeSize = 0;
    std::uint32_t ModelOffset = 0;
    std::uint32_t ModelSize = 0;
    std::uint32_t LightOffset = 0;
    std::uint32_t LightSize = 0;
    std::uint32_t GeometryOffset = 0;
    std::uint32_t GeometrySize = 0;
    std::uint32_t MaterialOffset = 0;
    std::uint32_t MaterialSize = 0;
    /// Present in files of version 3 and later.
    std::uint32_t PropertyOffset = 0;
    std::uint32_t PropertySize = 0;

    /// True when the magic is 'z', 'c', 'r', 'm'; nothing else is looked at.
    bool isVaild() const { return Magic[0] == 'z' && Magic[1] == 'c' && Magic[2] == 'r' && Magic[3] == 'm'; }
};

}  // namespace vrk

#endif  // VRK_FORMAT_FHEADER_H
