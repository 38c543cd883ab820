// CMatrix3: a 3 x 3 matrix of the vrk math layer.
#ifndef VRK_MATH_CMATRIX3_H
#define VRK_MATH_CMATRIX3_H

#include <type_traits>

namespace vrk {

/// A 3 x 3 matrix stored as nine consecutive T in row-major order: the element of row r and column
/// c (both 0 to 2) is element 3r + c. Matrices act on column vectors (v' = M v), so a rotation
/// matrix holds the images of the X, Y and Z axes in its columns. The layout has nothing around the
/// nine values, so records with the same layout may share its memory (`FMatrix3` does).
/// Value type: copies are independent, no invariants.
template <typename T>
struct CMatrix3 {
    T Elements[9];

    /// The identity matrix.
    constexpr CMatrix3() : Elements{1, 0, 0, 0, 1, 0, 0, 0, 1} {}
    /// The matrix with these nine elements, in storage (row-major) order.
    constexpr CMatrix3(T m0, T m1, T m2, T m3, T m4, T m5, T m6, T m7, T m8)
        : Elements{m0, m1, m2, m3, m4, m5, m6, m7, m8} {}

    static constexpr CMatrix3 Identity() { return CMatrix3(); }
    static constexpr CMatrix3 Zero() { return CMatrix3(0, 0, 0, 0, 0, 0, 0, 0, 0); }

    /// Element of row `row` and column `column` (element 3 * row + column). Both must lie in 0 to 2;
    /// nothing checks them.
    T& operator()(int row, int column) { return Elements[3 * row + column]; }
    const T& operator()(int row, int column) const { return Elements[3 * row + column]; }

    /// Element by storage index 0 to 8 (unchecked).
    T& operator[](int index) { return Elements[index]; }
    const T& operator[](int index) const { return Elements[index]; }

    T* Data() { return Elements; }
    const T* Data() const { return Elements; }

    /// Exact element-wise comparison (a NaN element equals nothing).
    friend bool operator==(const CMatrix3& a, const CMatrix3& b) {
        for (int i = 0; i < 9; ++i) {
            if (!(a.Elements[i] == b.Elements[i])) return false;
        }
        return true;
    }
    friend bool operator!=(const CMatrix3& a, const CMatrix3& b) { return !(a == b); }
};

static_assert(std::is_standard_layout<CMatrix3<float>>::value, "CMatrix3 shares memory with records");
static_assert(sizeof(CMatrix3<float>) == 9 * sizeof(float), "CMatrix3<float> is exactly nine floats");

}  // namespace vrk

#endif  // VRK_MATH_CMATRIX3_H
