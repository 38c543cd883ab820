#include "vrk/format/FCRSceneSerializer.h"
#include "vrk/format/SceneLightTag.h"

#include <cstdio>
#include <fstream>
#include <limits>

namespace vrk {
namespace {

// Writes no count of its own, so an empty list leaves no trace. The 16-bit parameter type fixes
// the width of the tag in the file.
template <class Light>
void writeTaggedLights(FCRSceneWriter& writer, std::uint16_t tag, const std::vector<Light>& lights) {
    for (const Light& light : lights) {
        writer << tag;
        writer << light;
    }
}

template <class Record>
void writeCountedRecords(FCRSceneWriter& writer, const std::vector<Record>& records) {
    if (!writer.writeCount(records.size())) return;
    for (const Record& record : records) {
        // A failed stream takes nothing more: the remaining records are not even formatted.
        if (writer.stream().fail()) return;
        writer << record;
    }
}

// Copies just the identifying fields, so offsets left in a scene that was read from another file
// do not reach the output.
FHeader headerWithoutSections(const FHeader& sceneHeader) {
    FHeader header;
    for (int i = 0; i < 4; ++i) header.Magic[i] = sceneHeader.Magic[i];
    header.Version = sceneHeader.Version;
    header.Reserved = sceneHeader.Reserved;
    return header;
}

}  // namespace

FCRSceneSerializer::FCRSceneSerializer(const FCRScene& scene) : scene_(scene) {}

FCRSceneSerializer::~FCRSceneSerializer() = default;

// A file that could not be written whole is removed: what it would hold is no scene.
bool FCRSceneSerializer::serialize(const std::string& path) {
    if (!scene_.Header.isVaild()) return false;
    std::ofstream file(path, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!file.is_open()) {
        return false;
    }
    const bool written = serialize(file);
    file.close();
    if (written && !file.fail()) return true;
    std::remove(path.c_str());
    return false;
}

// The header goes first with empty offsets, so that the sections never start beyond the end of a
// stream that cannot seek there; it is written again once every section is measured.
bool FCRSceneSerializer::serialize(std::ostream& stream) {
    if (!scene_.Header.isVaild()) {
        stream.setstate(std::ios_base::failbit);
        return false;
    }
    start_ = stream.tellp();
    if (start_ < 0) {
        stream.setstate(std::ios_base::failbit);
        return false;
    }
    FCRSceneWriter writer(stream, NativeByteOrder);
    writer.setMaterialLineSink(materialLines_);
    FHeader header = headerWithoutSections(scene_.Header);
    writer.SetVersion(static_cast<int>(header.Version));
    writer << header;
    serializeSceneNodeSection(writer, header);
    serializeLightSection(writer, header);
    serializeGeometrySection(writer, header);
    serializeMaterialSection(writer, header);
    serializeModelSection(writer, header);
    serializePropertySection(writer, header);
    if (stream.fail()) {
        spoilMagic(stream);
        return false;
    }
    const std::streampos end = stream.tellp();
    serializeHeaderSection(writer, header);
    stream.seekp(end);
    stream.flush();
    return stream.good();
}

// After a failure the header still holds the magic with empty offsets, which a reader would take for
// an empty scene: the magic is overwritten with zero bytes (where the stream still takes them), and
// the stream is left failed.
void FCRSceneSerializer::spoilMagic(std::ostream& stream) const {
    const std::ios_base::iostate state = stream.rdstate();
    stream.clear();
    stream.seekp(start_);
    const char zeros[4] = {0, 0, 0, 0};
    stream.write(zeros, sizeof(zeros));
    stream.flush();
    stream.clear();
    stream.setstate(state | std::ios_base::failbit);
}

// With the header at stream position 100 and the stream now at 152, the result is 52. On a failed
// stream tellp gives -1, which makes the difference negative and ends in the failure branch.
std::uint32_t FCRSceneSerializer::sectionPosition(FCRSceneWriter& writer) {
    const std::streamoff position = static_cast<std::streamoff>(writer.stream().tellp()) - start_;
    if (position < 0 || position > std::numeric_limits<std::uint32_t>::max()) {
        writer.stream().setstate(std::ios_base::failbit);
        return 0;
    }
    return static_cast<std::uint32_t>(position);
}

// Once the stream has failed (a write failed, or the 32-bit offsets ran out) no further section is
// written, so a scene too large for the format stops growing the output at the section that crossed.
template <class WriteBody>
void FCRSceneSerializer::writeSection(FCRSceneWriter& writer, std::uint32_t& offset, std::uint32_t& size,
                                      WriteBody writeBody) {
    if (writer.stream().fail()) return;
    offset = sectionPosition(writer);
    if (writer.stream().fail()) return;
    writeBody();
    size = sectionPosition(writer) - offset;
}

bool FCRSceneSerializer::serializeHeaderSection(FCRSceneWriter& writer, FHeader& header) {
    writer.stream().seekp(start_);
    writer << header;
    return true;
}

bool FCRSceneSerializer::serializeSceneNodeSection(FCRSceneWriter& writer, FHeader& header) {
    writeSection(writer, header.SceneNodeOffset, header.SceneNodeSize, [&] { writer << scene_.SceneRoot; });
    return true;
}

bool FCRSceneSerializer::serializeLightSection(FCRSceneWriter& writer, FHeader& header) {
    writeSection(writer, header.LightOffset, header.LightSize, [&] {
        // The sum has to cover exactly the lists written below, as it is the only count in the
        // section. Two point lights and one rectangle give 3, then the tags 1, 1 and 8, each
        // before its record.
        const std::size_t lightCount = scene_.LightPoints.size() + scene_.LightSpots.size() +
                                       scene_.LightDirects.size() + scene_.AuxLightPoints.size() +
                                       scene_.AuxLightSpots.size() + scene_.LightLines.size() +
                                       scene_.LightMeshes.size() + scene_.LightRects.size();
        if (!writer.writeCount(lightCount)) return;
        writeTaggedLights(writer, kPointLightTag, scene_.LightPoints);
        writeTaggedLights(writer, kSpotLightTag, scene_.LightSpots);
        writeTaggedLights(writer, kDirectLightTag, scene_.LightDirects);
        writeTaggedLights(writer, kAuxiliaryPointLightTag, scene_.AuxLightPoints);
        writeTaggedLights(writer, kAuxiliarySpotLightTag, scene_.AuxLightSpots);
        writeTaggedLights(writer, kLineLightTag, scene_.LightLines);
        writeTaggedLights(writer, kMeshLightTag, scene_.LightMeshes);
        writeTaggedLights(writer, kRectangleLightTag, scene_.LightRects);
    });
    return true;
}

bool FCRSceneSerializer::serializeGeometrySection(FCRSceneWriter& writer, FHeader& header) {
    writeSection(writer, header.GeometryOffset, header.GeometrySize,
                 [&] { writeCountedRecords(writer, scene_.Meshes); });
    return true;
}

bool FCRSceneSerializer::serializeMaterialSection(FCRSceneWriter& writer, FHeader& header) {
    writeSection(writer, header.MaterialOffset, header.MaterialSize,
                 [&] { writeCountedRecords(writer, scene_.Materials); });
    return true;
}

bool FCRSceneSerializer::serializeModelSection(FCRSceneWriter& writer, FHeader& header) {
    writeSection(writer, header.ModelOffset, header.ModelSize,
                 [&] { writeCountedRecords(writer, scene_.Models); });
    return true;
}

bool FCRSceneSerializer::serializePropertySection(FCRSceneWriter& writer, FHeader& header) {
    // Older headers have no fields to locate this section, so the file ends with the models and
    // the scene's properties are left out.
    if (header.Version < 3u) return false;
    writeSection(writer, header.PropertyOffset, header.PropertySize,
                 [&] { writeCountedRecords(writer, scene_.Properties); });
    return true;
}

}  // namespace vrk
