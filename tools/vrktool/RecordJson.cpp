#include "RecordJson.h"

#include <string>
#include <vector>

namespace vrktool {
namespace {

using namespace vrk;

// Declared first so that the list writer below finds every record writer.
void write(JsonWriter& json, const FHeader& h);
void write(JsonWriter& json, const FSceneNode& node);
void write(JsonWriter& json, const FMesh& m);
void write(JsonWriter& json, const FMaterial& m);
void write(JsonWriter& json, const FModel& m);
void write(JsonWriter& json, const FProperty& p);
void write(JsonWriter& json, const FLightPoint& l);
void write(JsonWriter& json, const FAuxiliaryLightPoint& l);
void write(JsonWriter& json, const FLightSpot& l);
void write(JsonWriter& json, const FAuxiliaryLightSpot& l);
void write(JsonWriter& json, const FLightDirect& l);
void write(JsonWriter& json, const FMeshLight& l);
void write(JsonWriter& json, const FRectangleLight& l);
void write(JsonWriter& json, const FCamera& c);
template <class Element>
void write(JsonWriter& json, const std::vector<Element>& elements);

// Value records are small: one line each.
void write(JsonWriter& json, const FVector& v) { json.floatObject({{"X", v.X}, {"Y", v.Y}, {"Z", v.Z}}); }

void write(JsonWriter& json, const FVector2D& v) { json.floatObject({{"X", v.X}, {"Y", v.Y}}); }

void write(JsonWriter& json, const FQuaternion& q) {
    json.floatObject({{"W", q.W}, {"X", q.X}, {"Y", q.Y}, {"Z", q.Z}});
}

void write(JsonWriter& json, const FLinearColor& c) {
    json.floatObject({{"R", c.R}, {"G", c.G}, {"B", c.B}, {"A", c.A}});
}

void write(JsonWriter& json, const FTransform& t) {
    json.beginObject(true);
    json.key("Translation"), write(json, t.Translation);
    json.key("Scale"), write(json, t.Scale);
    json.key("Rotation"), write(json, t.Rotation);
    json.endObject();
}

void write(JsonWriter& json, float value) { json.value(value); }
void write(JsonWriter& json, bool value) { json.value(value); }
void write(JsonWriter& json, std::int32_t value) { json.value(value); }
void write(JsonWriter& json, std::uint32_t value) { json.value(value); }
void write(JsonWriter& json, const std::u16string& value) { json.value(value); }

template <class Field>
void member(JsonWriter& json, const char* name, const Field& field) {
    json.key(name);
    write(json, field);
}

template <class Element>
void write(JsonWriter& json, const std::vector<Element>& elements) {
    json.beginArray();
    for (const Element& element : elements) write(json, element);
    json.endArray();
}

void write(JsonWriter& json, const FHeader& h) {
    json.beginObject();
    json.key("Magic"), json.bytesValue(std::string(h.Magic, sizeof(h.Magic)));
    member(json, "Version", h.Version);
    member(json, "Reserved", h.Reserved);
    member(json, "SceneNodeOffset", h.SceneNodeOffset);
    member(json, "SceneNodeSize", h.SceneNodeSize);
    member(json, "ModelOffset", h.ModelOffset);
    member(json, "ModelSize", h.ModelSize);
    member(json, "LightOffset", h.LightOffset);
    member(json, "LightSize", h.LightSize);
    member(json, "GeometryOffset", h.GeometryOffset);
    member(json, "GeometrySize", h.GeometrySize);
    member(json, "MaterialOffset", h.MaterialOffset);
    member(json, "MaterialSize", h.MaterialSize);
    member(json, "PropertyOffset", h.PropertyOffset);
    member(json, "PropertySize", h.PropertySize);
    json.endObject();
}

void write(JsonWriter& json, const FSceneNode& node) {
    json.beginObject();
    member(json, "Transform", node.Transform);
    json.key("Indices");
    json.beginArray(true);
    for (std::int32_t index : node.Indices) json.value(index);
    json.endArray();
    member(json, "Children", node.Children);
    json.endObject();
}

void write(JsonWriter& json, const FMesh& m) {
    json.beginObject();
    member(json, "Vectors1", m.Vectors1);
    member(json, "Vectors2", m.Vectors2);
    member(json, "Vectors3", m.Vectors3);
    member(json, "Values1", m.Values1);
    member(json, "Vectors2D", m.Vectors2D);
    member(json, "Values2", m.Values2);
    member(json, "MaterialIndex", m.MaterialIndex);
    member(json, "Flag", m.Flag);
    json.endObject();
}

void write(JsonWriter& json, const FMaterial& m) {
    json.beginObject();
    member(json, "HashName", m.HashName);
    member(json, "Name", m.Name);
    member(json, "Category", m.Category);
    member(json, "DiffuseMap", m.DiffuseMap);
    member(json, "NormalMap", m.NormalMap);
    member(json, "Color", m.Color);
    member(json, "Value1", m.Value1);
    member(json, "Rotation", m.Rotation);
    member(json, "Vector2D1", m.Vector2D1);
    member(json, "Vector2D2", m.Vector2D2);
    member(json, "Value2", m.Value2);
    member(json, "Vector2D3", m.Vector2D3);
    member(json, "Vector2D4", m.Vector2D4);
    member(json, "Shininess", m.Shininess);
    member(json, "Metal", m.Metal);
    member(json, "Specular", m.Specular);
    member(json, "NormalIntensity", m.NormalIntensity);
    member(json, "Value3", m.Value3);
    member(json, "Value4", m.Value4);
    member(json, "Value5", m.Value5);
    member(json, "Value6", m.Value6);
    member(json, "Value7", m.Value7);
    member(json, "Value8", m.Value8);
    member(json, "HasExtra", m.HasExtra);
    member(json, "Extra1", m.Extra1);
    member(json, "Extra2", m.Extra2);
    json.endObject();
}

void write(JsonWriter& json, const FModel& m) {
    json.beginObject();
    member(json, "Name", m.Name);
    member(json, "Transform", m.Transform);
    json.endObject();
}

void write(JsonWriter& json, const FProperty& p) {
    json.beginObject();
    member(json, "Name", p.Name);
    json.key("Entries");
    json.beginObject();
    for (const auto& entry : p.Entries) {
        json.key(entry.first);
        json.value(entry.second);
    }
    json.endObject();
    member(json, "Transforms", p.Transforms);
    json.endObject();
}

void write(JsonWriter& json, const FLightPoint& l) {
    json.beginObject();
    member(json, "Vector", l.Vector);
    member(json, "Flag1", l.Flag1);
    member(json, "Color", l.Color);
    member(json, "Value1", l.Value1);
    member(json, "Value2", l.Value2);
    member(json, "Name", l.Name);
    member(json, "Value3", l.Value3);
    member(json, "Flag2", l.Flag2);
    json.endObject();
}

void write(JsonWriter& json, const FAuxiliaryLightPoint& l) {
    json.beginObject();
    member(json, "Vector", l.Vector);
    member(json, "Flag1", l.Flag1);
    member(json, "Color", l.Color);
    member(json, "Value1", l.Value1);
    member(json, "Value2", l.Value2);
    member(json, "Name", l.Name);
    member(json, "Value3", l.Value3);
    member(json, "Value4", l.Value4);
    json.endObject();
}

template <class SpotLight>
void writeSpotFields(JsonWriter& json, const SpotLight& l) {
    member(json, "Vector1", l.Vector1);
    member(json, "Vector2", l.Vector2);
    member(json, "Flag1", l.Flag1);
    member(json, "Value1", l.Value1);
    member(json, "Value2", l.Value2);
    member(json, "Color", l.Color);
    member(json, "Value3", l.Value3);
    member(json, "Value4", l.Value4);
    member(json, "Name", l.Name);
    member(json, "Value5", l.Value5);
}

void write(JsonWriter& json, const FLightSpot& l) {
    json.beginObject();
    writeSpotFields(json, l);
    member(json, "Flag2", l.Flag2);
    json.endObject();
}

void write(JsonWriter& json, const FAuxiliaryLightSpot& l) {
    json.beginObject();
    writeSpotFields(json, l);
    member(json, "Value6", l.Value6);
    json.endObject();
}

void write(JsonWriter& json, const FLightDirect& l) {
    json.beginObject();
    member(json, "Vector", l.Vector);
    member(json, "Color", l.Color);
    member(json, "Value1", l.Value1);
    member(json, "Value2", l.Value2);
    json.endObject();
}

void write(JsonWriter& json, const FMeshLight& l) {
    json.beginObject();
    member(json, "Index", l.Index);
    member(json, "Transform", l.Transform);
    member(json, "Flag1", l.Flag1);
    member(json, "Color", l.Color);
    member(json, "Value1", l.Value1);
    member(json, "Value2", l.Value2);
    member(json, "Flag2", l.Flag2);
    member(json, "Flag3", l.Flag3);
    json.endObject();
}

void write(JsonWriter& json, const FRectangleLight& l) {
    json.beginObject();
    member(json, "Vector2D", l.Vector2D);
    member(json, "Transform", l.Transform);
    member(json, "Flag1", l.Flag1);
    member(json, "Color", l.Color);
    member(json, "Value1", l.Value1);
    member(json, "Value2", l.Value2);
    member(json, "Flag2", l.Flag2);
    member(json, "Flag3", l.Flag3);
    json.endObject();
}

void write(JsonWriter& json, const FCamera& c) {
    json.beginObject();
    member(json, "Vector1", c.Vector1);
    member(json, "Vector2", c.Vector2);
    member(json, "Vector3", c.Vector3);
    member(json, "Flag", c.Flag);
    member(json, "Value1", c.Value1);
    member(json, "resolution_x", c.resolution_x);
    member(json, "resolution_y", c.resolution_y);
    json.endObject();
}

}  // namespace

void writeSceneJson(JsonWriter& json, const FCRScene& scene) {
    json.beginObject();
    member(json, "Header", scene.Header);
    member(json, "SceneRoot", scene.SceneRoot);
    member(json, "Meshes", scene.Meshes);
    member(json, "Materials", scene.Materials);
    member(json, "Models", scene.Models);
    member(json, "LightPoints", scene.LightPoints);
    member(json, "LightSpots", scene.LightSpots);
    member(json, "LightDirects", scene.LightDirects);
    member(json, "AuxLightPoints", scene.AuxLightPoints);
    member(json, "AuxLightSpots", scene.AuxLightSpots);
    member(json, "LightLines", scene.LightLines);
    member(json, "LightMeshes", scene.LightMeshes);
    member(json, "LightRects", scene.LightRects);
    member(json, "Properties", scene.Properties);
    json.endObject();
}

void writeTaskJson(JsonWriter& json, const FCRTask& task) {
    json.beginObject();
    json.key("Header");
    json.beginObject();
    json.key("Magic"), json.bytesValue(std::string(task.Header.Magic, sizeof(task.Header.Magic)));
    member(json, "Version", task.Header.Version);
    json.endObject();
    member(json, "Cameras", task.Cameras);
    json.endObject();
}

}  // namespace vrktool
