// The duplicate test for materials, rule by rule.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "vrk/format/FMaterial.h"
#include "vrk/scene/MaterialEquality.h"
#include "tests/scene/MaterialSamples.h"

namespace vrk {
namespace {

const float kTolerance = 1e-6f;
// This is the next float above the tolerance, so together with kTolerance it pins the limit as
// inclusive: a difference of 1e-6 is equal, one step more is not.
const float kJustAboveTolerance = std::nextafter(kTolerance, 1.0f);
const float kNaN = std::numeric_limits<float>::quiet_NaN();

using scene_test::SampleMaterial;

// One row of the rule table: a single edit to a copy of the sample material, and whether the copy
// must still count as a duplicate.
struct EqualityCase {
    const char* change;
    std::function<void(FMaterial&)> apply;
    bool staysEqual;
};

TEST(MaterialEquality, FollowsTheRuleOfEachField) {
    // Limit cases use components that are 0 in the sample, where the difference is exactly the
    // value written. Elsewhere adding 1e-6 would round: near 5 the floats are about 4.8e-7 apart,
    // so 5e-7 and 2e-6 or more keep clear of the limit. Cases changed by one step or by 1e-9 show
    // which fields are compared exactly, with no tolerance.
    const EqualityCase cases[] = {
        {"nothing", [](FMaterial&) {}, true},
        {"HashName", [](FMaterial& m) { m.HashName = true; }, false},
        {"Name while not hashed", [](FMaterial& m) { m.Name = u"stone"; }, true},
        {"Name while hashed on both",
         [](FMaterial& m) {
             m.HashName = true;
             m.Name = u"stone";
         },
         false},
        {"Category", [](FMaterial& m) { m.Category = u"walls"; }, false},
        {"DiffuseMap", [](FMaterial& m) { m.DiffuseMap = u"brick_D.png"; }, false},
        {"NormalMap", [](FMaterial& m) { m.NormalMap.clear(); }, false},
        {"Color.R by exactly 1e-6", [](FMaterial& m) { m.Color.R = kTolerance; }, true},
        {"Color.R beyond 1e-6", [](FMaterial& m) { m.Color.R = kJustAboveTolerance; }, false},
        {"Color.G by 5e-7", [](FMaterial& m) { m.Color.G += 5e-7f; }, true},
        {"Color.B by 2e-6", [](FMaterial& m) { m.Color.B += 2e-6f; }, false},
        {"Color.A by 2e-6", [](FMaterial& m) { m.Color.A -= 2e-6f; }, false},
        {"Value1 by one step", [](FMaterial& m) { m.Value1 = std::nextafter(m.Value1, 1.0f); }, false},
        {"Rotation by 1e-9", [](FMaterial& m) { m.Rotation = 1e-9f; }, false},
        {"Rotation +0 to -0", [](FMaterial& m) { m.Rotation = -0.0f; }, true},
        {"Vector2D1.X by 1e-6", [](FMaterial& m) { m.Vector2D1.X = -kTolerance; }, true},
        {"Vector2D1.X beyond 1e-6", [](FMaterial& m) { m.Vector2D1.X = -kJustAboveTolerance; }, false},
        {"Vector2D2.X beyond 1e-6", [](FMaterial& m) { m.Vector2D2.X = kJustAboveTolerance; }, false},
        {"Vector2D2.Y by 5e-7", [](FMaterial& m) { m.Vector2D2.Y += 5e-7f; }, true},
        {"Value2 by one step", [](FMaterial& m) { m.Value2 = std::nextafter(m.Value2, 0.0f); }, false},
        {"Vector2D3.X by 1e-6", [](FMaterial& m) { m.Vector2D3.X = kTolerance; }, true},
        {"Vector2D3.Y beyond 1e-6", [](FMaterial& m) { m.Vector2D3.Y += 1e-5f; }, false},
        {"Vector2D4.X beyond 1e-6", [](FMaterial& m) { m.Vector2D4.X = kJustAboveTolerance; }, false},
        {"Vector2D4.Y by 5e-7", [](FMaterial& m) { m.Vector2D4.Y -= 5e-7f; }, true},
        {"Shininess by 1e-9", [](FMaterial& m) { m.Shininess = 1e-9f; }, false},
        {"Shininess +0 to -0", [](FMaterial& m) { m.Shininess = -0.0f; }, true},
        {"Metal", [](FMaterial& m) { m.Metal = std::nextafter(m.Metal, 1.0f); }, false},
        {"Specular", [](FMaterial& m) { m.Specular = 1e-9f; }, false},
        {"NormalIntensity", [](FMaterial& m) { m.NormalIntensity = 1e-9f; }, false},
        {"Value3", [](FMaterial& m) { m.Value3 = 1e-9f; }, false},
        {"Value4", [](FMaterial& m) { m.Value4 = 1e-9f; }, false},
        {"Value5", [](FMaterial& m) { m.Value5 = 1e-9f; }, false},
        {"Value6", [](FMaterial& m) { m.Value6 = 1e-9f; }, false},
        {"Value7", [](FMaterial& m) { m.Value7 = std::nextafter(m.Value7, 8.0f); }, false},
        {"Value8", [](FMaterial& m) { m.Value8 = std::nextafter(m.Value8, 0.0f); }, false},
        {"HasExtra", [](FMaterial& m) { m.HasExtra = true; }, false},
        {"Extra1", [](FMaterial& m) { m.Extra1 = u"other"; }, true},
        {"Extra2", [](FMaterial& m) { m.Extra2.clear(); }, true},
    };
    const FMaterial original = SampleMaterial();
    for (const EqualityCase& testCase : cases) {
        // A fresh copy for each row keeps edits from adding up.
        FMaterial changed = original;
        testCase.apply(changed);
        EXPECT_EQ(materialsEqual(original, changed), testCase.staysEqual) << testCase.change;
        // The swapped call checks symmetry, which a rule that looked at the flags of only one side
        // could violate.
        EXPECT_EQ(materialsEqual(changed, original), testCase.staysEqual) << testCase.change << " (swapped)";
    }
}

TEST(MaterialEquality, NameCountsOnlyWhenHashedOnBothSides) {
    FMaterial a = SampleMaterial();
    FMaterial b = SampleMaterial();
    // The steps build on each other: equal names with the flag set, then differing names with the
    // flag set, then the same differing names with the flag cleared. The last result can be true
    // only if the names are ignored.
    a.HashName = b.HashName = true;
    EXPECT_TRUE(materialsEqual(a, b));
    b.Name = u"brick\u00e9";
    EXPECT_FALSE(materialsEqual(a, b));
    a.HashName = b.HashName = false;
    EXPECT_TRUE(materialsEqual(a, b));
}

TEST(MaterialEquality, NaNInAnyComparedFloatMakesAMaterialUnequalEvenToItself) {
    for (const auto& [name, setField] : scene_test::ComparedFloatFields()) {
        FMaterial material = SampleMaterial();
        setField(material, kNaN);
        // Passing one object as both arguments rules out an address shortcut. For tolerance fields
        // the form of the test matters too: "difference <= limit" is false for NaN, as needed,
        // whereas "difference > limit means unequal" would let NaN pass as equal.
        EXPECT_FALSE(materialsEqual(material, material)) << name;
    }
}

}  // namespace
}  // namespace vrk
