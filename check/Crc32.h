// Crc32: the zip format's CRC-32, at the speed the build allows.
#ifndef VRK_CHECK_CRC32_H
#define VRK_CHECK_CRC32_H

#include <cstddef>
#include <cstdint>

namespace vrk {

/// Continues `crc` (0 to begin) over `count` bytes. libdeflate's runs at memory speed on processors
/// with carry-less multiplication; zlib's (where libdeflate is not built in) at a few GB/s.
std::uint32_t crc32Of(std::uint32_t crc, const unsigned char* bytes, std::size_t count);

/// The CRC-32 of two spans one after the other, from the first's, the second's and the second's
/// length (at most 2^31 - 1 bytes: zlib's length type is 32 bits wide on some systems).
std::uint32_t crc32Combined(std::uint32_t first, std::uint32_t second, std::uint32_t secondLength);

}  // namespace vrk

#endif  // VRK_CHECK_CRC32_H
