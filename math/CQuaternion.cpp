/*
 * Converts rotations between quaternions, row-major matrices and an angle with an axis. The two
 * From functions replace all four components, so the earlier value of the quaternion does not
 * matter, while the two To functions leave it unchanged. Only FromRotationMatrix chooses a sign,
 * so a quaternion with negative W comes back from a trip through a matrix as its negative, which
 * is the same rotation.
 */
#include "vrk/math/CQuaternion.h"

#include <cmath>

namespace vrk {

// Intermediate results are computed in double so that float inputs keep their full precision.

CQuaternion::CQuaternion(float angle, const CVec3<float>& axis) : CQuaternion() {
    FromAngleAxis(angle, axis);
}

void CQuaternion::ToRotationMatrix(CMatrix3<float>& matrix) const {
    const double w = W, x = X, y = Y, z = Z;
    const double normSquared = w * w + x * x + y * y + z * z;
    // Dividing by the squared norm makes the matrix that of the normalised quaternion.
    const double s = normSquared == 0.0 ? 0.0 : 2.0 / normSquared;
    // The factor 2 is already in s, and s = 0 clears every product, leaving the identity for the
    // zero quaternion. A quarter turn about Z has w = z = 0.7071 and s = 2, so zz = wz = 1 and the
    // first row becomes 0, -1, 0.
    const double xx = s * x * x, yy = s * y * y, zz = s * z * z;
    const double xy = s * x * y, xz = s * x * z, yz = s * y * z;
    const double wx = s * w * x, wy = s * w * y, wz = s * w * z;
    matrix = CMatrix3<float>(static_cast<float>(1.0 - yy - zz), static_cast<float>(xy - wz),
                             static_cast<float>(xz + wy),  //
                             static_cast<float>(xy + wz), static_cast<float>(1.0 - xx - zz),
                             static_cast<float>(yz - wx),  //
                             static_cast<float>(xz - wy), static_cast<float>(yz + wx),
                             static_cast<float>(1.0 - xx - yy));
}

void CQuaternion::FromRotationMatrix(const CMatrix3<float>& matrix) {
    const double m00 = matrix(0, 0), m01 = matrix(0, 1), m02 = matrix(0, 2);
    const double m10 = matrix(1, 0), m11 = matrix(1, 1), m12 = matrix(1, 2);
    const double m20 = matrix(2, 0), m21 = matrix(2, 1), m22 = matrix(2, 2);
    const double trace = m00 + m11 + m22;
    double w, x, y, z;
    // Derive the quaternion from its largest component, which keeps the divisor far from zero.
    if (trace > 0.0) {
        // For a rotation matrix 1 + trace is 4w², and m21 - m12 is 4wx. The identity has trace 3,
        // so s = 4 and w = 1.
        const double s = 2.0 * std::sqrt(1.0 + trace);  // 4w
        w = 0.25 * s;
        x = (m21 - m12) / s;
        y = (m02 - m20) / s;
        z = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        // A half turn about X has diagonal 1, -1, -1, so s = 4, x = 1 and w = 0.
        const double s = 2.0 * std::sqrt(1.0 + m00 - m11 - m22);  // 4x
        w = (m21 - m12) / s;
        x = 0.25 * s;
        y = (m01 + m10) / s;
        z = (m02 + m20) / s;
    } else if (m11 > m22) {
        const double s = 2.0 * std::sqrt(1.0 + m11 - m00 - m22);  // 4y
        w = (m02 - m20) / s;
        x = (m01 + m10) / s;
        y = 0.25 * s;
        z = (m12 + m21) / s;
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m22 - m00 - m11);  // 4z
        w = (m10 - m01) / s;
        x = (m02 + m20) / s;
        y = (m12 + m21) / s;
        z = 0.25 * s;
    }
    // The last three branches can give a negative w; all four components flip together to keep the
    // rotation.
    const double sign = w < 0.0 ? -1.0 : 1.0;
    W = static_cast<float>(sign * w);
    X = static_cast<float>(sign * x);
    Y = static_cast<float>(sign * y);
    Z = static_cast<float>(sign * z);
}

void CQuaternion::ToAngleAxis(float& angle, CVec3<float>& axis) const {
    const double x = X, y = Y, z = Z;
    // No normalising is needed, as a common scale cancels in atan2. Negative W gives angles above
    // pi: W = -0.7071 with Z = 0.7071 is 270 degrees about Z.
    const double vectorLength = std::sqrt(x * x + y * y + z * z);
    // atan2 of a non-negative sine part gives a half angle in [0, pi], precise also near 0 and pi.
    angle = static_cast<float>(2.0 * std::atan2(vectorLength, static_cast<double>(W)));
    if (vectorLength > 0.0) {
        axis = CVec3<float>(static_cast<float>(x / vectorLength), static_cast<float>(y / vectorLength),
                            static_cast<float>(z / vectorLength));
    } else {
        axis = CVec3<float>(1.0f, 0.0f, 0.0f);
    }
}

void CQuaternion::FromAngleAxis(float angle, const CVec3<float>& axis) {
    const double x = axis.X, y = axis.Y, z = axis.Z;
    const double axisLength = std::sqrt(x * x + y * y + z * z);
    if (axisLength == 0.0) {
        *this = CQuaternion();
        return;
    }
    const double halfAngle = 0.5 * static_cast<double>(angle);
    // Dividing here normalises the axis too: axis (0, 0, 2) with angle pi gives scale 0.5 and Z =
    // 1.
    const double scale = std::sin(halfAngle) / axisLength;
    W = static_cast<float>(std::cos(halfAngle));
    X = static_cast<float>(x * scale);
    Y = static_cast<float>(y * scale);
    Z = static_cast<float>(z * scale);
}

}  // namespace vrk
