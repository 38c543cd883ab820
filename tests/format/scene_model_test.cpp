/*
 * Checks the scene records in memory, without reading or writing a stream: the material hash, the
 * header's validity test, the mesh swap, the accessors and the default values. The hash tests
 * start from plainMaterial() and change one thing at a time, so a difference in the result belongs
 * to that change.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vrk/format/FCRScene.h"

namespace vrk {
namespace {

FMaterial plainMaterial() {
    FMaterial material;  // every hashed float 0 except Value8 = 1.0
    return material;
}

TEST(MaterialHash, KnownValues) {
    FMaterial material = plainMaterial();
    // The expected numbers fix the algorithm itself. Changing the order, width or mixing of the
    // hashed fields breaks them even if equal materials still hash alike.
    EXPECT_EQ(material.hash_code(), 0xFCDD9CDE679FC70CULL);
    material.HashName = true;
    // Turning HashName on changes the hash although the name is still empty.
    EXPECT_EQ(material.hash_code(), 0xBAE680B5901A887BULL);
    material.Name = u"abc";
    EXPECT_EQ(material.hash_code(), 0x5826230D07447EFAULL);
    material.HashName = false;
    EXPECT_EQ(material.hash_code(), 0xFCDD9CDE679FC70CULL) << "the name counts only with HashName";
}

TEST(MaterialHash, FieldsOutsideTheHashDoNotChangeIt) {
    const std::uint64_t base = plainMaterial().hash_code();
    FMaterial material = plainMaterial();
    material.Value2 = 5.0f;
    material.HasExtra = true;
    material.Extra1 = u"x";
    material.Extra2 = u"y";
    EXPECT_EQ(material.hash_code(), base);
}

TEST(MaterialHash, NegativeZeroHashesLikeZeroAndEveryHashedFieldCounts) {
    FMaterial negativeZero = plainMaterial();
    // The two zeros compare equal but differ in their sign bit, so hashing the raw bits would
    // separate equal materials.
    negativeZero.Metal = -0.0f;
    EXPECT_EQ(negativeZero.hash_code(), plainMaterial().hash_code());

    const std::uint64_t base = plainMaterial().hash_code();
    // Value2 is missing on purpose: the test above requires that it leaves the hash alone. A new
    // hashed float belongs in this list.
    float FMaterial::*hashedFloats[] = {&FMaterial::Value1, &FMaterial::Rotation, &FMaterial::Shininess,
                                        &FMaterial::Metal,  &FMaterial::Specular, &FMaterial::NormalIntensity,
                                        &FMaterial::Value3, &FMaterial::Value4,   &FMaterial::Value5,
                                        &FMaterial::Value6, &FMaterial::Value7,   &FMaterial::Value8};
    for (float FMaterial::*field : hashedFloats) {
        FMaterial changed = plainMaterial();
        // 0.25 differs from both defaults, 0 and the 1.0 of Value8, so the assignment is a real
        // change for each field.
        changed.*field = 0.25f;
        EXPECT_NE(changed.hash_code(), base);
    }
    FMaterial colored = plainMaterial();
    colored.Color.B = 1.0f;
    EXPECT_NE(colored.hash_code(), base);
    FMaterial mapped = plainMaterial();
    mapped.NormalMap = u"n";
    EXPECT_NE(mapped.hash_code(), base);
    // The same text in two neighbouring fields: a hash that merely joined or summed the strings
    // would give both materials the same value.
    FMaterial swappedMaps = plainMaterial();
    swappedMaps.Category = u"a";
    FMaterial otherMaps = plainMaterial();
    otherMaps.DiffuseMap = u"a";
    EXPECT_NE(swappedMaps.hash_code(), otherMaps.hash_code()) << "the order of the fields matters";
}

TEST(SceneHeader, MagicDecidesValidity) {
    FHeader header;
    // An unknown version and an offset inside the header do not matter to the check.
    header.Version = 77;
    header.GeometryOffset = 5;
    EXPECT_TRUE(header.isVaild());
    for (int i = 0; i < 4; ++i) {
        FHeader changed;
        // The letter x does not occur in "zcrm", so it is a mismatch at each of the four places.
        changed.Magic[i] = 'x';
        EXPECT_FALSE(changed.isVaild()) << i;
    }
}

TEST(SceneMesh, SwapExchangesEveryField) {
    // The fields get different contents, so one that swap forgets, or exchanges with its
    // neighbour, shows up below.
    FMesh mesh;
    mesh.Vectors1 = {{1, 2, 3}};
    mesh.Vectors2 = {{4, 5, 6}};
    mesh.Vectors3 = {{7, 8, 9}};
    mesh.Values1 = {8};
    mesh.Vectors2D = {{1, 2}};
    mesh.Values2 = {9};
    mesh.MaterialIndex = 4;
    mesh.Flag = true;
    FMesh other;
    other.Values1 = {1, 2};
    other.MaterialIndex = -1;

    other.swap(mesh);
    EXPECT_EQ(other.Vectors1.at(0).Z, 3.0f);
    EXPECT_EQ(other.Vectors2.at(0).X, 4.0f);
    EXPECT_EQ(other.Vectors3.at(0).Y, 8.0f);
    EXPECT_EQ(other.Values1, std::vector<std::uint32_t>{8});
    EXPECT_EQ(other.Vectors2D.at(0).Y, 2.0f);
    EXPECT_EQ(other.Values2, std::vector<std::uint32_t>{9});
    EXPECT_EQ(other.MaterialIndex, 4);
    EXPECT_TRUE(other.Flag);
    EXPECT_EQ(mesh.Values1, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(mesh.MaterialIndex, -1);
    EXPECT_FALSE(mesh.Flag);
    EXPECT_TRUE(mesh.Vectors1.empty());
}

TEST(Scene, DefaultsAndAccessors) {
    FCRScene scene;
    EXPECT_TRUE(scene.GetHeader().isVaild());
    EXPECT_EQ(scene.GetHeader().Version, 1u);
    EXPECT_TRUE(scene.GetMeshList().empty());

    // The spot lights keep their defaults, so the 3 expected below can come from the point light
    // alone.
    scene.LightSpots.resize(2);
    scene.LightPoints.resize(1);
    scene.LightPoints[0].Value1 = 3.0f;
    EXPECT_EQ(scene.GetLight(0).Value1, 3.0f) << "GetLight indexes the point lights";
}

TEST(Scene, RecordDefaults) {
    EXPECT_TRUE(FMeshLight().Flag1);
    EXPECT_TRUE(FRectangleLight().Flag1);
    EXPECT_EQ(FMaterial().Value8, 1.0f);
    EXPECT_FALSE(FMaterial().HasExtra);
    // A default transform has scale zero, not one, so code that builds a model must set the scale
    // itself.
    EXPECT_EQ(FModel().Transform.Scale.Z, 0.0f);
}

}  // namespace
}  // namespace vrk
