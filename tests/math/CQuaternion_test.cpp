// Rotation properties of CQuaternion, checked against independent facts about rotations rather than
// against the formulas the implementation uses.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "vrk/math/CMatrix3.h"
#include "vrk/math/CQuaternion.h"
#include "vrk/math/CVec3.h"

namespace vrk {
namespace {

// Converts quaternions to matrices and to angle and axis, and back, and compares the results with
// references computed here in double. MatrixOf and QuaternionOf wrap the two matrix conversions,
// RotateBySandwich turns a vector without a matrix, and the Expect helpers compare within a
// tolerance or exactly. SampleRotations feeds the same list to the property tests, while the other
// tests use hand-picked rotations whose results are known in advance.
constexpr double kPi = 3.14159265358979323846;
// Absolute bound for values of size about 1. Floats just above 1 lie about 1.2e-7 apart, so this
// leaves room for some 17 rounding steps.
constexpr double kTolerance = 2e-6;

struct Vec {
    double x, y, z;
};

double Norm(const CQuaternion& q) {
    // Widening before each multiplication keeps float rounding of the squares out of the norm.
    return std::sqrt(double(q.W) * q.W + double(q.X) * q.X + double(q.Y) * q.Y + double(q.Z) * q.Z);
}

CQuaternion Scaled(const CQuaternion& q, float factor) {
    return CQuaternion(q.W * factor, q.X * factor, q.Y * factor, q.Z * factor);
}

// Hamilton product a * b, in double.
void Multiply(const double a[4], const double b[4], double out[4]) {
    out[0] = a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3];
    out[1] = a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2];
    out[2] = a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1];
    out[3] = a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0];
}

// The rotation of v by the unit quaternion q as the product q v q*, independent of any matrix.
Vec RotateBySandwich(const CQuaternion& q, const Vec& v) {
    const double qa[4] = {q.W, q.X, q.Y, q.Z};
    // For a unit quaternion the conjugate is the inverse. With norm n the result would come out n
    // * n times too long, so callers must pass unit quaternions.
    const double conjugate[4] = {q.W, -q.X, -q.Y, -q.Z};
    const double pure[4] = {0.0, v.x, v.y, v.z};
    double left[4], result[4];
    Multiply(qa, pure, left);
    Multiply(left, conjugate, result);
    // result[0] is dropped because the product is again a pure quaternion, with a real part of
    // zero up to rounding.
    return {result[1], result[2], result[3]};
}

// Column-vector convention: v' = M v.
Vec Apply(const CMatrix3<float>& m, const Vec& v) {
    return {m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z, m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
            m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z};
}

