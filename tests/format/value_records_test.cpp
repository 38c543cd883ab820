#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "ByteBuilder.h"
#include "vrk/format/FCRSceneReader.h"
#include "vrk/format/FCRSceneWriter.h"
#include "vrk/format/FTransform.h"

namespace vrk {
namespace {

template <class Record>
std::string encoded(const Record& record) {
    std::ostringstream out;
    FCRSceneWriter writer(out, NativeByteOrder);
    writer << record;
    return out.str();
}

// Needs a default-constructible record. Reading exactly to the end of the bytes is not a failure;
// asking for more is.
template <class Record>
Record decoded(const std::string& bytes) {
    std::istringstream in(bytes);
    FCRSceneReader reader(in, NativeByteOrder);
    Record record;
    reader >> record;
    EXPECT_FALSE(reader.fail());
    return record;
}

// Constructor and file use the order X, Y, Z, W, while memory starts with W. Copying the object's
// bytes straight into a file would therefore put W first and misplace all four.
TEST(ValueRecords, QuaternionHoldsWFirstAndIsStoredWithWLast) {
    const FQuaternion q(0.1f, 0.2f, 0.3f, 0.9f);
    float memory[4];
    std::memcpy(memory, &q, sizeof(memory));
    EXPECT_EQ(memory[0], 0.9f);
    EXPECT_EQ(memory[1], 0.1f);
    EXPECT_EQ(encoded(q), testing::ByteBuilder().floats({0.1f, 0.2f, 0.3f, 0.9f}).bytes());
    const FQuaternion back = decoded<FQuaternion>(encoded(q));
    EXPECT_EQ(back.W, 0.9f);
    EXPECT_EQ(back.Z, 0.3f);
}

TEST(ValueRecords, EncodingsAreFixedSizeConcatenations) {
    // The arguments are translation, scale and rotation, the same order as in the file; the ten
    // floats count upwards, so any exchange shows.
    const FTransform transform({1, 2, 3}, {4, 5, 6}, FQuaternion(7, 8, 9, 10));
    EXPECT_EQ(encoded(transform), testing::ByteBuilder().floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}).bytes());
    EXPECT_EQ(encoded(FVector(1, 2, 3)), testing::ByteBuilder().floats({1, 2, 3}).bytes());
    EXPECT_EQ(encoded(FVector2D(1, 2)), testing::ByteBuilder().floats({1, 2}).bytes());
    EXPECT_EQ(encoded(FLinearColor(1, 2, 3, 4)), testing::ByteBuilder().floats({1, 2, 3, 4}).bytes());
    FColor color;
    color.setPackedValue(0x11223344u);
    EXPECT_EQ(encoded(color), testing::ByteBuilder().u32(0x11223344u).bytes());
    EXPECT_EQ(decoded<FColor>(encoded(color)).packedValue(), 0x11223344u);
    const FTransform back = decoded<FTransform>(encoded(transform));
    EXPECT_EQ(back.Rotation.W, 10.0f);
    EXPECT_EQ(back.Scale.Y, 5.0f);
}

// The default transform is not the identity: its rotation is, but its scale is zero, so it must be
// given a scale before use.
TEST(ValueRecords, Defaults) {
    const FTransform transform;
    EXPECT_EQ(transform.Scale.X, 0.0f) << "the default scale is zero";
    EXPECT_EQ(transform.Rotation.W, 1.0f);
    EXPECT_EQ(FLinearColor().A, 0.0f);
    EXPECT_EQ(FColor().packedValue(), 0u);
}

// A default-constructed matrix is the identity, unlike the default transform, whose scale is zero.
TEST(ValueRecords, Matrix3ConstructionMethods) {
    FMatrix3 identity;
    identity.MakeIdentity();
    FMatrix3 zero;
    zero.MakeZero();
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(FMatrix3().M[i], identity.M[i]);
        EXPECT_EQ(FMatrix3(FMatrix3::Identity).M[i], identity.M[i]);
        EXPECT_EQ(FMatrix3(FMatrix3::Zero).M[i], zero.M[i]);
    }
    const FMatrix3 rows(FVector(1, 2, 3), FVector(4, 5, 6), FVector(7, 8, 9));
    // The first index is the row and the second the column, both from 0.
    EXPECT_EQ(rows(1, 2), 6.0f);
    EXPECT_EQ(rows(2, 0), 7.0f);
    EXPECT_EQ(FVector(1, 2, 3)[2], 3.0f);
}

