#ifndef VRK_FORMAT_FMATERIAL_H
#define VRK_FORMAT_FMATERIAL_H

#include <cstdint>
#include <string>

#include "vrk/format/FLinearColor.h"
#include "vrk/format/FVector2D.h"

namespace vrk {

/// A surface material. Wide strings hold UTF-16 units.
struct FMaterial {
    /// When true, `Name` takes part in `hash_code`.
    bool HashName = false;
    std::u16string Name;
    std::u16string Category;
    std::u16string DiffuseMap;
    std::u16string NormalMap;
    FLinearColor Color;
    float Value1 = 0.0f;
    float Rotation = 0.0f;
    FVector2D Vector2D1;
    FVector2D Vector2D2;
    float Value2 = 0.0f;
    FVector2D Vector2D3;
    FVector2D Vector2D4;
    float Shininess = 0.0f;
    float Metal = 0.0f;
    float Specular = 0.0f;
    float NormalIntensity = 0.0f;
    float Value3 = 0.0f;
    float Value4 = 0.0f;
    float Value5 = 0.0f;
    float Value6 = 0.0f;
    float Value7 = 0.0f;
    float Value8 = 1.0f;
    /// `Extra1` and `Extra2` are present (files of version 6 and later).
    bool HasExtra = false;
    std::u16string Extra1;
    std::u16string Extra2;

    /// A 64-bit hash for finding duplicate materials: FNV-1a hashes of `Name` (only when
    /// `HashName`), `Category`, `DiffuseMap`, `NormalMap` and of the 24 floats `Color` R, G, B, A,
    /// `Value1`, `Rotation`, `Vector2D1`, `Vector2D2`, `Vector2D3`, `Vector2D4` (X, Y each),
    /// `Shininess`, `Metal`, `Specular`, `NormalIntensity`, `Value3` to `Value8`, folded in that order
    /// into a seed starting at 0. +0 and -0 hash alike. `HashName`, `Value2`, `HasExtra`, `Extra1`
    /// and `Extra2` do not take part.
    std::uint64_t hash_code() const;
};

}  // namespace vrk

#endif  // VRK_FORMAT_FMATERIAL_H
