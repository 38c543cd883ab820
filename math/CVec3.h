// CVec3: a three-component vector of the vrk math layer.
#ifndef VRK_MATH_CVEC3_H
#define VRK_MATH_CVEC3_H

#include <cmath>
#include <type_traits>

namespace vrk {

/// A plain triple X, Y, Z, laid out as three consecutive T with nothing around them, so records
/// with the same three fields may share its memory (`FVector` does).
/// Value type: copies are independent, no invariants.
template <typename T>
struct CVec3 {
    T X;
    T Y;
    T Z;

    /// The zero vector.
    constexpr CVec3() : X(0), Y(0), Z(0) {}
    constexpr CVec3(T x, T y, T z) : X(x), Y(y), Z(z) {}

    /// Component by index: 0 = X, 1 = Y, 2 = Z. The index must lie in 0 to 2; nothing checks it.
    T& operator[](int index) { return index == 0 ? X : (index == 1 ? Y : Z); }
    const T& operator[](int index) const { return index == 0 ? X : (index == 1 ? Y : Z); }

    /// Euclidean length (NaN when a component is NaN).
    T Length() const { return static_cast<T>(std::sqrt(X * X + Y * Y + Z * Z)); }

    /// Exact component-wise comparison (a NaN component equals nothing).
    friend bool operator==(const CVec3& a, const CVec3& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }
    friend bool operator!=(const CVec3& a, const CVec3& b) { return !(a == b); }
};

static_assert(std::is_standard_layout<CVec3<float>>::value, "CVec3 shares memory with records");
static_assert(sizeof(CVec3<float>) == 3 * sizeof(float), "CVec3<float> is exactly three floats");

}  // namespace vrk

#endif  // VRK_MATH_CVEC3_H
