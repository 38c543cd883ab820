// Random scenes in the form built for writing (1-based indices), for round-trip and damage tests.
// Only the fields that the chosen version carries get random values; the others keep the defaults a
// reader leaves in them, so a lossless round trip gives back an equal scene.
#ifndef VRK_TESTS_FORMAT_SCENEGENERATOR_H
#define VRK_TESTS_FORMAT_SCENEGENERATOR_H

#include <cstdint>
#include <random>
#include <string>

#include "vrk/format/FCRScene.h"

namespace vrk {
namespace testing {

// Draws every value from one Mersenne Twister, so the seed and the sequence of calls together
// decide the scene. scene() stores the version first, and the record makers then consult it to
// choose which optional fields to fill. Lists get zero to three elements through fill(), and the
// node tree is built by recursion with a depth limit. After a round trip, expectedAfterReading()
// turns the written scene into the one to compare with, lowering the indices that the generator
// made 1-based.
class SceneGenerator {
  public:
    explicit SceneGenerator(std::uint32_t seed) : random_(seed) {}

    FCRScene scene(std::uint32_t version) {
        // Must be set before the fills below, because the record makers read version_ to decide
        // which fields to draw.
        version_ = static_cast<int>(version);
        FCRScene scene;
        scene.Header.Version = version;
        scene.Header.Reserved = next();
        // Depth 3 allows the root and three levels below it. With at most two children per node
        // that is at most 1 + 2 + 4 + 8 = 15 nodes.
        scene.SceneRoot = node(3);
        fill(scene.Meshes, [&] { return mesh(); });
        fill(scene.Materials, [&] { return material(); });
        fill(scene.Models, [&] { return FModel{text(), transform()}; });
        fill(scene.LightPoints, [&] { return pointLight(); });
        fill(scene.LightSpots, [&] { return spotLight(); });
        fill(scene.LightDirects, [&] { return FLightDirect{vector(), color(), real(), real()}; });
        fill(scene.AuxLightPoints, [&] { return auxiliaryPointLight(); });
        fill(scene.AuxLightSpots, [&] { return auxiliarySpotLight(); });
        fill(scene.LightLines, [&] { return meshLight(); });
        fill(scene.LightMeshes, [&] { return meshLight(); });
        fill(scene.LightRects, [&] { return rectangleLight(); });
        // Before version 3 the list stays empty and no random number is drawn for it.
        if (version >= 3) fill(scene.Properties, [&] { return property(); });
        return scene;
    }

    std::uint32_t next() { return random_(); }
    // Gives 0 to limit - 1, so below(4) gives 0 to 3. The limit must not be 0, since the remainder
    // would then be undefined.
    std::uint32_t below(std::uint32_t limit) { return next() % limit; }
    bool flag() { return (next() & 1) != 0; }
    // The values are finite, which comparison with == relies on. How the distribution maps random
    // bits to floats is up to the standard library, so one seed can give different floats on
    // another platform.
    float real() { return std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(random_); }
    FVector vector() { return {real(), real(), real()}; }
    FVector2D vector2D() { return {real(), real()}; }
    FLinearColor color() { return {real(), real(), real(), real()}; }
    FTransform transform() { return {vector(), vector(), FQuaternion(real(), real(), real(), real())}; }

    // Any unit but the terminating zero, surrogates included.
    std::u16string text() {
        // The length is 0 to 5, so empty texts occur too. The filler 'a' is overwritten by the
        // loop below.
        std::u16string value(below(6), u'a');
        // below(0xFFFF) gives 0 to 0xFFFE; adding 1 shifts that to 1 to 0xFFFF and so keeps zero
        // out.
        for (char16_t& unit : value) unit = static_cast<char16_t>(1 + below(0xFFFF));
        return value;
    }

    // Each list draws its own length, so the lists of one mesh need not agree in size. That is
    // enough for coding tests, but not for code that expects matching vertex data.
    FMesh mesh() {
        FMesh mesh;
        fill(mesh.Vectors1, [&] { return vector(); });
        fill(mesh.Vectors2, [&] { return vector(); });
        fill(mesh.Vectors3, [&] { return vector(); });
        fill(mesh.Values1, [&] { return next(); });
        fill(mesh.Vectors2D, [&] { return vector2D(); });
        fill(mesh.Values2, [&] { return next(); });
        // Ranges from 0 to 4; a 0 is expected back as -1 once the index has been lowered.
        mesh.MaterialIndex = static_cast<std::int32_t>(below(5));
        if (version_ >= 2) mesh.Flag = flag();
        return mesh;
    }

    FMaterial material() {
        FMaterial m;
        m.HashName = flag();
        m.Name = text();
        m.Category = text();
        m.DiffuseMap = text();
        m.NormalMap = text();
        m.Color = color();
        m.Value1 = real();
        m.Rotation = real();
        m.Vector2D1 = vector2D();
        m.Vector2D2 = vector2D();
        m.Value2 = real();
        m.Vector2D3 = vector2D();
        m.Vector2D4 = vector2D();
        m.Shininess = real();
        m.Metal = real();
        m.Specular = real();
        m.NormalIntensity = real();
        for (float* value : {&m.Value3, &m.Value4, &m.Value5, &m.Value6, &m.Value7, &m.Value8})
            *value = real();
        // The two texts get values only behind a set HasExtra. Otherwise they keep their defaults,
        // so the record holds no content that its flag denies.
        if (version_ >= 6) {
            m.HasExtra = flag();
            if (m.HasExtra) {
                m.Extra1 = text();
                m.Extra2 = text();
            }
        }
        return m;
    }