TEST(ValueRecords, DefaultTransformMatrixHasZeroBlock) {
    const CMatrix4<float> matrix = FTransform().toVRKMatrix();
    // The zero scale wipes out the rotation part, leaving the first three rows of four elements at
    // zero.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(matrix.Elements[i], 0.0f) << i;
    EXPECT_EQ(matrix.Elements[15], 1.0f);
}

TEST(ValueRecords, TranslationOnlyTransform) {
    const FTransform transform({1, 2, 3}, {1, 1, 1}, FQuaternion());
    const CMatrix4<float> matrix = transform.toVRKMatrix();
    // The translation sits in the last row, elements 12 to 14, as row vectors require.
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(matrix.Elements[i], expected[i]) << i;
    const FMatrix3 block = transform.getMatrix3();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(block.M[i], FMatrix3().M[i]) << i;
}

// A point p as the row (p, 1) times the matrix must land where rotating the scaled point and then
// translating puts it.
TEST(ValueRecords, MatrixTransformsRowVectorsLikeScaleRotateTranslate) {
    const float half = std::sqrt(0.5f);
    // The quaternion holds half the angle: the sine and cosine of 45 degrees are both the root of
    // one half.
    const FTransform transform({5, 6, 7}, {2, 3, 4}, FQuaternion(0, 0, half, half));  // 90 degrees about Z
    const CMatrix4<float> m = transform.toVRKMatrix();
    const float p[3] = {1, 1, 1};
    float out[3];
    // The rows are (0, 2, 0), (-3, 0, 0) and (0, 0, 4), with (5, 6, 7) below, and they add up to
    // (2, 8, 11) for this point. Rotating before scaling would give (3, 9, 11), and a transposed
    // rotation (8, 4, 11), so the uneven scale tells the orders apart.
    for (int j = 0; j < 3; ++j)
        out[j] =
            p[0] * m.Elements[j] + p[1] * m.Elements[4 + j] + p[2] * m.Elements[8 + j] + m.Elements[12 + j];
    // Scaled (2, 3, 4), turned 90 degrees about Z: (-3, 2, 4), then moved by (5, 6, 7).
    EXPECT_NEAR(out[0], 2.0f, 1e-5);
    EXPECT_NEAR(out[1], 8.0f, 1e-5);
    EXPECT_NEAR(out[2], 11.0f, 1e-5);
    const FMatrix3 block = transform.getMatrix3();
    for (int i = 0; i < 3; ++i) {
        // The 3x3 block has a row stride of 3 and the full matrix one of 4, hence the separate
        // index formulas.
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(block(i, j), m.Elements[4 * i + j], 1e-6) << i << "," << j;
    }
}

void expectTransformNear(const FTransform& expected, const FTransform& actual, float tolerance) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual.Translation[i], expected.Translation[i], tolerance) << "translation " << i;
        EXPECT_NEAR(actual.Scale[i], expected.Scale[i], tolerance) << "scale " << i;
    }
    // q and -q are the same rotation; the decomposition gives the one with W >= 0.
    const float sign = (expected.Rotation.W < 0) ? -1.0f : 1.0f;
    EXPECT_NEAR(actual.Rotation.W, sign * expected.Rotation.W, tolerance);
    EXPECT_NEAR(actual.Rotation.X, sign * expected.Rotation.X, tolerance);
    EXPECT_NEAR(actual.Rotation.Y, sign * expected.Rotation.Y, tolerance);
    EXPECT_NEAR(actual.Rotation.Z, sign * expected.Rotation.Z, tolerance);
}

FQuaternion unitQuaternion(float x, float y, float z, float w) {
    const float size = std::sqrt(x * x + y * y + z * z + w * w);
    return FQuaternion(x / size, y / size, z / size, w / size);
}

void expectMatricesNear(const CMatrix4<float>& expected, const CMatrix4<float>& actual, float tolerance) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.Elements[i], expected.Elements[i], tolerance) << i;
}

