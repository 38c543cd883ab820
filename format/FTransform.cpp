/*
 * Turns a placement into matrices for row vectors: the math library expands the quaternion, then
 * the result is transposed and its rows are scaled. Both matrix methods share that block, but only
 * `getMatrix3` may replace the rotation first, so their results can differ.
 */
#include "format/FTransform.h"

#include <cmath>

namespace vrk {
namespace {

CMatrix3<float> rotationMatrixOf(const CQuaternion& rotation) {
    CMatrix3<float> matrix = CMatrix3<float>::Identity();
    rotation.ToRotationMatrix(matrix);
    return matrix;
}

// Row i of the block is column i of the rotation scaled by the i-th scale component.
FMatrix3 scaledTransposedBlock(const CMatrix3<float>& rotation, const FVector& scale) {
    FMatrix3 block(FMatrix3::Zero);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) block.M[3 * i + j] = scale[i] * rotation.Elements[3 * j + i];
    }
    return block;
}

// A NaN on either side compares false and so counts as a difference.
bool differsByAtMost(float a, float b, double tolerance) {
    return std::fabs(static_cast<double>(a) - static_cast<double>(b)) <= tolerance;
}

}  // namespace

FTransform::FTransform(const FMatrix3&, const FVector&) {}

FTransform::FTransform(const CMatrix4<float>&) {}

FMatrix3 FTransform::getMatrix3() const {
    CMatrix3<float> rotation = rotationMatrixOf(Rotation);
    CQuaternion recovered;
    recovered.FromRotationMatrix(rotation);
    const double tolerance = 1e-12;
    // A quaternion and its negation describe the same rotation, so at most one of the two can
    // match the recovered value.
    if (differsByAtMost(recovered.X, Rotation.X, tolerance) &&
        differsByAtMost(recovered.Y, Rotation.Y, tolerance) &&
        differsByAtMost(recovered.Z, Rotation.Z, tolerance) &&
        differsByAtMost(recovered.W, Rotation.W, tolerance)) {
        return scaledTransposedBlock(rotation, Scale);
    }
    recovered.FromRotationMatrix(rotation);
    float angle = 0.0f;
    CVec3<float> axis(0.0f, 0.0f, 0.0f);
    recovered.ToAngleAxis(angle, axis);
    // An angle of 1.5708 becomes 4.7124, about the same axis.
    recovered.FromAngleAxis(6.2832f - angle, axis);
    recovered.ToRotationMatrix(rotation);
    return scaledTransposedBlock(rotation, Scale);
}

CMatrix4<float> FTransform::toVRKMatrix() const {
    const FMatrix3 block = scaledTransposedBlock(rotationMatrixOf(Rotation), Scale);
    CMatrix4<float> matrix = CMatrix4<float>::Identity();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) matrix.Elements[4 * i + j] = block.M[3 * i + j];
    }
    // Translation stays unscaled: with no rotation, scale 2 and translation (5, 0, 0), point (1,
    // 0, 0) lands at (7, 0, 0).
    matrix.Elements[12] = Translation.X;
    matrix.Elements[13] = Translation.Y;
    matrix.Elements[14] = Translation.Z;
    return matrix;
}

}  // namespace vrk
