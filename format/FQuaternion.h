#ifndef VRK_FORMAT_FQUATERNION_H
#define VRK_FORMAT_FQUATERNION_H

#include <cstring>
#include <type_traits>

#include "vrk/math/CQuaternion.h"

namespace vrk {

/// A rotation as a quaternion. In memory W comes first (W, X, Y, Z), the layout of `CQuaternion`;
/// in a file it takes 16 bytes in the order X, Y, Z, W (W last).
struct FQuaternion {
    float W = 1.0f;
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;

    /// The identity rotation (W 1, X 0, Y 0, Z 0).
    FQuaternion() = default;
    /// Note the argument order: X, Y, Z, then W.
    FQuaternion(float x, float y, float z, float w) : W(w), X(x), Y(y), Z(z) {}
    /// Copies the 16 bytes of a math-library quaternion unchanged (W first).
    explicit FQuaternion(const CQuaternion& quaternion) {
        std::memcpy(this, &quaternion, sizeof(FQuaternion));
    }

    /// The same memory seen as a math-library quaternion (no copy).
    CQuaternion& asVRKQuaternion() { return *reinterpret_cast<CQuaternion*>(this); }
    const CQuaternion& asVRKQuaternion() const { return *reinterpret_cast<const CQuaternion*>(this); }
    operator CQuaternion&() { return asVRKQuaternion(); }
    operator const CQuaternion&() const { return asVRKQuaternion(); }
};

static_assert(sizeof(FQuaternion) == 4 * sizeof(float), "FQuaternion must be four packed floats");
static_assert(sizeof(CQuaternion) == sizeof(FQuaternion), "FQuaternion shares its layout with CQuaternion");
static_assert(std::is_standard_layout<FQuaternion>::value, "FQuaternion must be standard layout");

}  // namespace vrk

#endif  // VRK_FORMAT_FQUATERNION_H
