/*
 * Decides whether two materials may be merged, as a chain of tests that stops at the first
 * difference. Names and maps must match, colours and 2D vectors may differ by a small tolerance,
 * and the other compared floats must be equal.
 */
#include "vrk/scene/MaterialEquality.h"

#include <cmath>

namespace vrk {
namespace {

// Absolute, not relative, and it does not chain: 0 matches 0.8e-6 and that matches 1.6e-6, yet 0
// and 1.6e-6 differ.
constexpr float kTolerance = 1e-6f;

// Written so that a NaN on either side fails the test.
bool withinTolerance(float a, float b) { return std::fabs(a - b) <= kTolerance; }

// Two equal infinities fail here, since their difference is NaN.
bool withinTolerance(const FVector2D& a, const FVector2D& b) {
    return withinTolerance(a.X, b.X) && withinTolerance(a.Y, b.Y);
}

bool withinTolerance(const FLinearColor& a, const FLinearColor& b) {
    return withinTolerance(a.R, b.R) && withinTolerance(a.G, b.G) && withinTolerance(a.B, b.B) &&
           withinTolerance(a.A, b.A);
}

bool sameNames(const FMaterial& a, const FMaterial& b) {
    if (a.HashName != b.HashName) return false;
    // Both flags are equal by now, so testing one is enough; with it false, materials with
    // different names can still match.
    if (a.HashName && a.Name != b.Name) return false;
    return a.Category == b.Category && a.DiffuseMap == b.DiffuseMap && a.NormalMap == b.NormalMap;
}

bool sameSurfaceValues(const FMaterial& a, const FMaterial& b) {
    return a.Shininess == b.Shininess && a.Metal == b.Metal && a.Specular == b.Specular &&
           a.NormalIntensity == b.NormalIntensity && a.Value3 == b.Value3 && a.Value4 == b.Value4 &&
           a.Value5 == b.Value5 && a.Value6 == b.Value6 && a.Value7 == b.Value7 && a.Value8 == b.Value8;
}

}  // namespace

bool materialsEqual(const FMaterial& a, const FMaterial& b) {
    return sameNames(a, b) && withinTolerance(a.Color, b.Color) && a.Value1 == b.Value1 &&
           a.Rotation == b.Rotation && withinTolerance(a.Vector2D1, b.Vector2D1) &&
           withinTolerance(a.Vector2D2, b.Vector2D2) && a.Value2 == b.Value2 &&
           withinTolerance(a.Vector2D3, b.Vector2D3) && withinTolerance(a.Vector2D4, b.Vector2D4) &&
           sameSurfaceValues(a, b) && a.HasExtra == b.HasExtra;
}

}  // namespace vrk
