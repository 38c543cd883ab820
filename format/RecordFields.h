/*
 * Describes record types as compile-time tuples of name and member-pointer pairs and builds two
 * generic walks on them. `visitFields` hands the fields of one record to a callback, one level
 * deep; `fieldsEqual` goes down through nested records and lists until it reaches plain values.
 * `IsRecord` steers that descent: a type with a list is taken apart, another type goes to a
 * `valuesEqual` overload, and scene nodes have a comparison of their own. A new record type needs
 * its `RecordFields` specialisation visible before `IsRecord` is first asked about that type,
 * because the answer is then fixed.
 */
#ifndef VRK_FORMAT_RECORDFIELDS_H
#define VRK_FORMAT_RECORDFIELDS_H

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <vector>

#include "vrk/format/FCRScene.h"
#include "vrk/format/FCRTask.h"

namespace vrk {

/// The one field list of each record: its name and member, in declaration order (the scene lists its
/// header and node tree first). Generic code walks records through it, so a field added to a record
/// and to its list here is seen by every walk: `visitFields`, `fieldsEqual`, vrktool's JSON dump.
///
/// `RecordFields<R>::list` is a tuple of `RecordField`s; it exists for the value records (`FVector`,
/// `FVector2D`, `FQuaternion`, `FLinearColor`, `FTransform`), the scene records (`FHeader`, `FMesh`,
/// `FMaterial`, `FModel`, `FProperty`, `FSceneNode`, the eight light records), `FCRScene`, and the task
/// records (`FTaskHeader`, `FCamera`, `FCRTask`). `IsRecord<T>` tells whether a type has one.
///
/// The record codec (`FCRSceneReader`, `FCRSceneWriter`) keeps its own field sequences, one per record
/// for both directions (SceneRecordLayout.h): the stream order differs from the declaration order in
/// places (a quaternion's W last, a camera's `Flag` after `Value1`, a material's extras after its
/// strings), fields come and go with the format version, and number lists are copied in bulk.
template <class Record, class Type>
struct RecordField {
    // Only the pointer is kept, so the text has to outlive the list, as the string literals used
    // below do. The compiler does not check the text against the member: a wrong name still
    // compiles and shows up only in what a visitor is given.
    const char* name;
    // A pointer to member belongs to the type, not to an object, so one constant list serves every
    // instance through `record.*member`.
    Type Record::*member;
};

// Deduces both template arguments from the member pointer, so the lists below need not spell out
// field types and keep compiling when a field's type changes.
template <class Record, class Type>
constexpr RecordField<Record, Type> recordField(const char* name, Type Record::*member) {
    return {name, member};
}

// Declared without a body: `visitFields` on a type that has no specialisation fails to compile,
// while `IsRecord` turns the same failed lookup into false.
template <class Record>
struct RecordFields;

// The fallback, chosen when `RecordFields<T>::list` cannot be named.
template <class T, class = void>
struct IsRecord : std::false_type {};
// Preferred whenever `list` exists. T is looked up exactly as given, so `IsRecord<FVector>` is
// true but `IsRecord<const FVector>` is false; callers strip const first.
template <class T>
struct IsRecord<T, std::void_t<decltype(RecordFields<T>::list)>> : std::true_type {};

/// Calls `visit(name, field)` for every field of `record` in list order; `field` is a reference to
/// the member, const when `record` is.
template <class Record, class Visitor>
void visitFields(Record& record, Visitor&& visit) {
    // The comma fold runs left to right, which is what gives the list order: an `FVector` yields
    // visit("X", X), then "Y", then "Z". The same visitor object is called each time, so state it
    // holds carries over, and its return values are dropped. A nested record arrives whole; the
    // visitor has to call `visitFields` again to go into it. Const is removed only to find the
    // list, and the fields of a const record stay const.
    std::apply([&](const auto&... field) { (visit(field.name, record.*(field.member)), ...); },
               RecordFields<std::remove_const_t<Record>>::list);
}

/// Field-by-field equality through the field lists, nested records and lists of records included.
/// Floats compare with `==` (a NaN equals nothing, +0 equals -0); lists must have the same length.
template <class Value>
bool fieldsEqual(const Value& a, const Value& b);

namespace detail {

// Sends each element back through `fieldsEqual`, so lists of records, and lists of lists, need no
// `operator==` on the record. The declaration of `fieldsEqual` above has to come first for this
// call to find it.
template <class Element>
bool valuesEqual(const std::vector<Element>& a, const std::vector<Element>& b) {
    // The size test must stay in front: this form of `std::equal` takes its length from `a` alone,
    // so with 3 elements against 2 it would read past the end of `b`. Two empty lists are equal.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const Element& x, const Element& y) { return fieldsEqual(x, y); });
}

// Without this overload an array field would reach the general one, where `==` compares the
// addresses of the two arrays instead of their contents. Both lengths are the same by type, so no
// size test is needed.
template <class Element, std::size_t Size>
bool valuesEqual(const Element (&a)[Size], const Element (&b)[Size]) {
    // Elements compare with their own `==` here, not through `fieldsEqual`; an array of records
    // would need an `operator==` on the record.
    return std::equal(std::begin(a), std::end(a), std::begin(b));
}

// The last resort for numbers, strings and other types with an `==`; the two overloads above are
// more specialised and win for vectors and arrays.
template <class Value>
bool valuesEqual(const Value& a, const Value& b) {
    return a == b;
}

}  // namespace detail

template <class Value>
bool fieldsEqual(const Value& a, const Value& b) {
    // Only the chosen branch is compiled for a given type, so records need no `operator==` and
    // plain values need no field list.
    if constexpr (IsRecord<Value>::value) {
        // The `&&` fold stops at the first field that differs. For two `FTransform`s it enters
        // `Translation`, compares X, Y and Z as floats, and goes on to `Scale` only if all three
        // match.
        return std::apply(
            [&](const auto&... field) { return (fieldsEqual(a.*(field.member), b.*(field.member)) && ...); },
            RecordFields<Value>::list);
    } else {
        // The qualified name finds just the overloads declared above this point, so an overload
        // for another container type has to be placed before this function.
        return detail::valuesEqual(a, b);
    }
}

/// Node trees compare node by node from a list of their own, so trees of any depth compare without
/// a call per level.
template <>
bool fieldsEqual<FSceneNode>(const FSceneNode& a, const FSceneNode& b);

// Value records.
template <>
struct RecordFields<FVector> {
    // A static constexpr member is implicitly inline, so many source files can include this header
    // and still share one list.
    static constexpr auto list = std::make_tuple(recordField("X", &FVector::X), recordField("Y", &FVector::Y),
                                                 recordField("Z", &FVector::Z));
};
template <>
struct RecordFields<FVector2D> {
    // For (1, 2) against (1, 3), X matches, Y does not, and `fieldsEqual` returns false.
    static constexpr auto list =
        std::make_tuple(recordField("X", &FVector2D::X), recordField("Y", &FVector2D::Y));
};
template <>
struct RecordFields<FQuaternion> {
    // Equality is by component, not by rotation: q and -q turn a vector the same way but compare
    // unequal.
    static constexpr auto list =
        std::make_tuple(recordField("W", &FQuaternion::W), recordField("X", &FQuaternion::X),
                        recordField("Y", &FQuaternion::Y), recordField("Z", &FQuaternion::Z));
};
template <>
struct RecordFields<FLinearColor> {
    static constexpr auto list =
        std::make_tuple(recordField("R", &FLinearColor::R), recordField("G", &FLinearColor::G),
                        recordField("B", &FLinearColor::B), recordField("A", &FLinearColor::A));
};
template <>
struct RecordFields<FTransform> {
    // All three entries are records themselves, so a full comparison comes down to 3 + 3 + 4 = 10
    // floats.
    static constexpr auto list = std::make_tuple(recordField("Translation", &FTransform::Translation),
                                                 recordField("Scale", &FTransform::Scale),
                                                 recordField("Rotation", &FTransform::Rotation));
};

// Scene records.
template <>
struct RecordFields<FHeader> {
    // Offsets and sizes count as fields like the rest, so two headers that differ only in where a
    // section lies are unequal.
    static constexpr auto list = std::make_tuple(
        recordField("Magic", &FHeader::Magic), recordField("Version", &FHeader::Version),
        recordField("Reserved", &FHeader::Reserved),
        recordField("SceneNodeOffset", &FHeader::SceneNodeOffset),
        recordField("SceneNodeSize", &FHeader::SceneNodeSize),
        recordField("ModelOffset", &FHeader::ModelOffset), recordField("ModelSize", &FHeader::ModelSize),
        recordField("LightOffset", &FHeader::LightOffset), recordField("LightSize", &FHeader::LightSize),
        recordField("GeometryOffset", &FHeader::GeometryOffset),
        recordField("GeometrySize", &FHeader::GeometrySize),
        recordField("MaterialOffset", &FHeader::MaterialOffset),
        recordField("MaterialSize", &FHeader::MaterialSize),
        recordField("PropertyOffset", &FHeader::PropertyOffset),
        recordField("PropertySize", &FHeader::PropertySize));
};
template <>
struct RecordFields<FMesh> {
    // `MaterialIndex` is compared as a bare value; the comparison does not look up what it refers
    // to.
    static constexpr auto list = std::make_tuple(
        recordField("Vectors1", &FMesh::Vectors1), recordField("Vectors2", &FMesh::Vectors2),
        recordField("Vectors3", &FMesh::Vectors3), recordField("Values1", &FMesh::Values1),
        recordField("Vectors2D", &FMesh::Vectors2D), recordField("Values2", &FMesh::Values2),
        recordField("MaterialIndex", &FMesh::MaterialIndex), recordField("Flag", &FMesh::Flag));
};
template <>
struct RecordFields<FMaterial> {
    // `Extra1` and `Extra2` are visited and compared whatever `HasExtra` holds, so two materials
    // with the flag off are still unequal if their extras differ.
    static constexpr auto list = std::make_tuple(
        recordField("HashName", &FMaterial::HashName), recordField("Name", &FMaterial::Name),
        recordField("Category", &FMaterial::Category), recordField("DiffuseMap", &FMaterial::DiffuseMap),
        recordField("NormalMap", &FMaterial::NormalMap), recordField("Color", &FMaterial::Color),
        recordField("Value1", &FMaterial::Value1), recordField("Rotation", &FMaterial::Rotation),
        recordField("Vector2D1", &FMaterial::Vector2D1), recordField("Vector2D2", &FMaterial::Vector2D2),
        recordField("Value2", &FMaterial::Value2), recordField("Vector2D3", &FMaterial::Vector2D3),
        recordField("Vector2D4", &FMaterial::Vector2D4), recordField("Shininess", &FMaterial::Shininess),
        recordField("Metal", &FMaterial::Metal), recordField("Specular", &FMaterial::Specular),
        recordField("NormalIntensity", &FMaterial::NormalIntensity),
        recordField("Value3", &FMaterial::Value3), recordField("Value4", &FMaterial::Value4),
        recordField("Value5", &FMaterial::Value5), recordField("Value6", &FMaterial::Value6),
        recordField("Value7", &FMaterial::Value7), recordField("Value8", &FMaterial::Value8),
        recordField("HasExtra", &FMaterial::HasExtra), recordField("Extra1", &FMaterial::Extra1),
        recordField("Extra2", &FMaterial::Extra2));
};
template <>
struct RecordFields<FModel> {
    // `Name` comes first, so transforms are compared only for models whose names match.
    static constexpr auto list =
        std::make_tuple(recordField("Name", &FModel::Name), recordField("Transform", &FModel::Transform));
};
template <>
struct RecordFields<FProperty> {
    static constexpr auto list =
        std::make_tuple(recordField("Name", &FProperty::Name), recordField("Entries", &FProperty::Entries),
                        recordField("Transforms", &FProperty::Transforms));
};
template <>
struct RecordFields<FSceneNode> {
    // `visitFields` uses this list, but the `FSceneNode` form of `fieldsEqual` names the three
    // members itself. A further field has to be added there as well, or node comparison will
    // ignore it. A visitor that descends into `Children` by recursion uses a call per tree level.
    static constexpr auto list = std::make_tuple(recordField("Transform", &FSceneNode::Transform),
                                                 recordField("Indices", &FSceneNode::Indices),
                                                 recordField("Children", &FSceneNode::Children));
};
template <>
struct RecordFields<FLightPoint> {
    static constexpr auto list = std::make_tuple(
        recordField("Vector", &FLightPoint::Vector), recordField("Flag1", &FLightPoint::Flag1),
        recordField("Color", &FLightPoint::Color), recordField("Value1", &FLightPoint::Value1),
        recordField("Value2", &FLightPoint::Value2), recordField("Name", &FLightPoint::Name),
        recordField("Value3", &FLightPoint::Value3), recordField("Flag2", &FLightPoint::Flag2));
};
template <>
struct RecordFields<FAuxiliaryLightPoint> {
    using L = FAuxiliaryLightPoint;
    // The first seven names match those of `FLightPoint`; the last is `Value4` where that one has
    // `Flag2`. The alias `L` plays no part in `IsRecord`, which looks only for `list`.
    static constexpr auto list = std::make_tuple(
        recordField("Vector", &L::Vector), recordField("Flag1", &L::Flag1), recordField("Color", &L::Color),
        recordField("Value1", &L::Value1), recordField("Value2", &L::Value2), recordField("Name", &L::Name),
        recordField("Value3", &L::Value3), recordField("Value4", &L::Value4));
};
template <>
struct RecordFields<FLightSpot> {
    using L = FLightSpot;
    static constexpr auto list = std::make_tuple(
        recordField("Vector1", &L::Vector1), recordField("Vector2", &L::Vector2),
        recordField("Flag1", &L::Flag1), recordField("Value1", &L::Value1), recordField("Value2", &L::Value2),
        recordField("Color", &L::Color), recordField("Value3", &L::Value3), recordField("Value4", &L::Value4),
        recordField("Name", &L::Name), recordField("Value5", &L::Value5), recordField("Flag2", &L::Flag2));
};
template <>
struct RecordFields<FAuxiliaryLightSpot> {
    using L = FAuxiliaryLightSpot;
    // Parallel to `FLightSpot` for ten entries, then `Value6` in place of `Flag2`.
    static constexpr auto list = std::make_tuple(
        recordField("Vector1", &L::Vector1), recordField("Vector2", &L::Vector2),
        recordField("Flag1", &L::Flag1), recordField("Value1", &L::Value1), recordField("Value2", &L::Value2),
        recordField("Color", &L::Color), recordField("Value3", &L::Value3), recordField("Value4", &L::Value4),
        recordField("Name", &L::Name), recordField("Value5", &L::Value5), recordField("Value6", &L::Value6));
};
template <>
struct RecordFields<FLightDirect> {
    using L = FLightDirect;
    // There is no `Name` entry here, so a visitor that handles lights generically cannot count on
    // finding one.
    static constexpr auto list =
        std::make_tuple(recordField("Vector", &L::Vector), recordField("Color", &L::Color),
                        recordField("Value1", &L::Value1), recordField("Value2", &L::Value2));
};
template <>
struct RecordFields<FMeshLight> {
    using L = FMeshLight;
    static constexpr auto list = std::make_tuple(
        recordField("Index", &L::Index), recordField("Transform", &L::Transform),
        recordField("Flag1", &L::Flag1), recordField("Color", &L::Color), recordField("Value1", &L::Value1),
        recordField("Value2", &L::Value2), recordField("Flag2", &L::Flag2), recordField("Flag3", &L::Flag3));
};
template <>
struct RecordFields<FRectangleLight> {
    using L = FRectangleLight;
    // Differs from the `FMeshLight` list only in its first entry, `Vector2D` instead of `Index`.
    static constexpr auto list = std::make_tuple(
        recordField("Vector2D", &L::Vector2D), recordField("Transform", &L::Transform),
        recordField("Flag1", &L::Flag1), recordField("Color", &L::Color), recordField("Value1", &L::Value1),
        recordField("Value2", &L::Value2), recordField("Flag2", &L::Flag2), recordField("Flag3", &L::Flag3));
};
template <>
struct RecordFields<FCRScene> {
    using S = FCRScene;
    // `Header` leads, so scenes with different headers are told apart before their meshes or
    // materials are read. Vectors of records compare position by position: the same elements in
    // another order make them unequal.
    static constexpr auto list = std::make_tuple(
        recordField("Header", &S::Header), recordField("SceneRoot", &S::SceneRoot),
        recordField("Meshes", &S::Meshes), recordField("Materials", &S::Materials),
        recordField("Models", &S::Models), recordField("LightPoints", &S::LightPoints),
        recordField("LightSpots", &S::LightSpots), recordField("LightDirects", &S::LightDirects),
        recordField("AuxLightPoints", &S::AuxLightPoints), recordField("AuxLightSpots", &S::AuxLightSpots),
        recordField("LightLines", &S::LightLines), recordField("LightMeshes", &S::LightMeshes),
        recordField("LightRects", &S::LightRects), recordField("Properties", &S::Properties));
};

// Task records.
template <>
struct RecordFields<FTaskHeader> {
    // Both values take part in task equality, so tasks that differ only in `Version` are unequal.
    static constexpr auto list = std::make_tuple(recordField("Magic", &FTaskHeader::Magic),
                                                 recordField("Version", &FTaskHeader::Version));
};
template <>
struct RecordFields<FCamera> {
    using C = FCamera;
    // The last two names keep the lower-case spelling of their members, and a visitor receives
    // them in that form.
    static constexpr auto list = std::make_tuple(
        recordField("Vector1", &C::Vector1), recordField("Vector2", &C::Vector2),
        recordField("Vector3", &C::Vector3), recordField("Flag", &C::Flag), recordField("Value1", &C::Value1),
        recordField("resolution_x", &C::resolution_x), recordField("resolution_y", &C::resolution_y));
};
template <>
struct RecordFields<FCRTask> {
    // The header is settled first; `Cameras` is compared only when the headers are equal.
    static constexpr auto list =
        std::make_tuple(recordField("Header", &FCRTask::Header), recordField("Cameras", &FCRTask::Cameras));
};

}  // namespace vrk

#endif  // VRK_FORMAT_RECORDFIELDS_H
