#ifndef VRK_FORMAT_FVECTOR_H
#define VRK_FORMAT_FVECTOR_H

#include <cstring>
#include <type_traits>

#include "vrk/format/StreamByteOrder.h"

#include "vrk/math/CVec3.h"

namespace vrk {

/// A position, direction or scale: three 32-bit floats in the order X, Y, Z, with nothing between
/// them, so the memory layout is that of `CVec3<float>`.
/// In a scene or task file it takes 12 bytes: X, Y, Z as 32-bit floats in the stream's byte order.
struct FVector {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;

    /// (0, 0, 0).
    FVector() = default;
    FVector(float x, float y, float z) : X(x), Y(y), Z(z) {}
    /// Copies the three floats of a math-library vector unchanged.
    explicit FVector(const CVec3<float>& vector) { std::memcpy(this, &vector, sizeof(FVector)); }

    /// The component at `index` (0 = X, 1 = Y, 2 = Z). The index must be 0, 1 or 2; nothing checks it.
    float& operator[](int index) { return index == 0 ? X : (index == 1 ? Y : Z); }
    const float& operator[](int index) const { return index == 0 ? X : (index == 1 ? Y : Z); }

    /// The same memory seen as a math-library vector (no copy).
    CVec3<float>& asVRKVector() { return *reinterpret_cast<CVec3<float>*>(this); }
    const CVec3<float>& asVRKVector() const { return *reinterpret_cast<const CVec3<float>*>(this); }
    operator CVec3<float>&() { return asVRKVector(); }
    operator const CVec3<float>&() const { return asVRKVector(); }
};

static_assert(sizeof(FVector) == 3 * sizeof(float), "FVector must be three packed floats");
static_assert(sizeof(CVec3<float>) == sizeof(FVector), "FVector shares its layout with CVec3<float>");
static_assert(std::is_standard_layout<FVector>::value, "FVector must be standard layout");

/// Sequences of FVector are copied in bulk: the encoding is the memory image in 4-byte units.
template <>
struct PlainBinaryElement<FVector> : PlainBinaryLayout<4> {};

}  // namespace vrk

#endif  // VRK_FORMAT_FVECTOR_H