void ExpectNear(const Vec& actual, const Vec& expected, double tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Equal as rotations: q and -q describe the same one.
void ExpectSameRotation(const CQuaternion& a, const CQuaternion& b, double tolerance = kTolerance) {
    const double dot = double(a.W) * b.W + double(a.X) * b.X + double(a.Y) * b.Y + double(a.Z) * b.Z;
    // For a = (1, 0, 0, 0) and b = (-1, 0, 0, 0) the dot product is -1, so b is negated before the
    // comparison and the two match.
    const double sign = dot < 0 ? -1.0 : 1.0;
    EXPECT_NEAR(a.W, sign * b.W, tolerance);
    EXPECT_NEAR(a.X, sign * b.X, tolerance);
    EXPECT_NEAR(a.Y, sign * b.Y, tolerance);
    EXPECT_NEAR(a.Z, sign * b.Z, tolerance);
}

// Compares without tolerance. Zeros of either sign count as equal, and a NaN component fails.
void ExpectExactly(const CQuaternion& q, float w, float x, float y, float z) {
    EXPECT_EQ(q.W, w);
    EXPECT_EQ(q.X, x);
    EXPECT_EQ(q.Y, y);
    EXPECT_EQ(q.Z, z);
}

CMatrix3<float> MatrixOf(const CQuaternion& q) {
    CMatrix3<float> m;
    q.ToRotationMatrix(m);
    return m;
}

CQuaternion QuaternionOf(const CMatrix3<float>& m) {
    CQuaternion q;
    q.FromRotationMatrix(m);
    return q;
}

// Random unit quaternions (fixed seed) plus the cases where matrix-to-quaternion code usually breaks:
// identity, half turns (W = 0) about each axis and diagonals, and rotations just short of a half turn.
std::vector<CQuaternion> SampleRotations() {
    // Half turns have matrix trace -1. The last entry has trace 4 * 0.25 - 1 = 0 and four
    // components of equal size, so no component stands out as the largest.
    std::vector<CQuaternion> samples = {CQuaternion(),
                                        CQuaternion(-1, 0, 0, 0),
                                        CQuaternion(0, 1, 0, 0),
                                        CQuaternion(0, 0, 1, 0),
                                        CQuaternion(0, 0, 0, 1),
                                        CQuaternion(0, 0.6f, 0.8f, 0),
                                        CQuaternion(0, 0, -0.6f, 0.8f),
                                        CQuaternion(1e-4f, 0.6f, 0, 0.8f),
                                        CQuaternion(0.5f, -0.5f, 0.5f, -0.5f)};
    // The standard fixes the engine's sequence but not the algorithm of normal_distribution, so
    // the samples can differ between standard libraries.
    std::mt19937 random(20201210);
    std::normal_distribution<float> component(0.0f, 1.0f);
    for (int i = 0; i < 300; ++i) {
        // Four independent normal values favour no direction in four dimensions, so dividing by
        // the norm spreads the rotations evenly.
        CQuaternion q(component(random), component(random), component(random), component(random));
        samples.push_back(Scaled(q, static_cast<float>(1.0 / Norm(q))));
    }
    return samples;
}

TEST(CQuaternionMatrix, RotationMatrixIsOrthonormalWithDeterminantOne) {
    for (const CQuaternion& q : SampleRotations()) {
        const CMatrix3<float> m = MatrixOf(q);
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) {
                double dot = 0;
                for (int k = 0; k < 3; ++k) dot += double(m(k, a)) * m(k, b);
                EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, kTolerance) << "columns " << a << ", " << b;
            }
        }
        // Orthonormal columns alone would also admit a reflection, whose determinant is -1. This
        // expansion along the first row rules that out.
        const double determinant = double(m(0, 0)) * (double(m(1, 1)) * m(2, 2) - double(m(1, 2)) * m(2, 1)) -
                                   double(m(0, 1)) * (double(m(1, 0)) * m(2, 2) - double(m(1, 2)) * m(2, 0)) +
                                   double(m(0, 2)) * (double(m(1, 0)) * m(2, 1) - double(m(1, 1)) * m(2, 0));
        EXPECT_NEAR(determinant, 1.0, kTolerance);
    }
}

TEST(CQuaternionMatrix, MatrixRotatesColumnVectorsLikeTheQuaternionProduct) {
    const Vec probes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3, -1.2, 2.5}};
    for (const CQuaternion& q : SampleRotations()) {
        const CMatrix3<float> m = MatrixOf(q);
        // The last probe is about 2.79 long and multiplies the rounding errors of the matrix
        // elements by up to 2.5, hence a bound wider than kTolerance.
        for (const Vec& v : probes) ExpectNear(Apply(m, v), RotateBySandwich(q, v), 1e-5);
    }
}

TEST(CQuaternionMatrix, QuarterTurnsAreRightHanded) {
    const float quarter = static_cast<float>(kPi / 2);
    // A positive quarter turn about each axis carries the next axis onto the one after it.
    ExpectNear(Apply(MatrixOf(CQuaternion(quarter, CVec3<float>(0, 0, 1))), {1, 0, 0}), {0, 1, 0});
    // A transposed matrix would turn the other way and give (0, 0, -1) here.
    ExpectNear(Apply(MatrixOf(CQuaternion(quarter, CVec3<float>(1, 0, 0))), {0, 1, 0}), {0, 0, 1});
    ExpectNear(Apply(MatrixOf(CQuaternion(quarter, CVec3<float>(0, 1, 0))), {0, 0, 1}), {1, 0, 0});
}

