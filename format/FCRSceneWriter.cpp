#include "vrk/format/FCRSceneWriter.h"

#include <vector>

namespace vrk {
namespace {

std::uint8_t doubledFlag(float value) { return value != 1.0f ? 1 : 0; }

}  // namespace

FCRSceneWriter::FCRSceneWriter(std::ostream& output, StreamByteOrder order) : BinaryWriter(output, order) {}

FCRSceneWriter::~FCRSceneWriter() = default;

FCRSceneWriter& FCRSceneWriter::operator<<(const FVector& value) {
    *this << value.X << value.Y << value.Z;
    return *this;
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FVector2D& value) {
    *this << value.X << value.Y;
    return *this;
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FQuaternion& value) {
    *this << value.X << value.Y << value.Z << value.W;
    return *this;
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FTransform& value) {
    *this << value.Translation;
    *this << value.Scale;
    *this << value.Rotation;
    return *this;
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FLinearColor& value) {
    *this << value.R << value.G << value.B << value.A;
    return *this;
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FColor& value) {
    *this << value.packedValue();
    return *this;
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FHeader& header) {
    *this << header.Magic[0] << header.Magic[1] << header.Magic[2] << header.Magic[3];
    *this << header.Version << header.Reserved;
    *this << header.SceneNodeOffset << header.SceneNodeSize << header.ModelOffset << header.ModelSize;
    *this << header.LightOffset << header.LightSize << header.GeometryOffset << header.GeometrySize;
    *this << header.MaterialOffset << header.MaterialSize;
    if (header.Version >= 3u) {
        *this << header.PropertyOffset << header.PropertySize;
    }
    return *this;
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FMesh& mesh) {
    *this << mesh.Vectors1;
    *this << mesh.Vectors2;
    *this << mesh.Vectors3;
    *this << mesh.Values1;
    *this << mesh.Vectors2D;
    *this << mesh.Values2;
    *this << mesh.MaterialIndex;
    if (versionAtLeast(2)) *this << mesh.Flag;
    return *this;
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FMaterial& material) {
    *this << material.HashName;
    *this << material.Name << material.Category << material.DiffuseMap << material.NormalMap;
    if (versionAtLeast(6)) {
        *this << material.HasExtra;
        if (material.HasExtra) *this << material.Extra1 << material.Extra2;
    }
    *this << material.Color;
    *this << material.Value1 << material.Rotation;
    *this << material.Vector2D1;
    *this << material.Vector2D2;
    *this << material.Value2;
    *this << material.Vector2D3;
    *this << material.Vector2D4;
    *this << material.Shininess << material.Metal << material.Specular << material.NormalIntensity;
    *this << material.Value3 << material.Value4 << material.Value5 << material.Value6 << material.Value7
          << material.Value8;
    writeMaterialLine(material);
    return *this;
}

// A scene written to standard output keeps its bytes to itself: the default lines go to standard
// error then.
void FCRSceneWriter::writeMaterialLine(const FMaterial& material) {
    if (!materialLines_) return;
    const std::u16string line = materialConsoleLine(material);
    if (isStandardOutputSink(materialLines_) && writesToStandardOutput(stream())) {
        standardErrorMaterialLines()(line);
    } else {
        materialLines_(line);
    }
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FModel& model) {
    *this << model.Name;
    *this << model.Transform;
    return *this;
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FProperty& property) {
    *this << property.Name;
    if (!writeCount(property.Entries.size())) return *this;
    for (const auto& entry : property.Entries) *this << entry.first << entry.second;
    *this << property.Transforms;
    return *this;
}

// A node's transform, indices and child count; false when the count does not fit in 32 bits.
bool FCRSceneWriter::writeSceneNodeFields(const FSceneNode& node) {
    *this << node.Transform;
    *this << node.Indices;
    return writeCount(node.Children.size());
}

// Depth first, each node before its children, with the path from the root on a list of its own
// rather than on the call stack, so a tree of any depth is written.
FCRSceneWriter& FCRSceneWriter::operator<<(const FSceneNode& node) {
    struct Pending {
        const FSceneNode* node;
        std::size_t nextChild;
    };
    if (!writeSceneNodeFields(node)) return *this;
    std::vector<Pending> path{{&node, 0}};
    while (!path.empty()) {
        Pending& top = path.back();
        if (top.nextChild == top.node->Children.size()) {
            path.pop_back();
            continue;
        }
        const FSceneNode& child = top.node->Children[top.nextChild++];
        if (!writeSceneNodeFields(child)) return *this;
        if (!child.Children.empty()) path.push_back({&child, 0});
    }
    return *this;
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FLightPoint& light) {
    *this << light.Vector;
    if (versionAtLeast(2)) *this << light.Flag1;
    *this << light.Color;
    *this << light.Value1 << light.Value2 << light.Name;
    if (versionAtLeast(2)) *this << light.Value3 << light.Flag2;
    return *this;
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FAuxiliaryLightPoint& light) {
    *this << light.Vector;
    if (versionAtLeast(2)) *this << light.Flag1;
    *this << light.Color;
    *this << light.Value1 << light.Value2 << light.Name;
    if (versionAtLeast(2)) *this << light.Value3;
    *this << doubledFlag(light.Value4);
    return *this;
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FLightSpot& light) {
    *this << light.Vector1;
    *this << light.Vector2;
    if (versionAtLeast(2)) *this << light.Flag1;
    *this << light.Value1 << light.Value2;
    *this << light.Color;
    *this << light.Value3 << light.Value4 << light.Name;
    if (versionAtLeast(2)) *this << light.Value5 << light.Flag2;
    return *this;
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FAuxiliaryLightSpot& light) {
    *this << light.Vector1;
    *this << light.Vector2;
    if (versionAtLeast(2)) *this << light.Flag1;
    *this << light.Value1 << light.Value2;
    *this << light.Color;
    *this << light.Value3 << light.Value4 << light.Name;
    if (versionAtLeast(2)) *this << light.Value5;
    *this << doubledFlag(light.Value6);
    return *this;
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FLightDirect& light) {
    *this << light.Vector;
    *this << light.Color;
    *this << light.Value1 << light.Value2;
    return *this;
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FMeshLight& light) {
    *this << light.Index;
    *this << light.Transform;
    if (versionAtLeast(4)) *this << light.Flag1;
    *this << light.Color;
    *this << light.Value1 << light.Value2 << light.Flag2 << light.Flag3;
    return *this;
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FRectangleLight& light) {
    *this << light.Vector2D;
    *this << light.Transform;
    if (versionAtLeast(4)) *this << light.Flag1;
    *this << light.Color;
    *this << light.Value1 << light.Value2 << light.Flag2 << light.Flag3;
    return *this;
}

}  // namespace vrk
