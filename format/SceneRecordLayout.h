#ifndef VRK_FORMAT_SCENERECORDLAYOUT_H
#define VRK_FORMAT_SCENERECORDLAYOUT_H

#include <cstdint>
#include <type_traits>
#include <vector>

#include "vrk/format/FCRScene.h"
#include "vrk/format/FCamera.h"
#include "vrk/format/FColor.h"
#include "vrk/format/FTaskHeader.h"

namespace vrk {
namespace layout {

/// The stream layout of every scene and task record, written once for both directions: each
/// `transfer(t, record)` names the record's fields in stream order, with the version gates, and the
/// direction `t` either reads them into the record or writes them from it. `FCRSceneReader` and
/// `FCRSceneWriter` are the two directions; a record that reads back unchanged is guaranteed by both
/// walking the same list.
///
/// A direction provides:
///   - `t(field)`: the field as stored (numbers, strings, counted sequences and maps, value records);
///   - `t.since(version)`: whether the format version in force carries a field of that version;
///   - `t.index(value)`, `t.indices(list)`: 1-based index fields (lowered by 1 when read, written as
///     held, see `FCRSceneReader`);
///   - `t.doubledFlag(value)`: a float stored as one byte (2.0 / 1.0);
///   - `t.packed(color)`: an `FColor` as its 32-bit packed value;
///   - `t.childCount(node, count)`, `t.child(node, i)`, `t.good()`: what the node tree walk needs.
/// The record is `const` when writing, so each template takes it as `R&` with `R` the record type or
/// its `const` form. The layouts of this header are the library's own (not installed).

/// Enables a layout for `Held` being `Record` or `const Record`.
template <class Held, class Record>
using LayoutOf = std::enable_if_t<std::is_same<std::remove_const_t<Held>, Record>::value, int>;

/// Whether `Held` is one of `Records`, `const` or not.
template <class Held, class... Records>
struct IsOneOf : std::disjunction<std::is_same<std::remove_const_t<Held>, Records>...> {};

template <class T, class R, LayoutOf<R, FVector> = 0>
void transfer(T& t, R& value) {
    t(value.X)(value.Y)(value.Z);
}

template <class T, class R, LayoutOf<R, FVector2D> = 0>
void transfer(T& t, R& value) {
    t(value.X)(value.Y);
}

template <class T, class R, LayoutOf<R, FQuaternion> = 0>
void transfer(T& t, R& value) {
    t(value.X)(value.Y)(value.Z)(value.W);
}

template <class T, class R, LayoutOf<R, FTransform> = 0>
void transfer(T& t, R& value) {
    t(value.Translation)(value.Scale)(value.Rotation);
}

template <class T, class R, LayoutOf<R, FLinearColor> = 0>
void transfer(T& t, R& value) {
    t(value.R)(value.G)(value.B)(value.A);
}

template <class T, class R, LayoutOf<R, FColor> = 0>
void transfer(T& t, R& value) {
    t.packed(value);
}

// The header's optional fields follow the `Version` it holds itself, not the format version in force.
template <class T, class R, LayoutOf<R, FHeader> = 0>
void transfer(T& t, R& header) {
    t(header.Magic[0])(header.Magic[1])(header.Magic[2])(header.Magic[3]);
    t(header.Version)(header.Reserved);
    t(header.SceneNodeOffset)(header.SceneNodeSize)(header.ModelOffset)(header.ModelSize);
    t(header.LightOffset)(header.LightSize)(header.GeometryOffset)(header.GeometrySize);
    t(header.MaterialOffset)(header.MaterialSize);
    if (header.Version >= 3u) t(header.PropertyOffset)(header.PropertySize);
}

template <class T, class R, LayoutOf<R, FMesh> = 0>
void transfer(T& t, R& mesh) {
    t(mesh.Vectors1)(mesh.Vectors2)(mesh.Vectors3)(mesh.Values1)(mesh.Vectors2D)(mesh.Values2);
    t.index(mesh.MaterialIndex);
    if (t.since(2)) t(mesh.Flag);
}

template <class T, class R, LayoutOf<R, FMaterial> = 0>
void transfer(T& t, R& material) {
    t(material.HashName);
    t(material.Name)(material.Category)(material.DiffuseMap)(material.NormalMap);
    if (t.since(6)) {
        t(material.HasExtra);
        if (material.HasExtra) t(material.Extra1)(material.Extra2);
    }
    t(material.Color);
    t(material.Value1)(material.Rotation);
    t(material.Vector2D1)(material.Vector2D2)(material.Value2)(material.Vector2D3)(material.Vector2D4);
    t(material.Shininess)(material.Metal)(material.Specular)(material.NormalIntensity);
    t(material.Value3)(material.Value4)(material.Value5)(material.Value6)(material.Value7)(material.Value8);
}

template <class T, class R, LayoutOf<R, FModel> = 0>
void transfer(T& t, R& model) {
    t(model.Name)(model.Transform);
}

template <class T, class R, LayoutOf<R, FProperty> = 0>
void transfer(T& t, R& property) {
    t(property.Name)(property.Entries)(property.Transforms);
}

// A node's own fields; false when its child count could not be transferred.
template <class T, class Node>
bool transferNodeFields(T& t, Node& node, std::uint32_t& childCount) {
    t(node.Transform);
    t.indices(node.Indices);
    return t.childCount(node, childCount);
}

// The node, then depth first its subtree, each node before its children. The path from the root is
// kept on a list of its own rather than on the call stack, so a tree of any depth is transferred.
// Each entry is a node whose children are being transferred and how many are still to come; a node's
// address stays valid while it is on the list, because its parent's list of children grows (when
// reading) only once the node's subtree is done.
template <class T, class R, LayoutOf<R, FSceneNode> = 0>
void transfer(T& t, R& root) {
    struct Pending {
        R* node;
        std::uint32_t nextChild;
        std::uint32_t childCount;
    };
    std::uint32_t childCount = 0;
    if (!transferNodeFields(t, root, childCount)) return;
    std::vector<Pending> path{{&root, 0, childCount}};
    while (!path.empty()) {
        Pending& top = path.back();
        if (top.nextChild == top.childCount || !t.good()) {
            path.pop_back();
            continue;
        }
        R& child = t.child(*top.node, top.nextChild++);
        if (!transferNodeFields(t, child, childCount)) return;
        if (childCount != 0) path.push_back({&child, 0, childCount});
    }
}

template <class T, class R, LayoutOf<R, FLightPointFields> = 0>
void transfer(T& t, R& light) {
    t(light.Vector);
    if (t.since(2)) t(light.Flag1);
    t(light.Color)(light.Value1)(light.Value2)(light.Name);
    if (t.since(2)) t(light.Value3);
}

template <class T, class R, LayoutOf<R, FLightSpotFields> = 0>
void transfer(T& t, R& light) {
    t(light.Vector1)(light.Vector2);
    if (t.since(2)) t(light.Flag1);
    t(light.Value1)(light.Value2)(light.Color)(light.Value3)(light.Value4)(light.Name);
    if (t.since(2)) t(light.Value5);
}

/// `light` as the fields it shares with its twin, as const as it is.
template <class Fields, class Light>
auto& sharedFields(Light& light) {
    using Shared = std::conditional_t<std::is_const<Light>::value, const Fields, Fields>;
    return static_cast<Shared&>(light);
}

// A point or spot light: the fields its auxiliary twin shares, then a version 2 flag.
template <class T, class R, std::enable_if_t<IsOneOf<R, FLightPoint, FLightSpot>::value, int> = 0>
void transfer(T& t, R& light) {
    using Fields = std::conditional_t<IsOneOf<R, FLightPoint>::value, FLightPointFields, FLightSpotFields>;
    transfer(t, sharedFields<Fields>(light));
    if (t.since(2)) t(light.Flag2);
}

// The auxiliary twins end with a byte that every version carries.
template <class T, class R, LayoutOf<R, FAuxiliaryLightPoint> = 0>
void transfer(T& t, R& light) {
    transfer(t, sharedFields<FLightPointFields>(light));
    t.doubledFlag(light.Value4);
}

template <class T, class R, LayoutOf<R, FAuxiliaryLightSpot> = 0>
void transfer(T& t, R& light) {
    transfer(t, sharedFields<FLightSpotFields>(light));
    t.doubledFlag(light.Value6);
}

template <class T, class R, LayoutOf<R, FLightDirect> = 0>
void transfer(T& t, R& light) {
    t(light.Vector)(light.Color)(light.Value1)(light.Value2);
}

// What the mesh and rectangle lights hold after their first field (an index or a size).
template <class T, class Light>
void transferPlacedLightFields(T& t, Light& light) {
    t(light.Transform);
    if (t.since(4)) t(light.Flag1);
    t(light.Color);
    t(light.Value1)(light.Value2)(light.Flag2)(light.Flag3);
}

template <class T, class R, LayoutOf<R, FMeshLight> = 0>
void transfer(T& t, R& light) {
    t(light.Index);
    transferPlacedLightFields(t, light);
}

template <class T, class R, LayoutOf<R, FRectangleLight> = 0>
void transfer(T& t, R& light) {
    t(light.Vector2D);
    transferPlacedLightFields(t, light);
}

template <class T, class R, LayoutOf<R, FCamera> = 0>
void transfer(T& t, R& camera) {
    t(camera.Vector1)(camera.Vector2)(camera.Vector3)(camera.Value1);
    if (t.since(2)) t(camera.Flag);
    t(camera.resolution_x)(camera.resolution_y);
}

/// Transfers `record` in the direction `Direction` made over `stream`; returns `stream`.
template <class Direction, class Stream, class Record>
Stream& transferRecord(Stream& stream, Record& record) {
    Direction direction(stream);
    transfer(direction, record);
    return stream;
}

}  // namespace layout
}  // namespace vrk

#endif  // VRK_FORMAT_SCENERECORDLAYOUT_H
