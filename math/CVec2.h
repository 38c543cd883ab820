// CVec2: a two-component vector of the vrk math layer.
#ifndef VRK_MATH_CVEC2_H
#define VRK_MATH_CVEC2_H

#include <type_traits>

namespace vrk {

/// A plain pair of values X, Y, laid out as two consecutive T with nothing around them, so
/// records with the same two fields may share its memory (`FVector2D` does).
/// Value type: copies are independent, no invariants.
template <typename T>
struct CVec2 {
    T X;
    T Y;

    /// The zero vector.
    constexpr CVec2() : X(0), Y(0) {}
    constexpr CVec2(T x, T y) : X(x), Y(y) {}

    /// Component by index: 0 = X, 1 = Y. The index must be 0 or 1; nothing checks it.
    T& operator[](int index) { return index == 0 ? X : Y; }
    const T& operator[](int index) const { return index == 0 ? X : Y; }

    /// Exact component-wise comparison (a NaN component equals nothing).
    friend bool operator==(const CVec2& a, const CVec2& b) { return a.X == b.X && a.Y == b.Y; }
    friend bool operator!=(const CVec2& a, const CVec2& b) { return !(a == b); }
};

static_assert(std::is_standard_layout<CVec2<float>>::value, "CVec2 shares memory with records");
static_assert(sizeof(CVec2<float>) == 2 * sizeof(float), "CVec2<float> is exactly two floats");

}  // namespace vrk

#endif  // VRK_MATH_CVEC2_H
