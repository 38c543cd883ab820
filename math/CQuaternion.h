// CQuaternion: rotations as quaternions in the vrk math layer.
#ifndef VRK_MATH_CQUATERNION_H
#define VRK_MATH_CQUATERNION_H

#include <type_traits>

#include "vrk/math/CMatrix3.h"
#include "vrk/math/CVec3.h"

namespace vrk {

/// A quaternion W + X i + Y j + Z k of 32-bit floats, stored as the four floats W, X, Y, Z in this
/// order with nothing around them, so records with the same layout may share its memory
/// (`FQuaternion` does).
///
/// Conventions: right-handed rotations (a positive angle about an axis turns counter-clockwise when
/// the axis points at the viewer); rotation matrices are `CMatrix3<float>`, row-major, acting on column
/// vectors (v' = R v); angles are radians. A unit quaternion q and its negative -q describe the same
/// rotation. The operations never fail: non-finite input gives non-finite output, and a quaternion
/// that is not of unit length is treated as the unit quaternion in its direction where stated.
class CQuaternion {
  public:
    float W;
    float X;
    float Y;
    float Z;

    /// The identity rotation (W 1, X 0, Y 0, Z 0).
    constexpr CQuaternion() : W(1), X(0), Y(0), Z(0) {}
    /// The quaternion with these components, given in storage order (W first).
    constexpr CQuaternion(float w, float x, float y, float z) : W(w), X(x), Y(y), Z(z) {}
    /// The rotation by `angle` radians about `axis`; same result as `FromAngleAxis`.
    CQuaternion(float angle, const CVec3<float>& axis);

    /// Writes the rotation matrix of this quaternion into all nine elements of `matrix`.
    /// A quaternion that is not of unit length gives the matrix of its normalised direction; the zero
    /// quaternion gives the identity.
    void ToRotationMatrix(CMatrix3<float>& matrix) const;

    /// Sets this quaternion to the unit quaternion of the rotation matrix `matrix` (which should be
    /// orthonormal with determinant 1), choosing the sign with W >= 0. The identity matrix gives
    /// exactly (1, 0, 0, 0).
    void FromRotationMatrix(const CMatrix3<float>& matrix);

    /// The rotation of this quaternion as an angle in [0, 2 pi] radians and a unit axis. A quaternion
    /// that is not of unit length is taken in its normalised direction. Without a defined axis (no
    /// rotation, or the zero quaternion) the axis is (1, 0, 0) and the angle 0 or 2 pi.
    void ToAngleAxis(float& angle, CVec3<float>& axis) const;

    /// Sets this quaternion to the unit quaternion of the rotation by `angle` radians about `axis`.
    /// The axis need not be of unit length; the zero axis gives the identity (1, 0, 0, 0), a non-finite
    /// axis or angle a non-finite quaternion.
    void FromAngleAxis(float angle, const CVec3<float>& axis);

    /// Exact component-wise comparison (a NaN component equals nothing; q and -q differ).
    friend bool operator==(const CQuaternion& a, const CQuaternion& b) {
        return a.W == b.W && a.X == b.X && a.Y == b.Y && a.Z == b.Z;
    }
    friend bool operator!=(const CQuaternion& a, const CQuaternion& b) { return !(a == b); }
};

static_assert(std::is_standard_layout<CQuaternion>::value, "CQuaternion shares memory with records");
static_assert(sizeof(CQuaternion) == 4 * sizeof(float), "CQuaternion is exactly four floats");

}  // namespace vrk

#endif  // VRK_MATH_CQUATERNION_H