TEST(CQuaternionMatrix, QuaternionToMatrixAndBackGivesTheSameRotationWithNonNegativeW) {
    for (const CQuaternion& q : SampleRotations()) {
        const CQuaternion back = QuaternionOf(MatrixOf(q));
        // q and -q have the same matrix, so the sample's sign cannot be recovered. The conversion
        // must return the one with W >= 0: (-1, 0, 0, 0) comes back as (1, 0, 0, 0).
        EXPECT_GE(back.W, 0.0f);
        EXPECT_NEAR(Norm(back), 1.0, kTolerance);
        ExpectSameRotation(back, q);
    }
}

TEST(CQuaternionMatrix, IdentityIsExactBothWays) {
    EXPECT_EQ(MatrixOf(CQuaternion()), CMatrix3<float>::Identity());
    EXPECT_EQ(MatrixOf(CQuaternion(-1, 0, 0, 0)), CMatrix3<float>::Identity());
    ExpectExactly(QuaternionOf(CMatrix3<float>::Identity()), 1, 0, 0, 0);
}

TEST(CQuaternionMatrix, FillsEveryElementWhateverTheMatrixHeldBefore) {
    // MatrixOf starts from the identity and this matrix from zeros. The rotation is a third of a
    // turn about (1, 1, 1), whose matrix has a zero diagonal, so a diagonal element left unwritten
    // would stay 1 there and 0 here.
    CMatrix3<float> filled = CMatrix3<float>::Zero();
    const CQuaternion q(0.5f, 0.5f, 0.5f, 0.5f);
    q.ToRotationMatrix(filled);
    EXPECT_EQ(filled, MatrixOf(q));
}

TEST(CQuaternionMatrix, NonUnitQuaternionGivesTheMatrixOfItsDirection) {
    for (const CQuaternion& q : SampleRotations()) {
        const CMatrix3<float> unit = MatrixOf(q);
        // The conversion has to divide out the norm. Without that, (0, 3, 0, 0) would give 1 - 2 *
        // 9 = -17 at (1, 1) instead of -1.
        const CMatrix3<float> scaled = MatrixOf(Scaled(q, 3.0f));
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(scaled[i], unit[i], kTolerance);
    }
    // The zero quaternion has no direction, and dividing by its norm would give NaN. The identity
    // is the agreed result.
    EXPECT_EQ(MatrixOf(CQuaternion(0, 0, 0, 0)), CMatrix3<float>::Identity());
}

TEST(CQuaternionMatrix, NonFiniteInputGivesNonFiniteOutputWithoutFailing) {
    const float nan = std::nanf("");
    const CMatrix3<float> m = MatrixOf(CQuaternion(nan, 0, 0, 0));
    EXPECT_TRUE(std::isnan(m(0, 0)));
    CMatrix3<float> bad = CMatrix3<float>::Identity();
    bad(1, 1) = nan;
    const CQuaternion q = QuaternionOf(bad);
    // The NaN may surface in whichever component the conversion carries it to, so one is enough.
    EXPECT_TRUE(std::isnan(q.W) || std::isnan(q.X) || std::isnan(q.Y) || std::isnan(q.Z));
}

TEST(CQuaternionAngleAxis, AngleAxisToQuaternionAndBackKeepsAngleAndAxis) {
    std::mt19937 random(7);
    // Stays clear of zero and the full turn, where the vector part vanishes and the axis cannot be
    // recovered.
    std::uniform_real_distribution<float> angles(0.01f, static_cast<float>(2 * kPi) - 0.01f);
    std::normal_distribution<float> component(0.0f, 1.0f);
    for (int i = 0; i < 300; ++i) {
        const float angle = angles(random);
        CVec3<float> axis(component(random), component(random), component(random));
        const float length = axis.Length();
        // ToAngleAxis returns a unit axis, so the input must have length 1 to be comparable.
        axis = CVec3<float>(axis.X / length, axis.Y / length, axis.Z / length);

        // Lies outside the valid range, so an angle that is never written fails the check below.
        float angleBack = -1;
        CVec3<float> axisBack;
        CQuaternion(angle, axis).ToAngleAxis(angleBack, axisBack);
        EXPECT_NEAR(angleBack, angle, 1e-5);
        ExpectNear({axisBack.X, axisBack.Y, axisBack.Z}, {axis.X, axis.Y, axis.Z}, 1e-4);
    }
}

