// Field-by-field equality for the scene and task records, for tests only. Floats compare with ==
// (the generated scenes hold no NaN).
#ifndef VRK_TESTS_FORMAT_SCENERECORDEQUALITY_H
#define VRK_TESTS_FORMAT_SCENERECORDEQUALITY_H

#include <tuple>

#include "format/FCRScene.h"
#include "format/FCamera.h"
#include "format/FColor.h"

namespace vrk {

inline auto recordFields(const FVector& v) { return std::tie(v.X, v.Y, v.Z); }
inline auto recordFields(const FVector2D& v) { return std::tie(v.X, v.Y); }
inline auto recordFields(const FQuaternion& q) { return std::tie(q.W, q.X, q.Y, q.Z); }
inline auto recordFields(const FLinearColor& c) { return std::tie(c.R, c.G, c.B, c.A); }
inline auto recordFields(const FTransform& t) { return std::tie(t.Translation, t.Scale, t.Rotation); }
inline auto recordFields(const FHeader& h) {
    return std::tie(h.Magic[0], h.Magic[1], h.Magic[2], h.Magic[3], h.Version, h.Reserved, h.SceneNodeOffset,
                    h.SceneNodeSize, h.ModelOffset, h.ModelSize, h.LightOffset, h.LightSize, h.GeometryOffset,
                    h.GeometrySize, h.MaterialOffset, h.MaterialSize, h.PropertyOffset, h.PropertySize);
}
inline auto recordFields(const FMesh& m) {
    return std::tie(m.Vectors1, m.Vectors2, m.Vectors3, m.Values1, m.Vectors2D, m.Values2, m.MaterialIndex,
                    m.Flag);
}
inline auto recordFields(const FMaterial& m) {
    return std::tie(m.HashName, m.Name, m.Category, m.DiffuseMap, m.NormalMap, m.Color, m.Value1, m.Rotation,
                    m.Vector2D1, m.Vector2D2, m.Value2, m.Vector2D3, m.Vector2D4, m.Shininess, m.Metal,
                    m.Specular, m.NormalIntensity, m.Value3, m.Value4, m.Value5, m.Value6, m.Value7, m.Value8,
                    m.HasExtra, m.Extra1, m.Extra2);
}
inline auto recordFields(const FModel& m) { return std::tie(m.Name, m.Transform); }
inline auto recordFields(const FProperty& p) { return std::tie(p.Name, p.Entries, p.Transforms); }
inline auto recordFields(const FSceneNode& n) { return std::tie(n.Transform, n.Indices, n.Children); }
inline auto recordFields(const FLightPoint& l) {
    return std::tie(l.Vector, l.Flag1, l.Color, l.Value1, l.Value2, l.Name, l.Value3, l.Flag2);
}
inline auto recordFields(const FAuxiliaryLightPoint& l) {
    return std::tie(l.Vector, l.Flag1, l.Color, l.Value1, l.Value2, l.Name, l.Value3, l.Value4);
}
inline auto recordFields(const FLightSpot& l) {
    return std::tie(l.Vector1, l.Vector2, l.Flag1, l.Value1, l.Value2, l.Color, l.Value3, l.Value4, l.Name,
                    l.Value5, l.Flag2);
}
inline auto recordFields(const FAuxiliaryLightSpot& l) {
    return std::tie(l.Vector1, l.Vector2, l.Flag1, l.Value1, l.Value2, l.Color, l.Value3, l.Value4, l.Name,
                    l.Value5, l.Value6);
}
inline auto recordFields(const FLightDirect& l) { return std::tie(l.Vector, l.Color, l.Value1, l.Value2); }
inline auto recordFields(const FMeshLight& l) {
    return std::tie(l.Index, l.Transform, l.Flag1, l.Color, l.Value1, l.Value2, l.Flag2, l.Flag3);
}
inline auto recordFields(const FRectangleLight& l) {
    return std::tie(l.Vector2D, l.Transform, l.Flag1, l.Color, l.Value1, l.Value2, l.Flag2, l.Flag3);
}
inline auto recordFields(const FCamera& c) {
    return std::tie(c.Vector1, c.Vector2, c.Vector3, c.Flag, c.Value1, c.resolution_x, c.resolution_y);
}

template <class Record>
auto operator==(const Record& a, const Record& b) -> decltype(recordFields(a) == recordFields(b)) {
    return recordFields(a) == recordFields(b);
}

template <class Record>
auto operator!=(const Record& a, const Record& b) -> decltype(recordFields(a) == recordFields(b)) {
    return !(a == b);
}

}  // namespace vrk

#endif  // VRK_TESTS_FORMAT_SCENERECORDEQUALITY_H