    // Recursion ends at depthLeft 0: such a node still gets a transform and indices, but no
    // children.
    FSceneNode node(int depthLeft) {
        FSceneNode node;
        node.Transform = transform();
        fill(node.Indices, [&] { return static_cast<std::int32_t>(below(8)); });
        if (depthLeft > 0) {
            const std::uint32_t children = below(3);
            // The local variable hides the method of the same name, hence this->. The child count
            // is drawn once before the loop, so that the limit stays fixed while children are
            // added.
            for (std::uint32_t i = 0; i < children; ++i) node.Children.push_back(this->node(depthLeft - 1));
        }
        return node;
    }

    FLightPoint pointLight() {
        FLightPoint light;
        light.Vector = vector();
        light.Color = color();
        light.Value1 = real();
        light.Value2 = real();
        light.Name = text();
        if (version_ >= 2) {
            light.Flag1 = flag();
            light.Value3 = real();
            light.Flag2 = flag();
        }
        return light;
    }

    FAuxiliaryLightPoint auxiliaryPointLight() {
        FAuxiliaryLightPoint light;
        light.Vector = vector();
        light.Color = color();
        light.Value1 = real();
        light.Value2 = real();
        light.Name = text();
        // Takes only 1 or 2, unlike the other floats, and is filled in every version.
        light.Value4 = flag() ? 2.0f : 1.0f;
        if (version_ >= 2) {
            light.Flag1 = flag();
            light.Value3 = real();
        }
        return light;
    }

    FLightSpot spotLight() {
        FLightSpot light;
        light.Vector1 = vector();
        light.Vector2 = vector();
        light.Value1 = real();
        light.Value2 = real();
        light.Color = color();
        light.Value3 = real();
        light.Value4 = real();
        light.Name = text();
        if (version_ >= 2) {
            light.Flag1 = flag();
            light.Value5 = real();
            light.Flag2 = flag();
        }
        return light;
    }

    FAuxiliaryLightSpot auxiliarySpotLight() {
        FAuxiliaryLightSpot light;
        light.Vector1 = vector();
        light.Vector2 = vector();
        light.Value1 = real();
        light.Value2 = real();
        light.Color = color();
        light.Value3 = real();
        light.Value4 = real();
        light.Name = text();
        light.Value6 = flag() ? 2.0f : 1.0f;
        if (version_ >= 2) {
            light.Flag1 = flag();
            light.Value5 = real();
        }
        return light;
    }

    FMeshLight meshLight() {
        FMeshLight light;
        light.Index = below(6);
        light.Transform = transform();
        if (version_ >= 4) light.Flag1 = flag();
        light.Color = color();
        light.Value1 = real();
        light.Value2 = real();
        light.Flag2 = flag();
        light.Flag3 = flag();
        return light;
    }

    FRectangleLight rectangleLight() {
        FRectangleLight light;
        light.Vector2D = vector2D();
        light.Transform = transform();
        if (version_ >= 4) light.Flag1 = flag();
        light.Color = color();
        light.Value1 = real();
        light.Value2 = real();
        light.Flag2 = flag();
        light.Flag3 = flag();
        return light;
    }

    FProperty property() {
        FProperty property;
        property.Name = text();
        const std::uint32_t entries = below(4);
        // A repeated key, for example two empty texts, overwrites the earlier value, so there may
        // be fewer entries than were drawn.
        for (std::uint32_t i = 0; i < entries; ++i) property.Entries[text()] = next();
        fill(property.Transforms, [&] { return transform(); });
        return property;
    }

  private:
    // Appends zero to three elements without clearing the container. The count is drawn before the
    // first element, and make runs once per element, in order.
    template <class Container, class Make>
    void fill(Container& container, Make make) {
        const std::uint32_t count = below(4);
        for (std::uint32_t i = 0; i < count; ++i) container.push_back(make());
    }

    std::mt19937 random_;
    // Until scene() sets it, a record maker called directly leaves out the fields that need
    // version 2 or later.
    int version_ = 1;
};

/// The scene a reader gives back for `written`: every index lowered by 1 (the header's offsets are
/// the writer's business and are taken from `read`).
inline void lowerIndices(FSceneNode& node) {
    // Signed, so an index of 0 becomes -1. The recursion below applies the same step to the whole
    // subtree.
    for (std::int32_t& index : node.Indices) index -= 1;
    for (FSceneNode& child : node.Children) lowerIndices(child);
}

// Takes the written scene by value, so the caller's copy keeps its 1-based indices.
inline FCRScene expectedAfterReading(FCRScene written, const FHeader& readHeader) {
    // The header is replaced whole, so comparing with this result cannot reveal a wrongly read
    // version; that needs a check of its own.
    written.Header = readHeader;
    for (FMesh& mesh : written.Meshes) mesh.MaterialIndex -= 1;
    lowerIndices(written.SceneRoot);
    // The 1u makes the subtraction unsigned, so an index of 0 wraps around instead of overflowing.
    for (FMeshLight& light : written.LightLines) light.Index -= 1u;
    for (FMeshLight& light : written.LightMeshes) light.Index -= 1u;
    return written;
}

}  // namespace testing
}  // namespace vrk

#endif  // VRK_TESTS_FORMAT_SCENEGENERATOR_H
