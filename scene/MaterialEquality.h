// The duplicate test the scene optimizer uses for materials.
#ifndef VRK_SCENE_MATERIALEQUALITY_H
#define VRK_SCENE_MATERIALEQUALITY_H

#include "vrk/format/FMaterial.h"

namespace vrk {

/// True when `a` and `b` count as the same material for merging. The tests, in order:
/// 1. `HashName` is the same, and when it is true `Name` is equal;
/// 2. `Category`, `DiffuseMap` and `NormalMap` are equal (same 16-bit units);
/// 3. the four components of `Color` differ by at most 1e-6;
/// 4. `Value1` and `Rotation` are exactly equal;
/// 5. the components of `Vector2D1` and `Vector2D2` differ by at most 1e-6;
/// 6. `Value2` is exactly equal;
/// 7. the components of `Vector2D3` and `Vector2D4` differ by at most 1e-6;
/// 8. `Shininess`, `Metal`, `Specular`, `NormalIntensity` and `Value3` to `Value8` are exactly equal;
/// 9. `HasExtra` is the same.
/// `Extra1` and `Extra2` are not compared. "Exactly equal" is the floating-point comparison (+0 equals
/// -0); "differ by at most 1e-6" means |a - b| computed in single precision is not greater than the
/// float 1e-6. A NaN in any compared float makes the materials unequal, even to a copy of themselves.
bool materialsEqual(const FMaterial& a, const FMaterial& b);

}  // namespace vrk

#endif  // VRK_SCENE_MATERIALEQUALITY_H
