#include "vrk/format/FCRSceneReader.h"

#include <utility>

namespace vrk {
namespace {

// Fewest bytes a record can take in a file; bounds the room reserved for a count read from the stream.
constexpr std::uint64_t kTransformBytes = 40;
constexpr std::uint64_t kCameraBytes = 48;
constexpr std::uint64_t kSceneNodeBytes = 40 + 4 + 4;
constexpr std::uint64_t kIndexBytes = 4;

float doubledWhenSet(std::uint8_t flag) { return flag != 0 ? 2.0f : 1.0f; }

}  // namespace

FCRSceneReader::FCRSceneReader(std::istream& input, StreamByteOrder order) : BinaryReader(input, order) {}

FCRSceneReader::~FCRSceneReader() = default;

void FCRSceneReader::SetVersion(int newVersion) { version = newVersion; }

FCRSceneReader& FCRSceneReader::operator>>(FVector& value) {
    *this >> value.X >> value.Y >> value.Z;
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FVector2D& value) {
    *this >> value.X >> value.Y;
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FQuaternion& value) {
    *this >> value.X >> value.Y >> value.Z >> value.W;
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FTransform& value) {
    *this >> value.Translation;
    *this >> value.Scale;
    *this >> value.Rotation;
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FLinearColor& value) {
    *this >> value.R >> value.G >> value.B >> value.A;
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FColor& value) {
    std::uint32_t packed = value.packedValue();
    *this >> packed;
    value.setPackedValue(packed);
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FHeader& header) {
    *this >> header.Magic[0] >> header.Magic[1] >> header.Magic[2] >> header.Magic[3];
    *this >> header.Version >> header.Reserved;
    *this >> header.SceneNodeOffset >> header.SceneNodeSize >> header.ModelOffset >> header.ModelSize;
    *this >> header.LightOffset >> header.LightSize >> header.GeometryOffset >> header.GeometrySize;
    *this >> header.MaterialOffset >> header.MaterialSize;
    if (header.Version >= 3u) {
        *this >> header.PropertyOffset >> header.PropertySize;
    }
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FMesh& mesh) {
    *this >> mesh.Vectors1;
    *this >> mesh.Vectors2;
    *this >> mesh.Vectors3;
    *this >> mesh.Values1;
    *this >> mesh.Vectors2D;
    *this >> mesh.Values2;
    std::int32_t storedIndex = 0;
    *this >> storedIndex;
    mesh.MaterialIndex = static_cast<std::int32_t>(static_cast<std::uint32_t>(storedIndex) - 1u);
    if (versionAtLeast(2)) {
        *this >> mesh.Flag;
    }
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FMaterial& material) {
    *this >> material.HashName;
    *this >> material.Name >> material.Category >> material.DiffuseMap >> material.NormalMap;
    if (versionAtLeast(6)) {
        *this >> material.HasExtra;
        if (material.HasExtra) {
            *this >> material.Extra1 >> material.Extra2;
        }
    }
    *this >> material.Color;
    *this >> material.Value1 >> material.Rotation;
    *this >> material.Vector2D1;
    *this >> material.Vector2D2;
    *this >> material.Value2;
    *this >> material.Vector2D3;
    *this >> material.Vector2D4;
    *this >> material.Shininess >> material.Metal >> material.Specular >> material.NormalIntensity;
    *this >> material.Value3 >> material.Value4 >> material.Value5 >> material.Value6 >> material.Value7 >>
        material.Value8;
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FModel& model) {
    *this >> model.Name;
    *this >> model.Transform;
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FProperty& property) {
    *this >> property.Name;
    *this >> property.Entries;
    *this >> property.Transforms;
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FSceneNode& node) {
    readSceneTree(node);
    return *this;
}

// A node's transform and indices; false when the stream failed before its child count was read.
bool FCRSceneReader::readSceneNodeFields(FSceneNode& node, std::uint32_t& childCount) {
    *this >> node.Transform;
    std::uint32_t indexCount = 0;
    *this >> indexCount;
    if (!good()) return false;
    node.Indices.reserve(node.Indices.size() + boundedCount(indexCount, kIndexBytes));
    for (std::uint32_t i = 0; i < indexCount && good(); ++i) {
        std::uint32_t storedIndex = 0;
        *this >> storedIndex;
        node.Indices.push_back(static_cast<std::int32_t>(storedIndex - 1u));
    }
    childCount = 0;
    *this >> childCount;
    if (!good()) return false;
    node.Children.reserve(node.Children.size() + boundedCount(childCount, kSceneNodeBytes));
    return true;
}

// Depth first, each node before its children, with the path from the root on a list of its own
// rather than on the call stack, so any depth the stream holds is read. Each entry is a node whose
// children are being read and how many are still to come; a node's address stays valid while it
// is on the list, because its parent's list of children grows only once the node's subtree is done.
void FCRSceneReader::readSceneTree(FSceneNode& root) {
    struct Pending {
        FSceneNode* node;
        std::uint32_t childrenLeft;
    };
    std::uint32_t childCount = 0;
    if (!readSceneNodeFields(root, childCount)) return;
    std::vector<Pending> path{{&root, childCount}};
    while (!path.empty()) {
        Pending& top = path.back();
        if (top.childrenLeft == 0 || !good()) {
            path.pop_back();
            continue;
        }
        --top.childrenLeft;
        FSceneNode& child = top.node->Children.emplace_back();
        if (readSceneNodeFields(child, childCount)) path.push_back({&child, childCount});
    }
}

FCRSceneReader& FCRSceneReader::operator>>(FLightPoint& light) {
    *this >> light.Vector;
    if (versionAtLeast(2)) *this >> light.Flag1;
    *this >> light.Color;
    *this >> light.Value1 >> light.Value2 >> light.Name;
    if (versionAtLeast(2)) *this >> light.Value3 >> light.Flag2;
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FAuxiliaryLightPoint& light) {
    *this >> light.Vector;
    if (versionAtLeast(2)) *this >> light.Flag1;
    *this >> light.Color;
    *this >> light.Value1 >> light.Value2 >> light.Name;
    if (versionAtLeast(2)) *this >> light.Value3;
    std::uint8_t doubled = 0;
    *this >> doubled;
    light.Value4 = doubledWhenSet(doubled);
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FLightSpot& light) {
    *this >> light.Vector1;
    *this >> light.Vector2;
    if (versionAtLeast(2)) *this >> light.Flag1;
    *this >> light.Value1 >> light.Value2;
    *this >> light.Color;
    *this >> light.Value3 >> light.Value4 >> light.Name;
    if (versionAtLeast(2)) *this >> light.Value5 >> light.Flag2;
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FAuxiliaryLightSpot& light) {
    *this >> light.Vector1;
    *this >> light.Vector2;
    if (versionAtLeast(2)) *this >> light.Flag1;
    *this >> light.Value1 >> light.Value2;
    *this >> light.Color;
    *this >> light.Value3 >> light.Value4 >> light.Name;
    if (versionAtLeast(2)) *this >> light.Value5;
    std::uint8_t doubled = 0;
    *this >> doubled;
    light.Value6 = doubledWhenSet(doubled);
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FLightDirect& light) {
    *this >> light.Vector;
    *this >> light.Color;
    *this >> light.Value1 >> light.Value2;
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FMeshLight& light) {
    *this >> light.Index;
    *this >> light.Transform;
    if (versionAtLeast(4)) *this >> light.Flag1;
    *this >> light.Color;
    *this >> light.Value1 >> light.Value2 >> light.Flag2 >> light.Flag3;
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FRectangleLight& light) {
    *this >> light.Vector2D;
    *this >> light.Transform;
    if (versionAtLeast(4)) *this >> light.Flag1;
    *this >> light.Color;
    *this >> light.Value1 >> light.Value2 >> light.Flag2 >> light.Flag3;
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FTaskHeader& header) {
    *this >> header.Magic[0] >> header.Magic[1] >> header.Magic[2] >> header.Magic[3];
    *this >> header.Version;
    SetVersion(static_cast<int>(header.Version));
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FCamera& camera) {
    *this >> camera.Vector1;
    *this >> camera.Vector2;
    *this >> camera.Vector3;
    *this >> camera.Value1;
    if (versionAtLeast(2)) *this >> camera.Flag;
    *this >> camera.resolution_x >> camera.resolution_y;
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(std::vector<FCamera>& cameras) {
    readRecordSequence(cameras, kCameraBytes);
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(std::vector<FTransform>& transforms) {
    readRecordSequence(transforms, kTransformBytes);
    return *this;
}

// The element being filled starts as a default record and is reused from one element to the next, so
// fields a version does not carry keep their defaults.
template <class Record>
void FCRSceneReader::readRecordSequence(std::vector<Record>& records, std::uint64_t minimumRecordBytes) {
    std::uint32_t count = 0;
    *this >> count;
    if (!good()) return;
    records.reserve(records.size() + boundedCount(count, minimumRecordBytes));
    Record element;
    for (std::uint32_t i = 0; i < count; ++i) {
        *this >> element;
        records.push_back(element);
        if (!good()) return;
    }
}

}  // namespace vrk
