// CMatrix4: a 4 x 4 matrix of the vrk math layer.
#ifndef VRK_MATH_CMATRIX4_H
#define VRK_MATH_CMATRIX4_H

#include <type_traits>

namespace vrk {

/// A 4 x 4 matrix stored as sixteen consecutive T in row-major order: the element of row r and
/// column c (both 0 to 3) is element 4r + c. The matrix itself carries no convention about row or
/// column vectors; the code that fills it states which one it uses.
/// Value type: copies are independent, no invariants.
template <typename T>
struct CMatrix4 {
    T Elements[16];

    /// The identity matrix.
    constexpr CMatrix4() : Elements{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

    static constexpr CMatrix4 Identity() { return CMatrix4(); }
    static constexpr CMatrix4 Zero() {
        CMatrix4 zero;
        for (T& element : zero.Elements) element = 0;
        return zero;
    }

    /// Element of row `row` and column `column` (element 4 * row + column). Both must lie in 0 to 3;
    /// nothing checks them.
    T& operator()(int row, int column) { return Elements[4 * row + column]; }
    const T& operator()(int row, int column) const { return Elements[4 * row + column]; }

    /// Element by storage index 0 to 15 (unchecked).
    T& operator[](int index) { return Elements[index]; }
    const T& operator[](int index) const { return Elements[index]; }

    T* Data() { return Elements; }
    const T* Data() const { return Elements; }

    /// Exact element-wise comparison (a NaN element equals nothing).
    friend bool operator==(const CMatrix4& a, const CMatrix4& b) {
        for (int i = 0; i < 16; ++i) {
            if (!(a.Elements[i] == b.Elements[i])) return false;
        }
        return true;
    }
    friend bool operator!=(const CMatrix4& a, const CMatrix4& b) { return !(a == b); }
};

static_assert(std::is_standard_layout<CMatrix4<float>>::value, "CMatrix4 has a fixed layout");
static_assert(sizeof(CMatrix4<float>) == 16 * sizeof(float), "CMatrix4<float> is exactly sixteen floats");

}  // namespace vrk

#endif  // VRK_MATH_CMATRIX4_H
