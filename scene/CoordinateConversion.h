// Conversions between the scene's own (VRK) axis convention and Unreal Engine's (UE), and from
// rotation and transform records to math-layer matrices.
#ifndef VRK_SCENE_COORDINATECONVERSION_H
#define VRK_SCENE_COORDINATECONVERSION_H

#include "vrk/format/FQuaternion.h"
#include "vrk/format/FTransform.h"
#include "vrk/format/FVector.h"
#include "vrk/math/CMatrix3.h"
#include "vrk/math/CMatrix4.h"

namespace vrk {

// The two conventions differ only in the sign of the Y axis; positions and scales keep their units.
// Every conversion reads its whole input before writing its output, so `input` and `output` may be
// the same record. None of them fails: non-finite or unnormalised values are passed through the
// rotation math unchanged and its results used as they come. All are pure and thread-safe.

/// output = (X, -Y, Z). The four position and direction conversions are one and the same operation
/// (mirroring in the XZ plane is its own inverse).
void ConvertPositionUE2VRK(const FVector& input, FVector& output);
/// Same as `ConvertPositionUE2VRK`.
void ConvertPositionVRK2UE(const FVector& input, FVector& output);
/// Same as `ConvertPositionUE2VRK`.
void ConvertDirectionUE2VRK(const FVector& input, FVector& output);
/// Same as `ConvertPositionUE2VRK`.
void ConvertDirectionVRK2UE(const FVector& input, FVector& output);

/// A UE transform in the VRK convention: translation (X, -Y, Z), scale copied, rotation
/// (W, X, Y, Z) -> (-W, X, -Y, Z), which is the input rotation mirrored in the XZ plane (the sign
/// of a quaternion does not change its rotation). Applying it twice gives the input back exactly.
void ConvertTransformUE2VRK(const FTransform& input, FTransform& output);

/// A VRK transform in the UE convention: translation (X, -Y, Z), scale copied, and the rotation of
/// angle a about axis (x, y, z) (from `CQuaternion::ToAngleAxis`) replaced by the rotation of angle
/// 2 pi - a (2 pi as a float) about (x, -y, z): the same mirroring as `ConvertTransformUE2VRK`,
/// rebuilt as a unit quaternion.
void ConvertTransformVRK2UE(const FTransform& input, FTransform& output);

/// The rotation matrix of the quaternion itself (no mirroring), from `CQuaternion::ToRotationMatrix`:
/// row-major, acting on column vectors.
CMatrix3<float> ConvertFQuaternionToVRKMatrix(const FQuaternion& rotation);

/// A UE transform as a VRK 4 x 4 matrix: `FTransform::toVRKMatrix` of the transform converted by
/// `ConvertTransformUE2VRK` (row-vector form, translation (X, -Y, Z) in elements 12 to 14).
CMatrix4<float> ConvertFTransformToVRKMatrix(const FTransform& transform);

}  // namespace vrk

#endif  // VRK_SCENE_COORDINATECONVERSION_H
