// Conversions between the UE and VRK axis conventions, and to math-layer matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "vrk/format/FTransform.h"
#include "vrk/scene/CoordinateConversion.h"

namespace vrk {
namespace {

constexpr double kPi = 3.14159265358979323846;

using VectorConversion = void (*)(const FVector&, FVector&);

// All four functions are held to one rule, negating Y and nothing else, so the first test can
// apply any entry twice and expect its input back. A conversion that also scaled or swapped axes
// could not join this table.
const VectorConversion kVectorConversions[] = {ConvertPositionUE2VRK, ConvertPositionVRK2UE,
                                               ConvertDirectionUE2VRK, ConvertDirectionVRK2UE};

// Compares object bytes, so -0.0f and 0.0f differ here although == calls them equal. T must have
// no padding, since padding bytes are unspecified and could make equal values look different.
template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

std::uint32_t BitsOf(float value) {
    std::uint32_t bits;
    // Copying the bytes is the defined way to read a float's representation; a pointer cast would
    // break the aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Transforms with unit rotations (fixed seed), general scales and translations.
std::vector<FTransform> SampleTransforms() {
    // The quaternion arguments run X, Y, Z, W, so the last two samples are half turns (W = 0)
    // about Z and Y. The default FTransform has a zero scale, unlike the others.
    std::vector<FTransform> samples = {
        FTransform(), FTransform(FVector(1, 2, 3), FVector(1, 1, 1), FQuaternion()),
        FTransform(FVector(-4, 0, 2), FVector(2, 3, 4), FQuaternion(0, 0, 1, 0)),
        FTransform(FVector(0, 5, 0), FVector(1, 1, 1), FQuaternion(0, 1, 0, 0))};
    std::mt19937 random(42);
    std::normal_distribution<float> component(0.0f, 1.0f);
    std::uniform_real_distribution<float> scale(0.1f, 4.0f);
    for (int i = 0; i < 100; ++i) {
        // These four draws happen left to right because they are separate declarators. The draws
        // passed as arguments below may be evaluated in another order by another compiler, so no
        // test may rely on exact sample values, only on properties that hold for any unit
        // rotation.
        float w = component(random), x = component(random), y = component(random), z = component(random);
        // Four normal draws divided by their length give a direction spread evenly over the unit
        // quaternions, so no rotation axis or angle is favoured.
        const float length = std::sqrt(w * w + x * x + y * y + z * z);
        samples.emplace_back(FVector(component(random), component(random), component(random)),
                             FVector(scale(random), scale(random), scale(random)),
                             FQuaternion(x / length, y / length, z / length, w / length));
    }
    return samples;
}

// The XZ mirror M R M of a column-vector rotation matrix: negate the entries of row 1 and column 1
// except their shared diagonal element.
CMatrix3<float> MirroredInXZ(const CMatrix3<float>& m) {
    CMatrix3<float> mirrored = m;
    for (int i = 0; i < 3; ++i) {
        // The element at (1, 1) lies in both the row and the column, so the mirror negates it
        // twice and it keeps its sign.
        if (i == 1) continue;
        mirrored(1, i) = -m(1, i);
        mirrored(i, 1) = -m(i, 1);
    }
    return mirrored;
}

void ExpectMatrixNear(const CMatrix3<float>& actual, const CMatrix3<float>& expected,
                      double tolerance = 2e-6) {
    // The streamed index is the flat element number, which tells which of the nine entries failed.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

TEST(ConvertPosition, EveryVectorConversionMirrorsYAndUndoesItself) {
    for (VectorConversion convert : kVectorConversions) {
        FVector converted;
        convert(FVector(1, 2, 3), converted);
        EXPECT_TRUE(SameBits(converted, FVector(1, -2, 3)));
        FVector back;
        convert(converted, back);
        EXPECT_TRUE(SameBits(back, FVector(1, 2, 3)));

        // A zero Y must come out as -0.0f, so the conversion has to flip the sign; computing 0 - Y
        // would give +0.0f. Only the bits can show this, because == treats both zeros as equal.
        convert(FVector(4, 0, 5), converted);
        EXPECT_EQ(BitsOf(converted.Y), BitsOf(-0.0f));

        // Input and output are the same object here, so the result must not depend on components
        // that were already overwritten.
        FVector inPlace(7, 8, 9);
        convert(inPlace, inPlace);
        EXPECT_TRUE(SameBits(inPlace, FVector(7, -8, 9)));
    }
}

// The expected quaternion has W and Y negated. Since q and -q are the same rotation, that equals
// keeping W and Y and negating X and Z, which is the rotation as seen in a mirror that flips Y.
TEST(ConvertTransformUE2VRK, DefaultTransformGivesNegativeZeroYAndNegatedIdentity) {
    FTransform converted;
    ConvertTransformUE2VRK(FTransform(), converted);
    EXPECT_TRUE(SameBits(converted.Translation, FVector(0, -0.0f, 0)));
    EXPECT_TRUE(SameBits(converted.Scale, FVector(0, 0, 0)));
    FQuaternion expected;
    expected.W = -1;
    expected.Y = -0.0f;
    EXPECT_TRUE(SameBits(converted.Rotation, expected));
    // W = -1 is still the identity rotation. A tolerance of 0 demands equal values but lets -0.0f
    // pass for 0.0f, which a bit comparison would reject.
    ExpectMatrixNear(ConvertFQuaternionToVRKMatrix(converted.Rotation), CMatrix3<float>::Identity(), 0);
}

// Bit-exact equality can be asked for because sign flips lose no precision. The in-place result is
// compared with the separate one to show that aliasing changes nothing.
TEST(ConvertTransformUE2VRK, TwiceGivesTheInputBackExactlyAndWorksInPlace) {
    for (const FTransform& original : SampleTransforms()) {
        FTransform once, twice;
        ConvertTransformUE2VRK(original, once);
        ConvertTransformUE2VRK(once, twice);
        EXPECT_TRUE(SameBits(twice, original));

        FTransform inPlace = original;
        ConvertTransformUE2VRK(inPlace, inPlace);
        EXPECT_TRUE(SameBits(inPlace, once));
    }
}

TEST(ConvertTransform, BothDirectionsMirrorTheRotationInTheXZPlane) {
    for (const FTransform& original : SampleTransforms()) {
        // The expected value is built from the matrix, not from the quaternion, so it does not
        // repeat the sign rule under test. Matrices also hide the difference between q and -q,
        // which either direction may return.
        const CMatrix3<float> mirrored = MirroredInXZ(ConvertFQuaternionToVRKMatrix(original.Rotation));
        FTransform toVRK, toUE;
        ConvertTransformUE2VRK(original, toVRK);
        ConvertTransformVRK2UE(original, toUE);
        ExpectMatrixNear(ConvertFQuaternionToVRKMatrix(toVRK.Rotation), mirrored);
        ExpectMatrixNear(ConvertFQuaternionToVRKMatrix(toUE.Rotation), mirrored);
        EXPECT_TRUE(SameBits(toUE.Translation, toVRK.Translation));
        EXPECT_TRUE(SameBits(toUE.Scale, original.Scale));
    }
}

TEST(ConvertTransformVRK2UE, RebuildsTheQuaternionFromTheMirroredAngleAxis) {
    // 2 pi is taken as the float 6.2831855 (0x40C90FDB): the rotation by 2 pi - a about the mirrored
    // axis has W = cos(pi - a / 2) = -W of the input and the mirrored vector part.
    for (const FTransform& original : SampleTransforms()) {
        FTransform converted;
        ConvertTransformVRK2UE(original, converted);
        const FQuaternion& in = original.Rotation;
        const FQuaternion& out = converted.Rotation;
        // Going through angle and axis rounds, so these checks need a tolerance where UE2VRK is
        // exact. For a quarter turn about Y the input has W = Y = 0.7071 and the output W = Y =
        // -0.7071.
        EXPECT_NEAR(out.W, -in.W, 2e-6);
        EXPECT_NEAR(out.X, in.X, 2e-6);
        EXPECT_NEAR(out.Y, -in.Y, 2e-6);
        EXPECT_NEAR(out.Z, in.Z, 2e-6);
    }
}

TEST(ConvertTransformVRK2UE, FullTurnIsTwoPiRoundedToFloat) {
    // The identity has angle 0, so the result is the rotation by 6.2831855 (not 2 pi, not 6.2832)
    // about (1, 0, 0): its X is sin(6.2831855 / 2), about -8.74e-8, instead of 0 or -7.3e-6.
    FTransform converted;
    ConvertTransformVRK2UE(FTransform(), converted);
    // The cosine of a half angle that misses pi by about 8.7e-8 differs from -1 by roughly 4e-15,
    // far below float precision, so W is exactly -1 while X still shows the error.
    EXPECT_EQ(converted.Rotation.W, -1.0f);
    EXPECT_NEAR(converted.Rotation.X, -8.742278e-8, 1e-13);
    EXPECT_EQ(converted.Rotation.Y, 0.0f);
    EXPECT_EQ(converted.Rotation.Z, 0.0f);
}

TEST(ConvertTransformVRK2UE, WorksInPlaceAndUndoesUE2VRKAsARotation) {
    for (const FTransform& original : SampleTransforms()) {
        FTransform roundTrip;
        ConvertTransformUE2VRK(original, roundTrip);
        ConvertTransformVRK2UE(roundTrip, roundTrip);
        // Translation and scale return bit for bit, as Y is flipped twice and the scale is passed
        // through. The rotation is compared only within the matrix tolerance because VRK2UE
        // rebuilds it from angle and axis.
        EXPECT_TRUE(SameBits(roundTrip.Translation, original.Translation));
        EXPECT_TRUE(SameBits(roundTrip.Scale, original.Scale));
        ExpectMatrixNear(ConvertFQuaternionToVRKMatrix(roundTrip.Rotation),
                         ConvertFQuaternionToVRKMatrix(original.Rotation));
    }
}

TEST(ConvertFQuaternionToVRKMatrix, GivesTheQuaternionsOwnRotationWithoutMirroring) {
    const float half = static_cast<float>(std::sqrt(0.5));
    // A quarter turn about +Z carries +X to +Y (columns hold the images of the axes).
    const CMatrix3<float> quarterTurn = ConvertFQuaternionToVRKMatrix(FQuaternion(0, 0, half, half));
    // The nine arguments read row by row, so the first column is (0, 1, 0), the image of +X.
    ExpectMatrixNear(quarterTurn, CMatrix3<float>(0, -1, 0, 1, 0, 0, 0, 0, 1));
    EXPECT_EQ(ConvertFQuaternionToVRKMatrix(FQuaternion()), CMatrix3<float>::Identity());
}

TEST(ConvertFTransformToVRKMatrix, IdentityRotationGivesScaleDiagonalAndMirroredTranslation) {
    const CMatrix4<float> m =
        ConvertFTransformToVRKMatrix(FTransform(FVector(5, 6, 7), FVector(2, 3, 4), FQuaternion()));
    // The flat index is 4 * row + column: 0, 5 and 10 lie on the diagonal, and 12 to 14 are the
    // bottom row, where the row-vector form keeps the translation. Y is negated only there, since
    // mirroring both sides of a diagonal scale cancels out.
    CMatrix4<float> expected = CMatrix4<float>::Zero();
    expected[0] = 2;
    expected[5] = 3;
    expected[10] = 4;
    expected[12] = 5;
    expected[13] = -6;
    expected[14] = 7;
    expected[15] = 1;
    EXPECT_EQ(m, expected);
}

TEST(ConvertFTransformToVRKMatrix, ZeroScaleComponentZeroesItsRowOnly) {
    const float half = static_cast<float>(std::sqrt(0.5));
    const CMatrix4<float> m = ConvertFTransformToVRKMatrix(
        FTransform(FVector(5, 6, 7), FVector(2, 0, 4), FQuaternion(half, 0, 0, half)));
    // In row-vector form, row i is the scale of axis i times the image of that axis, so a zero Y
    // scale clears row 1 and no other. The translation in row 3 is added after scaling and stays
    // whole.
    for (int column = 0; column < 4; ++column) EXPECT_EQ(m(1, column), 0.0f) << column;
    EXPECT_NE(m(0, 0), 0.0f);
    EXPECT_EQ(m[12], 5.0f);
    EXPECT_EQ(m[13], -6.0f);
    EXPECT_EQ(m[14], 7.0f);
    EXPECT_EQ(m[15], 1.0f);
    EXPECT_EQ(m[3], 0.0f);
    EXPECT_EQ(m[7], 0.0f);
    EXPECT_EQ(m[11], 0.0f);
}

TEST(ConvertFTransformToVRKMatrix, MovesMirroredPointsWhereTheUETransformMovesThePoints) {
    // UE: p' = R (scale * p) + t. The VRK matrix, in row-vector form, applied to the mirrored point
    // must give the mirrored p'.
    const double points[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, -2, 3}};
    for (const FTransform& transform : SampleTransforms()) {
        const CMatrix4<float> m = ConvertFTransformToVRKMatrix(transform);
        const CMatrix3<float> r = ConvertFQuaternionToVRKMatrix(transform.Rotation);
        // For the second sample, t = (1, 2, 3) with unit scale, and the point (0, 1, 0): p' = (1,
        // 3, 3), mirrored (1, -3, 3). The matrix route gives Y = -1 * m(1, 1) + m(3, 1) = -1 - 2 =
        // -3.
        for (const auto& p : points) {
            const double scaled[3] = {p[0] * transform.Scale.X, p[1] * transform.Scale.Y,
                                      p[2] * transform.Scale.Z};
            double expected[3];
            for (int i = 0; i < 3; ++i) {
                expected[i] = r(i, 0) * scaled[0] + r(i, 1) * scaled[1] + r(i, 2) * scaled[2] +
                              transform.Translation[i];
            }
            expected[1] = -expected[1];
            const double mirroredPoint[4] = {p[0], -p[1], p[2], 1};
            for (int column = 0; column < 4; ++column) {
                double sum = 0;
                for (int row = 0; row < 4; ++row) sum += mirroredPoint[row] * m(row, column);
                // The last column must yield 1, which shows that the matrix stays affine. The
                // tolerance is wider than for rotations because scales up to 4 and the sums
                // enlarge the rounding error.
                EXPECT_NEAR(sum, column < 3 ? expected[column] : 1.0, 2e-5);
            }
        }
    }
}

}  // namespace
}  // namespace vrk
