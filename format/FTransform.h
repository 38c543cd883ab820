#ifndef VRK_FORMAT_FTRANSFORM_H
#define VRK_FORMAT_FTRANSFORM_H

#include "vrk/format/FMatrix3.h"
#include "vrk/format/FQuaternion.h"
#include "vrk/format/FVector.h"
#include "vrk/math/CMatrix4.h"

namespace vrk {

/// A placement: translation, scale and rotation. In a file it takes exactly 40 bytes: Translation
/// (X, Y, Z), Scale (X, Y, Z), then Rotation as X, Y, Z, W.
struct FTransform {
    FVector Translation;
    /// Note: the default scale is (0, 0, 0), not (1, 1, 1).
    FVector Scale;
    FQuaternion Rotation;

    /// Zero translation, zero scale, identity rotation.
    FTransform() = default;
    FTransform(const FVector& translation, const FVector& scale, const FQuaternion& rotation)
        : Translation(translation), Scale(scale), Rotation(rotation) {}
    /// Decomposes a block in the form `getMatrix3` and `toVRKMatrix` give (row i = Scale[i] times
    /// column i of the rotation matrix) and takes `translation` as it is, so that
    /// `FTransform(t.toVRKMatrix())` gives back t's translation, scale and rotation (the rotation as a
    /// unit quaternion with W >= 0, so q and -q both come back as the one with W >= 0):
    ///   - `Scale` is the length of each row; `Rotation` the rotation whose columns are the rows made
    ///     unit.
    ///   - A block that is no scaled rotation gives the nearest such transform found row by row: the
    ///     rows are made orthogonal in the order X, Y, Z (shear is dropped: X keeps its direction, Y
    ///     loses its part along X, Z is made perpendicular to both); the scale keeps the row lengths.
    ///   - A row of zero length gets scale 0 and a direction that completes the other rows (the
    ///     coordinate axes fill in when fewer than two rows are left; a zero block gives the identity
    ///     rotation and zero scale).
    ///   - A mirrored block (negative determinant) gives a negative `Scale.Z`.
    FTransform(const FMatrix3& matrix, const FVector& translation);
    /// The same for a whole matrix in `toVRKMatrix`'s form: the upper 3 x 3 block decomposed as above,
    /// the translation from elements 12 to 14; elements 3, 7, 11 and 15 are not used.
    explicit FTransform(const CMatrix4<float>& matrix);

    /// The scaled rotation as a 3 x 3 matrix: element (i, j) = Scale[i] * R(j, i), R being the
    /// rotation matrix of `Rotation`. When `Rotation` does not survive a round trip through its
    /// rotation matrix (beyond 1e-12 per component) the rotation is first replaced by the one of
    /// angle 6.2832 - angle about the same axis.
    FMatrix3 getMatrix3() const;

    /// The whole transform as a row-major 4 x 4 matrix in row-vector form (p' = (p, 1) x M): the
    /// upper 3 x 3 block as in `getMatrix3` (without the angle replacement), the translation in
    /// elements 12 to 14, elements 3, 7, 11 zero and element 15 one.
    CMatrix4<float> toVRKMatrix() const;
};

}  // namespace vrk

#endif  // VRK_FORMAT_FTRANSFORM_H
