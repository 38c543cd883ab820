/*
 * Copies a run of bytes while reversing the bytes within each fixed-size unit, either in place or
 * into a separate buffer. A run is worked through from front to back: on x86-64 a vector kernel
 * takes the whole blocks of 2-, 4- and 8-byte units, scalar code takes the whole units that
 * remain, and a plain move carries over an incomplete last unit. Each stage starts where the one
 * before it stopped, so the covered counts must stay multiples of the unit size. The only state
 * kept between calls is the choice of kernel.
 */
#include "vrk/format/StreamByteOrder.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vrk {
namespace {

using ReverseKernel = std::size_t (*)(unsigned char* destination, const unsigned char* source,
                                      std::size_t byteCount, std::size_t unitSize);

template <class Unit>
Unit byteSwapped(Unit unit) {
    if constexpr (sizeof(Unit) == 2) {
        return static_cast<Unit>(__builtin_bswap16(unit));
    } else if constexpr (sizeof(Unit) == 4) {
        return __builtin_bswap32(unit);
    } else {
        return __builtin_bswap64(unit);
    }
}

// Goes through `memcpy` and a local, since neither pointer need be aligned for `Unit`. Each unit
// is loaded whole before it is stored, which lets `destination` equal `source`.
template <class Unit>
void reverseEachUnit(unsigned char* destination, const unsigned char* source, std::size_t byteCount) {
    for (std::size_t offset = 0; byteCount - offset >= sizeof(Unit); offset += sizeof(Unit)) {
        Unit unit;
        std::memcpy(&unit, source + offset, sizeof(Unit));
        unit = byteSwapped(unit);
        std::memcpy(destination + offset, &unit, sizeof(Unit));
    }
}

// Reverses whole units unit by unit; returns the bytes it covered.
std::size_t reverseUnitsOneByOne(unsigned char* destination, const unsigned char* source,
                                 std::size_t byteCount, std::size_t unitSize) {
    // 10 bytes in units of 3 give 9 covered, leaving the last byte to the caller. `unitSize` must
    // not be 0 here, as it is the divisor.
    const std::size_t covered = byteCount - byteCount % unitSize;
    switch (unitSize) {
        case 2:
            reverseEachUnit<std::uint16_t>(destination, source, covered);
            break;
        case 4:
            reverseEachUnit<std::uint32_t>(destination, source, covered);
            break;
        case 8:
            reverseEachUnit<std::uint64_t>(destination, source, covered);
            break;
        default:
            for (std::size_t offset = 0; offset < covered; offset += unitSize) {
                // `std::reverse_copy` requires ranges that do not overlap, so the in-place case
                // needs `std::reverse`.
                if (destination == source) {
                    std::reverse(destination + offset, destination + offset + unitSize);
                } else {
                    std::reverse_copy(source + offset, source + offset + unitSize, destination + offset);
                }
            }
    }
    return covered;
}

#if defined(__x86_64__)
// The byte shuffle that reverses each `unitSize`-byte unit of a 16-byte lane.
__m128i laneShuffle(std::size_t unitSize) {
    // The aligned load below requires the 16-byte alignment.
    alignas(16) unsigned char order[16];
    for (std::size_t index = 0; index < 16; ++index) {
        // Entry `index` names the source byte that lands there: the start of its unit plus the
        // mirrored position. For 4-byte units, index 5 gives 4 + 3 - 1 = 6. `unitSize` must divide
        // 16, or entries would point past the lane.
        order[index] =
            static_cast<unsigned char>(index / unitSize * unitSize + unitSize - 1 - index % unitSize);
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(order));
}

// The vector kernels cover whole 16- or 32-byte blocks (whole units, as 16 is a multiple of every unit
// size they take) and return the bytes covered; the caller finishes the rest.
__attribute__((target("avx2"))) std::size_t reverseBlocksAvx2(unsigned char* destination,
                                                              const unsigned char* source,
                                                              std::size_t byteCount, std::size_t unitSize) {
    // The 256-bit shuffle picks bytes within each 16-byte half separately, so both halves get the
    // same pattern.
    const __m256i shuffle = _mm256_broadcastsi128_si256(laneShuffle(unitSize));
    std::size_t offset = 0;
    for (; byteCount - offset >= 32; offset += 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + offset));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + offset),
                            _mm256_shuffle_epi8(block, shuffle));
    }
    return offset;
}

__attribute__((target("ssse3"))) std::size_t reverseBlocksSsse3(unsigned char* destination,
                                                                const unsigned char* source,
                                                                std::size_t byteCount, std::size_t unitSize) {
    const __m128i shuffle = laneShuffle(unitSize);
    std::size_t offset = 0;
    for (; byteCount - offset >= 16; offset += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + offset));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + offset), _mm_shuffle_epi8(block, shuffle));
    }
    return offset;
}

// SSE2, part of every x86-64 processor: swap the bytes of each 16-bit word, then reverse the order
// of the words within each unit.
std::size_t reverseBlocksSse2(unsigned char* destination, const unsigned char* source, std::size_t byteCount,
                              std::size_t unitSize) {
    std::size_t offset = 0;
    for (; byteCount - offset >= 16; offset += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + offset));
        // For a 4-byte unit 1 2 3 4 this gives 2 1 4 3, and the word swap below then gives 4 3 2
        // 1. Units of 2 bytes are finished here.
        __m128i reversed = _mm_or_si128(_mm_slli_epi16(block, 8), _mm_srli_epi16(block, 8));
        if (unitSize == 4) {
            // 0xB1 swaps the two words of each pair; the low and high four words need an
            // instruction each.
            reversed = _mm_shufflehi_epi16(_mm_shufflelo_epi16(reversed, 0xB1), 0xB1);
        } else if (unitSize == 8) {
            // 0x1B reverses four words, which is one 8-byte unit in each half.
            reversed = _mm_shufflehi_epi16(_mm_shufflelo_epi16(reversed, 0x1B), 0x1B);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + offset), reversed);
    }
    return offset;
}

ReverseKernel widestBlockKernel() {
    // Fills in the processor data the checks below read, in case this runs before static
    // constructors have.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return reverseBlocksAvx2;
    if (__builtin_cpu_supports("ssse3")) return reverseBlocksSsse3;
    return reverseBlocksSse2;
}
#endif

}  // namespace

void copyReversingUnitBytes(unsigned char* destination, const unsigned char* source, std::size_t byteCount,
                            std::size_t unitSize) {
    std::size_t done = 0;
    if (unitSize > 1) {
#if defined(__x86_64__)
        // Chosen on the first call that gets here and then reused; the language makes this
        // initialisation thread-safe.
        static const ReverseKernel blockKernel = widestBlockKernel();
        if (unitSize == 2 || unitSize == 4 || unitSize == 8)
            done = blockKernel(destination, source, byteCount, unitSize);
#endif
        // With 39 bytes in 4-byte units, the AVX2 kernel covers 32, this covers 4 more, and the
        // move below copies the last 3.
        done += reverseUnitsOneByOne(destination + done, source + done, byteCount - done, unitSize);
    }
    if (destination != source) std::memmove(destination + done, source + done, byteCount - done);
}

}  // namespace vrk