TEST(CQuaternionAngleAxis, QuaternionToAngleAxisAndBackGivesTheSameQuaternionAndSign) {
    for (const CQuaternion& q : SampleRotations()) {
        float angle = -1;
        CVec3<float> axis;
        q.ToAngleAxis(angle, axis);
        EXPECT_GE(angle, 0.0f);
        // The nearest float to 2 pi lies slightly above it, so a full turn held in float would
        // exceed the bound in double.
        EXPECT_LE(angle, static_cast<float>(2 * kPi));
        EXPECT_NEAR(axis.Length(), 1.0, kTolerance);
        CQuaternion back;
        back.FromAngleAxis(angle, axis);
        // Compared component by component because the sign must survive. A negative W needs an
        // angle beyond half a turn: (-1, 0, 0, 0) comes out as 2 pi, and cos(pi) gives -1 again.
        EXPECT_NEAR(back.W, q.W, kTolerance);
        EXPECT_NEAR(back.X, q.X, kTolerance);
        EXPECT_NEAR(back.Y, q.Y, kTolerance);
        EXPECT_NEAR(back.Z, q.Z, kTolerance);
    }
}

TEST(CQuaternionAngleAxis, AngleAxisRotationTurnsVectorsAboutTheAxisByTheAngle) {
    // A vector perpendicular to the axis turns by exactly the angle; the axis itself stays put.
    const CVec3<float> axis(0, 0.6f, 0.8f);
    const Vec perpendicular = {1, 0, 0};
    // The last two angles exceed pi, where the sine is negative, so a turn taken the wrong way
    // round would show.
    for (double angle : {0.3, 1.0, 2.5, 4.0, 6.0}) {
        const CMatrix3<float> m = MatrixOf(CQuaternion(static_cast<float>(angle), axis));
        ExpectNear(Apply(m, {0, 0.6, 0.8}), {0, 0.6, 0.8});
        const Vec turned = Apply(m, perpendicular);
        EXPECT_NEAR(turned.x, std::cos(angle), kTolerance);
        // The turned vector leans towards axis x perpendicular = (0, 0.8, -0.6) for a positive angle.
        EXPECT_NEAR(turned.y * 0.8 - turned.z * 0.6, std::sin(angle), kTolerance);
    }
}

TEST(CQuaternionAngleAxis, ConstructorMatchesFromAngleAxisAndAxisLengthDoesNotMatter) {
    // Its length is sqrt(1 + 4 + 4) = 3, so the thirds used below are the same axis at unit
    // length.
    const CVec3<float> axis(1, -2, 2);
    CQuaternion fromCall;
    fromCall.FromAngleAxis(1.25f, axis);
    ExpectExactly(CQuaternion(1.25f, axis), fromCall.W, fromCall.X, fromCall.Y, fromCall.Z);
    EXPECT_NEAR(Norm(fromCall), 1.0, kTolerance);
    ExpectSameRotation(CQuaternion(1.25f, CVec3<float>(1.0f / 3, -2.0f / 3, 2.0f / 3)), fromCall);
}

TEST(CQuaternionAngleAxis, RotationsWithoutAxisHaveAUnitAxisAndAnAngleOfZeroOrFullTurn) {
    float angle = -1;
    CVec3<float> axis;
    CQuaternion().ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    // Any axis would describe this rotation. Callers get a fixed unit vector instead of a zero or
    // NaN one.
    EXPECT_EQ(axis, CVec3<float>(1, 0, 0));
    CQuaternion(-1, 0, 0, 0).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 2 * kPi, 1e-6);
    EXPECT_EQ(axis, CVec3<float>(1, 0, 0));

    // Starts away from the identity, so the call itself must write the result for a zero axis.
    CQuaternion fromZeroAxis(0.25f, 0.5f, 0.5f, 0.5f);
    fromZeroAxis.FromAngleAxis(1.0f, CVec3<float>());
    ExpectExactly(fromZeroAxis, 1, 0, 0, 0);
}

}  // namespace
}  // namespace vrk
