/*
 * Reduces a material to one 64-bit number: each string and float is hashed on its own from a fresh
 * FNV-1a start, then folded into a running seed. Equal hashes do not prove equal materials.
 */
#include "vrk/format/FMaterial.h"

#include <cstring>

namespace vrk {
namespace {

constexpr std::uint64_t kFnvOffsetBasis = 0xCBF29CE484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001B3ULL;

std::uint64_t fnvAddByte(std::uint64_t hash, std::uint8_t byte) { return (hash ^ byte) * kFnvPrime; }

// Feeds each unit's low byte first, whatever the machine's byte order: 0x0041 gives 0x41, then
// 0x00.
std::uint64_t hashWideString(const std::u16string& text) {
    std::uint64_t hash = kFnvOffsetBasis;
    for (char16_t unit : text) {
        hash = fnvAddByte(hash, static_cast<std::uint8_t>(unit & 0xFF));
        hash = fnvAddByte(hash, static_cast<std::uint8_t>(unit >> 8));
    }
    return hash;
}

std::uint64_t hashFloat(float value) {
    // +0 and -0 compare equal, so they must hash alike.
    std::uint32_t bits = 0;
    if (value != 0.0f) std::memcpy(&bits, &value, sizeof(bits));
    std::uint64_t hash = kFnvOffsetBasis;
    for (int shift = 0; shift < 32; shift += 8)
        hash = fnvAddByte(hash, static_cast<std::uint8_t>(bits >> shift));
    return hash;
}

// The shifted copies of the seed make the order of folding count, so reordering the calls changes
// the hashes; unsigned overflow just wraps.
void combine(std::uint64_t& seed, std::uint64_t hash) {
    seed ^= hash + 0x9E3779B9ULL + (seed << 6) + (seed >> 2);
}

}  // namespace

std::uint64_t FMaterial::hash_code() const {
    std::uint64_t seed = 0;
    // Skipping the name is not the same as folding in an empty one, which still mixes in the
    // offset basis.
    if (HashName) combine(seed, hashWideString(Name));
    for (const std::u16string* text : {&Category, &DiffuseMap, &NormalMap})
        combine(seed, hashWideString(*text));
    const float hashedFloats[] = {Color.R,     Color.G,     Color.B,         Color.A,     Value1,
                                  Rotation,    Vector2D1.X, Vector2D1.Y,     Vector2D2.X, Vector2D2.Y,
                                  Vector2D3.X, Vector2D3.Y, Vector2D4.X,     Vector2D4.Y, Shininess,
                                  Metal,       Specular,    NormalIntensity, Value3,      Value4,
                                  Value5,      Value6,      Value7,          Value8};
    for (float value : hashedFloats) combine(seed, hashFloat(value));
    return seed;
}

}  // namespace vrk
