/*
 * Converts positions, directions and transforms between the two axis conventions by flipping the
 * sign of Y, and turns quaternions and transforms into matrices. The position and direction
 * functions all end in the same mirroring helper. The two transform functions share it for the
 * translation but reach the mirrored rotation by different routes.
 */
#include "vrk/scene/CoordinateConversion.h"

#include "vrk/math/CQuaternion.h"
#include "vrk/math/CVec3.h"

namespace vrk {
namespace {

// 2 pi rounded to float (bit pattern 0x40C90FDB).
constexpr float kFullTurn = 6.2831855f;

const CMatrix3<float> kIdentityMatrix3 = CMatrix3<float>::Identity();

FVector mirroredY(const FVector& vector) { return FVector(vector.X, -vector.Y, vector.Z); }

}  // namespace

void ConvertPositionUE2VRK(const FVector& input, FVector& output) { output = mirroredY(input); }

void ConvertPositionVRK2UE(const FVector& input, FVector& output) { ConvertPositionUE2VRK(input, output); }

void ConvertDirectionUE2VRK(const FVector& input, FVector& output) { ConvertPositionUE2VRK(input, output); }

void ConvertDirectionVRK2UE(const FVector& input, FVector& output) { ConvertPositionUE2VRK(input, output); }

void ConvertTransformUE2VRK(const FTransform& input, FTransform& output) {
    const FQuaternion& rotation = input.Rotation;
    // Mirroring turns angle a about (x, y, z) into -a about (x, -y, z), which is (-X, Y, -Z, W);
    // these signs are that quaternion negated, so it is the same rotation.
    const FQuaternion mirroredRotation(rotation.X, -rotation.Y, rotation.Z, -rotation.W);
    output = FTransform(mirroredY(input.Translation), input.Scale, mirroredRotation);
}

void ConvertTransformVRK2UE(const FTransform& input, FTransform& output) {
    float angle = 0.0f;
    CVec3<float> axis(0.0f, 0.0f, 0.0f);
    input.Rotation.asVRKQuaternion().ToAngleAxis(angle, axis);
    // Half of 2 pi - a is pi - a/2: the cosine changes sign and the sine does not, which gives the
    // signs of the UE to VRK direction.
    const CQuaternion mirroredRotation(kFullTurn - angle, CVec3<float>(axis.X, -axis.Y, axis.Z));
    output = FTransform(mirroredY(input.Translation), input.Scale, FQuaternion(mirroredRotation));
}

CMatrix3<float> ConvertFQuaternionToVRKMatrix(const FQuaternion& rotation) {
    CMatrix3<float> matrix = kIdentityMatrix3;
    rotation.asVRKQuaternion().ToRotationMatrix(matrix);
    return matrix;
}

CMatrix4<float> ConvertFTransformToVRKMatrix(const FTransform& transform) {
    FTransform converted;
    ConvertTransformUE2VRK(transform, converted);
    return converted.toVRKMatrix();
}

}  // namespace vrk
