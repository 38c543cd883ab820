// Storage order and element access of the vector and matrix types: records reinterpret their memory.
#include <gtest/gtest.h>

#include <cstring>

#include "vrk/math/CMatrix3.h"
#include "vrk/math/CMatrix4.h"
#include "vrk/math/CQuaternion.h"
#include "vrk/math/CVec2.h"
#include "vrk/math/CVec3.h"

namespace vrk {
namespace {

// Compares the raw floats of each math type with an expected sequence, so a changed member order
// or default value fails. ExpectStorage copies the object's bytes out with memcpy, and N comes
// from the braced list. Its size assertion stops the build if a type holds more or less than those
// N floats, such as padding. The tests add checks that indexing reaches the same storage.
template <typename T, size_t N>
void ExpectStorage(const T& value, const float (&expected)[N]) {
    static_assert(sizeof(T) == N * sizeof(float), "compared size must be the whole value");
    float stored[N];
    std::memcpy(stored, &value, sizeof stored);
    for (size_t i = 0; i < N; ++i) EXPECT_EQ(stored[i], expected[i]) << "float " << i;
}

TEST(MathLayout, VectorsStoreTheirComponentsInOrderAndIndexThem) {
    CVec2<float> v2(1.5f, -2.5f);
    ExpectStorage(v2, {1.5f, -2.5f});
    // Writing by index and reading by name shows that both reach the same float.
    v2[1] = 7.0f;
    EXPECT_EQ(v2.Y, 7.0f);
    EXPECT_EQ(CVec2<float>(), CVec2<float>(0.0f, 0.0f));

    CVec3<float> v3(1.0f, 2.0f, 3.0f);
    ExpectStorage(v3, {1.0f, 2.0f, 3.0f});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v3[i], static_cast<float>(i + 1));
    v3[2] = -4.0f;
    EXPECT_EQ(v3.Z, -4.0f);
    EXPECT_EQ(CVec3<float>(), CVec3<float>(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(CVec3<float>(2.0f, 3.0f, 6.0f).Length(), 7.0f);
}

TEST(MathLayout, QuaternionStoresWFirstAndDefaultsToIdentity) {
    // Four different values expose any reordering. Their squares sum to 0.95, so this also shows
    // that the constructor stores its arguments without normalising them.
    ExpectStorage(CQuaternion(0.9f, 0.1f, 0.2f, 0.3f), {0.9f, 0.1f, 0.2f, 0.3f});
    ExpectStorage(CQuaternion(), {1.0f, 0.0f, 0.0f, 0.0f});
}

TEST(MathLayout, Matrix3IsRowMajorAndDefaultsToIdentity) {
    // Each value equals its storage position, so (1, 2) must read 5; column-major storage would
    // give 7.
    const CMatrix3<float> m(0, 1, 2, 3, 4, 5, 6, 7, 8);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(m(row, column), static_cast<float>(3 * row + column));
            // Equal addresses show that element access refers into the array behind Data() and
            // does not return a copy.
            EXPECT_EQ(&m(row, column), m.Data() + 3 * row + column);
        }
    }
    ExpectStorage(CMatrix3<float>(), {1, 0, 0, 0, 1, 0, 0, 0, 1});
    EXPECT_EQ(CMatrix3<float>::Identity(), CMatrix3<float>());
    ExpectStorage(CMatrix3<float>::Zero(), {0, 0, 0, 0, 0, 0, 0, 0, 0});
}

TEST(MathLayout, Matrix4IsRowMajorAndDefaultsToIdentity) {
    CMatrix4<float> m = CMatrix4<float>::Zero();
    // Filled through the flat index, so (2, 1) must read 9.
    for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(m(row, column), static_cast<float>(4 * row + column));
    }
    ExpectStorage(CMatrix4<float>(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    EXPECT_EQ(CMatrix4<float>::Identity(), CMatrix4<float>());
    // Shows that the comparison can tell matrices apart, which gives the equality above its
    // meaning.
    EXPECT_NE(CMatrix4<float>::Zero(), CMatrix4<float>());
}

}  // namespace
}  // namespace vrk
