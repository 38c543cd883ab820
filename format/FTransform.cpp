#include "vrk/format/FTransform.h"

#include <cmath>
#include <vector>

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

using Vec = CVec3<double>;

double dot(const Vec& a, const Vec& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
Vec cross(const Vec& a, const Vec& b) {
    return Vec(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X);
}
Vec scaled(const Vec& a, double factor) { return Vec(a.X * factor, a.Y * factor, a.Z * factor); }
Vec minus(const Vec& a, const Vec& b) { return Vec(a.X - b.X, a.Y - b.Y, a.Z - b.Z); }
double length(const Vec& a) { return std::sqrt(dot(a, a)); }

// Below this a row counts as zero: its direction is taken from the other rows.
constexpr double kNegligibleLength = 1e-12;

// `candidate` without its parts along the (unit, orthogonal) `basis` vectors, made unit; false when
// nothing is left of it.
bool orthonormalised(Vec candidate, const std::vector<Vec>& basis, Vec& unit) {
    for (const Vec& axis : basis) candidate = minus(candidate, scaled(axis, dot(candidate, axis)));
    const double size = length(candidate);
    if (size <= kNegligibleLength) return false;
    unit = scaled(candidate, 1.0 / size);
    return true;
}

// The scale and rotation of a block (row i = scale i times column i of the rotation): the scale is
// the rows' lengths; the rotation's columns are the rows made orthonormal in the order X, Y, Z. A row
// without a direction of its own (zero, or along the rows before it) takes one from the coordinate
// axes that completes the others; a mirrored block (negative determinant) gives a negative Z scale.
void decompose(const FMatrix3& block, FVector& scale, FQuaternion& rotation) {
    Vec rows[3];
    for (int i = 0; i < 3; ++i) {
        rows[i] = Vec(block.M[3 * i], block.M[3 * i + 1], block.M[3 * i + 2]);
        scale[i] = static_cast<float>(length(rows[i]));
    }
    // The rows' own directions, made orthonormal in the order X, Y, Z.
    Vec columns[3];
    bool found[3] = {false, false, false};
    std::vector<Vec> basis;
    for (int i = 0; i < 3; ++i) {
        found[i] = orthonormalised(rows[i], basis, columns[i]);
        if (found[i]) basis.push_back(columns[i]);
    }
    // Fewer than two: one more from the coordinate axes (X when none is left at all).
    const Vec axes[3] = {Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1)};
    for (int i = 0; i < 3 && basis.size() < 2; ++i) {
        if (found[i]) continue;
        for (int axis = 0; axis < 3 && !found[i]; ++axis) {
            found[i] = orthonormalised(axes[axis], basis, columns[i]);
        }
        basis.push_back(columns[i]);
    }
    // The last direction completes a right-handed frame: X = Y x Z, Y = Z x X, Z = X x Y.
    const bool mirrored = found[0] && found[1] && found[2] && dot(rows[2], cross(columns[0], columns[1])) < 0;
    if (found[0] && found[1] && found[2]) columns[2] = cross(columns[0], columns[1]);
    for (int i = 0; i < 3; ++i) {
        if (!found[i]) columns[i] = cross(columns[(i + 1) % 3], columns[(i + 2) % 3]);
    }
    if (mirrored) scale.Z = -scale.Z;
    CMatrix3<float> matrix;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) matrix.Elements[3 * r + c] = static_cast<float>(columns[c][r]);
    }
    CQuaternion quaternion;
    quaternion.FromRotationMatrix(matrix);
    rotation = FQuaternion(quaternion);
}

}  // namespace

FTransform::FTransform(const FMatrix3& matrix, const FVector& translation) : Translation(translation) {
    decompose(matrix, Scale, Rotation);
}

FTransform::FTransform(const CMatrix4<float>& matrix)
    : Translation(matrix.Elements[12], matrix.Elements[13], matrix.Elements[14]) {
    FMatrix3 block(FMatrix3::Zero);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) block.M[3 * i + j] = matrix.Elements[4 * i + j];
    }
    decompose(block, Scale, Rotation);
}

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
