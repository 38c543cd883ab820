#ifndef VRK_FORMAT_FMATRIX3_H
#define VRK_FORMAT_FMATRIX3_H

#include <cstring>
#include <type_traits>

#include "vrk/format/FVector.h"
#include "vrk/math/CMatrix3.h"

namespace vrk {

/// A 3 x 3 matrix of 32-bit floats, row-major: element (row r, column c) is `M[3 * r + c]`.
/// Its memory layout is that of `CMatrix3<float>`. It is never stored in a file.
struct FMatrix3 {
    enum ConstructMethod { Zero = 0, Identity = 1 };

    float M[9];

    /// `Identity` (the default) gives the identity, `Zero` the zero matrix; any other value gives
    /// unspecified elements (this implementation zeroes them).
    FMatrix3(ConstructMethod method = Identity) {
        if (method == Identity) {
            MakeIdentity();
        } else {
            MakeZero();
        }
    }
    /// The three vectors become rows 0, 1 and 2.
    FMatrix3(const FVector& row0, const FVector& row1, const FVector& row2)
        : M{row0.X, row0.Y, row0.Z, row1.X, row1.Y, row1.Z, row2.X, row2.Y, row2.Z} {}
    /// Copies the nine floats of a math-library matrix unchanged.
    explicit FMatrix3(const CMatrix3<float>& matrix) { std::memcpy(M, &matrix, sizeof(M)); }

    /// Element (row, column); both must lie in 0 to 2, nothing checks them.
    float& operator()(int row, int column) { return M[3 * row + column]; }
    const float& operator()(int row, int column) const { return M[3 * row + column]; }

    void MakeIdentity() {
        MakeZero();
        M[0] = M[4] = M[8] = 1.0f;
    }
    void MakeZero() {
        for (float& element : M) element = 0.0f;
    }

    /// The same memory seen as a math-library matrix (no copy).
    CMatrix3<float>& asVRKMatrix() { return *reinterpret_cast<CMatrix3<float>*>(this); }
    const CMatrix3<float>& asVRKMatrix() const { return *reinterpret_cast<const CMatrix3<float>*>(this); }
    operator CMatrix3<float>&() { return asVRKMatrix(); }
    operator const CMatrix3<float>&() const { return asVRKMatrix(); }
};

static_assert(sizeof(FMatrix3) == 9 * sizeof(float), "FMatrix3 must be nine packed floats");
static_assert(sizeof(CMatrix3<float>) == sizeof(FMatrix3), "FMatrix3 shares its layout with CMatrix3<float>");
static_assert(std::is_standard_layout<FMatrix3>::value, "FMatrix3 must be standard layout");

}  // namespace vrk

#endif  // VRK_FORMAT_FMATRIX3_H
