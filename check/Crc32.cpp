/*
 * Computes checksums with libdeflate or zlib, as built; both use the same running value, so zlib
 * alone can join two spans whichever library made their checksums.
 */
#include "vrk/check/Crc32.h"

#include <zlib.h>

#ifdef VRK_CHECK_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace vrk {

std::uint32_t crc32Of(std::uint32_t crc, const unsigned char* bytes, std::size_t count) {
#ifdef VRK_CHECK_LIBDEFLATE
    return libdeflate_crc32(crc, bytes, count);
#else
    return static_cast<std::uint32_t>(crc32_z(crc, bytes, count));
#endif
}

std::uint32_t crc32Combined(std::uint32_t first, std::uint32_t second, std::uint32_t secondLength) {
    return static_cast<std::uint32_t>(crc32_combine(first, second, static_cast<z_off_t>(secondLength)));
}

}  // namespace vrk
