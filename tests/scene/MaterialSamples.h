// Materials shared by the optimizer and material-equality tests.
#ifndef VRK_TESTS_SCENE_MATERIALSAMPLES_H
#define VRK_TESTS_SCENE_MATERIALSAMPLES_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vrk/format/FMaterial.h"

namespace vrk {
namespace scene_test {

// A material with distinct non-zero values in most fields; `variant` changes Value1 so that
// different variants are different materials.
inline FMaterial SampleMaterial(float variant = 0.5f) {
    FMaterial material;
    material.Name = u"brick";
    material.Category = u"wall";
    material.DiffuseMap = u"brick_d.png";
    material.NormalMap = u"brick_n.png";
    // The zero in R, like the zero X of the vectors below, lets a test write a tolerance-sized
    // difference without rounding. The non-zero parts cover offsets from ordinary values.
    material.Color = FLinearColor(0.0f, 0.25f, 0.5f, 1.0f);
    material.Value1 = variant;
    // Rotation and Shininess are +0 so that tests can switch them to -0 and check that the sign of
    // zero does not matter.
    material.Rotation = 0.0f;
    material.Vector2D1 = FVector2D(0.0f, 1.0f);
    material.Vector2D2 = FVector2D(0.0f, 2.0f);
    material.Value2 = 3.0f;
    material.Vector2D3 = FVector2D(0.0f, 4.0f);
    material.Vector2D4 = FVector2D(0.0f, 5.0f);
    material.Shininess = 0.0f;
    material.Metal = 0.1f;
    material.Value7 = 7.0f;
    material.Extra1 = u"first";
    material.Extra2 = u"second";
    // Fields not set above keep the defaults of FMaterial, HashName and HasExtra among them; the
    // equality table relies on both being false.
    return material;
}

using FloatSetter = std::function<void(FMaterial&, float)>;

// Every float that the material equality compares (exactly or within the tolerance), by name.
inline std::vector<std::pair<std::string, FloatSetter>> ComparedFloatFields() {
    // The list holds 25 entries: 13 plain floats, 4 colour components and 8 vector components. A
    // newly compared float must be added here, or the NaN tests will not cover it.
    std::vector<std::pair<std::string, FloatSetter>> fields;
    auto add = [&fields](const char* name, float FMaterial::*field) {
        // The member pointer is captured by value because the setter outlives this call.
        fields.emplace_back(name, [field](FMaterial& m, float value) { m.*field = value; });
    };
    add("Value1", &FMaterial::Value1);
    add("Rotation", &FMaterial::Rotation);
    add("Value2", &FMaterial::Value2);
    add("Shininess", &FMaterial::Shininess);
    add("Metal", &FMaterial::Metal);
    add("Specular", &FMaterial::Specular);
    add("NormalIntensity", &FMaterial::NormalIntensity);
    add("Value3", &FMaterial::Value3);
    add("Value4", &FMaterial::Value4);
    add("Value5", &FMaterial::Value5);
    add("Value6", &FMaterial::Value6);
    add("Value7", &FMaterial::Value7);
    add("Value8", &FMaterial::Value8);
    // A pointer to a member of FMaterial cannot reach inside Color, so the components get pointers
    // into FLinearColor and the setter applies them in a second step.
    const std::pair<const char*, float FLinearColor::*> colorFields[] = {{"Color.R", &FLinearColor::R},
                                                                         {"Color.G", &FLinearColor::G},
                                                                         {"Color.B", &FLinearColor::B},
                                                                         {"Color.A", &FLinearColor::A}};
    for (const auto& [name, component] : colorFields) {
        // The init-capture makes a real variable from the structured binding, which before C++20 a
        // lambda may not capture directly.
        fields.emplace_back(
            name, [component = component](FMaterial& m, float value) { m.Color.*component = value; });
    }
    const std::pair<const char*, FVector2D FMaterial::*> vectorFields[] = {
        {"Vector2D1", &FMaterial::Vector2D1},
        {"Vector2D2", &FMaterial::Vector2D2},
        {"Vector2D3", &FMaterial::Vector2D3},
        {"Vector2D4", &FMaterial::Vector2D4}};
    for (const auto& [name, vector] : vectorFields) {
        // Index 0 is X and 1 is Y, so the first vector yields "Vector2D1.X" and "Vector2D1.Y". The
        // setter picks the vector by member pointer and then the component by subscript.
        for (int component = 0; component < 2; ++component) {
            fields.emplace_back(
                std::string(name) + (component == 0 ? ".X" : ".Y"),
                [vector = vector, component](FMaterial& m, float value) { (m.*vector)[component] = value; });
        }
    }
    return fields;
}

}  // namespace scene_test
}  // namespace vrk

#endif  // VRK_TESTS_SCENE_MATERIALSAMPLES_H
