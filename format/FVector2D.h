#ifndef VRK_FORMAT_FVECTOR2D_H
#define VRK_FORMAT_FVECTOR2D_H

#include <cstring>
#include <type_traits>

#include "vrk/format/StreamByteOrder.h"

#include "vrk/math/CVec2.h"

namespace vrk {

/// A two-component value (texture coordinate, size): 32-bit floats X, Y with the memory layout of
/// `CVec2<float>`. In a file it takes 8 bytes: X, Y as 32-bit floats in the stream's byte order.
struct FVector2D {
    float X = 0.0f;
    float Y = 0.0f;

    /// (0, 0).
    FVector2D() = default;
    FVector2D(float x, float y) : X(x), Y(y) {}
    /// Copies the two floats of a math-library vector unchanged.
    explicit FVector2D(const CVec2<float>& vector) { std::memcpy(this, &vector, sizeof(FVector2D)); }

    /// The component at `index` (0 = X, 1 = Y). The index must be 0 or 1; nothing checks it.
    float& operator[](int index) { return index == 0 ? X : Y; }
    const float& operator[](int index) const { return index == 0 ? X : Y; }

    /// The same memory seen as a math-library vector (no copy).
    CVec2<float>& asVRKVector() { return *reinterpret_cast<CVec2<float>*>(this); }
    const CVec2<float>& asVRKVector() const { return *reinterpret_cast<const CVec2<float>*>(this); }
    operator CVec2<float>&() { return asVRKVector(); }
    operator const CVec2<float>&() const { return asVRKVector(); }
};

static_assert(sizeof(FVector2D) == 2 * sizeof(float), "FVector2D must be two packed floats");
static_assert(sizeof(CVec2<float>) == sizeof(FVector2D), "FVector2D shares its layout with CVec2<float>");
static_assert(std::is_standard_layout<FVector2D>::value, "FVector2D must be standard layout");

/// Sequences of FVector2D are copied in bulk: the encoding is the memory image in 4-byte units.
template <>
struct PlainBinaryElement<FVector2D> : PlainBinaryLayout<4> {};

}  // namespace vrk

#endif  // VRK_FORMAT_FVECTOR2D_H