// A matrix made by toVRKMatrix decomposes into the transform it came from, through either constructor.
TEST(ValueRecords, MatrixConstructorsDecomposeWhatToVRKMatrixMade) {
    const FTransform transforms[] = {
        {{1, 2, 3}, {1, 1, 1}, FQuaternion()},
        {{-4, 0.5f, 9}, {2, 3, 0.25f}, unitQuaternion(0.1f, 0.2f, 0.3f, 0.9f)},
        {{0, 0, 0}, {5, 5, 5}, unitQuaternion(1, 0, 0, 0)},  // half a turn about X: W = 0
        {{7, 8, 9}, {0.5f, 4, 1}, unitQuaternion(-0.3f, 0.8f, 0.1f, -0.5f)},  // W < 0 comes back as -q
        {{1, 1, 1}, {1, 2, -3}, unitQuaternion(0.2f, -0.4f, 0.4f, 0.8f)},  // mirrored on Z
    };
    for (const FTransform& transform : transforms) {
        SCOPED_TRACE(::testing::Message() << "scale " << transform.Scale.X << " " << transform.Scale.Y << " "
                                          << transform.Scale.Z);
        const CMatrix4<float> matrix = transform.toVRKMatrix();
        const FTransform fromMatrix4(matrix);
        expectTransformNear(transform, fromMatrix4, 1e-5f);
        const float rotationLength = std::sqrt(fromMatrix4.Rotation.W * fromMatrix4.Rotation.W +
                                               fromMatrix4.Rotation.X * fromMatrix4.Rotation.X +
                                               fromMatrix4.Rotation.Y * fromMatrix4.Rotation.Y +
                                               fromMatrix4.Rotation.Z * fromMatrix4.Rotation.Z);
        EXPECT_NEAR(rotationLength, 1.0f, 1e-6f);
        expectMatricesNear(matrix, fromMatrix4.toVRKMatrix(), 1e-5f);

        FMatrix3 block(FMatrix3::Zero);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) block.M[3 * i + j] = matrix.Elements[4 * i + j];
        }
        expectTransformNear(transform, FTransform(block, transform.Translation), 1e-5f);
    }
}

// What is no scaled rotation gives the documented nearest transform.
TEST(ValueRecords, MatrixConstructorsOnShearAndZeroScale) {
    // Zero scale (the default transform's matrix): zero scale and the identity rotation.
    const FTransform zero{FTransform().toVRKMatrix()};
    expectTransformNear(FTransform(), zero, 0.0f);

    // One zero row: its scale is 0 and the rotation is the one of the other rows.
    const FTransform flat({1, 2, 3}, {2, 0, 3}, unitQuaternion(0.1f, 0.2f, 0.3f, 0.9f));
    expectTransformNear(flat, FTransform(flat.toVRKMatrix()), 1e-5f);

    // Shear: Y leans along X. X keeps its direction, Y loses its part along X; lengths stay.
    CMatrix4<float> sheared = CMatrix4<float>::Identity();
    sheared.Elements[4] = 1.0f;  // row Y = (1, 1, 0)
    const FTransform unsheared(sheared);
    EXPECT_NEAR(unsheared.Scale.X, 1.0f, 1e-6f);
    EXPECT_NEAR(unsheared.Scale.Y, std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(unsheared.Scale.Z, 1.0f, 1e-6f);
    expectTransformNear(FTransform({0, 0, 0}, unsheared.Scale, FQuaternion()), unsheared, 1e-6f);
}

TEST(ValueRecords, Matrix3OfNegatedQuaternionTakesTheAngleReplacement) {
    // (W -1) is the identity rotation, but the rotation matrix recovers (W 1): the angle path turns
    // by 6.2832 - 0, which is the identity up to the constant's distance from 2 pi.
    const FTransform transform({0, 0, 0}, {1, 1, 1}, FQuaternion(0, 0, 0, -1));
    const FMatrix3 block = transform.getMatrix3();
    // The tolerance is wider than in the test above because 6.2832 exceeds 2 pi by about 0.000015,
    // which can remain as a tiny rotation.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(block.M[i], FMatrix3().M[i], 1e-4) << i;
}

}  // namespace
}  // namespace vrk
