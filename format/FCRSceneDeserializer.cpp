/*
 * Reads a scene from a seekable stream by loading the header, then jumping to one section after
 * another through the header's offsets. The header comes first because its version sets the record
 * layouts and its offsets steer `seekToSection`. Each section reader fills its part of `Scene`,
 * and `noteDamage` runs right after it, while the stream's flags still tell how that section
 * ended. The next seek clears those flags, so `sectionFailed_` carries an earlier failure to the
 * end, where it is put back on the stream.
 */
#include "vrk/format/FCRSceneDeserializer.h"
#include "vrk/format/SceneLightTag.h"

#include <fstream>
#include <utility>

namespace vrk {
namespace {

// Fewest bytes a record takes in a file (version-1 layouts): bounds reservations made from counts.
constexpr std::uint64_t kMeshBytes = 6 * 4 + 4;
// These sizes only steer `reserve`; the number of records read depends on the stored count and the
// stream, so a poor estimate costs reallocations, not records.
constexpr std::uint64_t kMaterialBytes = 1 + 4 * 6 + 100;
constexpr std::uint64_t kModelBytes = 6 + 40;
constexpr std::uint64_t kPropertyBytes = 6 + 4 + 4;

// The record is appended even when reading it failed part way, so a truncated list can end in an
// incomplete record. `readLight` relies on this: `back()` is valid right after the call.
template <class Record>
void appendRead(FCRSceneReader& reader, std::vector<Record>& records) {
    Record record;
    reader >> record;
    records.push_back(std::move(record));
}

}  // namespace

FCRSceneDeserializer::~FCRSceneDeserializer() = default;

// The stream is local, so its failure flag is gone on return; after a true result, a caller of
// this overload learns of damage from `damagedSection()`.
bool FCRSceneDeserializer::deserialize(const std::string& path) {
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        return false;
    }
    return deserialize(file);
}

// The scene starts where the stream stands, as the serializer writes it; a stream with nothing left
// to read (one that was read to its end before) is read again from its first byte.
bool FCRSceneDeserializer::deserialize(std::istream& stream) {
    // Must come before `tellg()`, which reports -1 on a failed stream even if it can seek.
    stream.clear();
    start_ = stream.tellg();
    if (start_ < 0) {
        // No position: the stream cannot seek (a pipe), and the sections cannot be visited.
        stream.setstate(std::ios_base::failbit);
        return false;
    }
    // `peek()` at the end sets the end-of-file flag, hence the second `clear()`. A 5000-byte
    // stream standing at 5000 is thus read from 0; an empty one also gets start 0 and then fails
    // on the header.
    if (std::istream::traits_type::eq_int_type(stream.peek(), std::istream::traits_type::eof())) {
        stream.clear();
        start_ = 0;
    }
    stream.seekg(start_);
    FCRSceneReader reader(stream, NativeByteOrder);
    // Read straight into `Scene`, so the previous header is already overwritten when the check
    // below returns false.
    reader >> Scene.Header;
    reader.SetVersion(static_cast<int>(Scene.Header.Version));
    // A header cut short must not pass: the default header already holds the scene magic.
    if (reader.fail() || !Scene.Header.isVaild()) {
        return false;
    }
    // The damage record is reset only once the header is accepted, so a call that returns false
    // leaves the previous result in place.
    sectionFailed_ = false;
    damagedSection_.clear();
    damagedSectionOffset_ = 0;
    // The returned bool is ignored on purpose here and below: false means an absent section, which
    // is not damage.
    deSerializeSceneNodeSection(reader);
    noteDamage(reader, "scene node", Scene.Header.SceneNodeOffset);
    deSerializeGeometrySection(reader);
    noteDamage(reader, "geometry", Scene.Header.GeometryOffset);
    deSerializeLightSection(reader);
    noteDamage(reader, "light", Scene.Header.LightOffset);
    deSerializeMaterialSection(reader);
    noteDamage(reader, "material", Scene.Header.MaterialOffset);
    deSerializeModelSection(reader);
    noteDamage(reader, "model", Scene.Header.ModelOffset);
    deSerializPropertiesSection(reader);
    noteDamage(reader, "property", Scene.Header.PropertyOffset);
    // `sectionFailed_` covers failures whose flags a later seek cleared; `stream.fail()` covers
    // the last section read, after which no seek took note.
    if (sectionFailed_ || stream.fail()) {
        stream.setstate(std::ios_base::failbit);
    }
    return true;
}

// The first section after which the stream had failed is the one named.
void FCRSceneDeserializer::noteDamage(FCRSceneReader& reader, const char* section, std::uint32_t offset) {
    // An absent section leaves an earlier failure's flags standing, so without the `empty()` test
    // it would be named in place of the damaged one.
    if (!reader.stream().fail() || !damagedSection_.empty()) return;
    damagedSection_ = section;
    damagedSectionOffset_ = offset;
}

// Sections are independent: a damaged one must not hide the others, so the stream's flags are
// cleared before each seek and remembered afterwards.
bool FCRSceneDeserializer::seekToSection(FCRSceneReader& reader, std::uint32_t offset) {
    std::istream& stream = reader.stream();
    // Noted before the offset test and before `clear()`, which would wipe out the only trace of
    // the previous section's failure.
    if (stream.fail()) {
        sectionFailed_ = true;
    }
    if (offset == 0) {
        return false;
    }
    // `seekg` does nothing on a failed stream, so the flags go first. Offsets count from the
    // header: with the scene at byte 100, offset 60 leads to byte 160.
    stream.clear();
    stream.seekg(start_ + static_cast<std::streamoff>(offset));
    return true;
}

bool FCRSceneDeserializer::deSerializeSceneNodeSection(FCRSceneReader& reader) {
    if (!seekToSection(reader, Scene.Header.SceneNodeOffset)) return false;
    reader >> Scene.SceneRoot;
    return true;
}

bool FCRSceneDeserializer::deSerializeGeometrySection(FCRSceneReader& reader) {
    if (!seekToSection(reader, Scene.Header.GeometryOffset)) return false;
    std::uint32_t count = 0;
    reader >> count;
    // Emptied even if the count could not be read, so meshes of an earlier scene do not survive a
    // damaged section; an absent section leaves them alone.
    Scene.Meshes.clear();
    if (!reader.good()) return true;
    Scene.Meshes.reserve(reader.boundedCount(count, kMeshBytes));
    // A count larger than the data ends the loop at the first record that fails.
    for (std::uint32_t i = 0; i < count && reader.good(); ++i) {
        appendRead(reader, Scene.Meshes);
    }
    return true;
}

bool FCRSceneDeserializer::deSerializeLightSection(FCRSceneReader& reader) {
    if (!seekToSection(reader, Scene.Header.LightOffset)) return false;
    std::uint32_t count = 0;
    reader >> count;
    Scene.LightPoints.clear();
    Scene.LightSpots.clear();
    Scene.LightDirects.clear();
    Scene.AuxLightPoints.clear();
    Scene.AuxLightSpots.clear();
    // The count covers the lights of all kinds together, so no single list can be reserved from
    // it. An unknown tag still uses up one of the count.
    for (std::uint32_t i = 0; i < count && reader.good(); ++i) {
        std::uint16_t tag = 0;
        reader >> tag;
        // Without this test a tag cut off by the end of the stream would still be dispatched and
        // could append an empty light.
        if (!reader.good()) break;
        readLight(reader, tag);
    }
    return true;
}

void FCRSceneDeserializer::readLight(FCRSceneReader& reader, std::uint16_t tag) {
    switch (tag) {
        case kPointLightTag:
            appendRead(reader, Scene.LightPoints);
            return;
        case kSpotLightTag:
            appendRead(reader, Scene.LightSpots);
            return;
        case kDirectLightTag:
            appendRead(reader, Scene.LightDirects);
            return;
        case kAuxiliaryPointLightTag:
            appendRead(reader, Scene.AuxLightPoints);
            return;
        case kAuxiliarySpotLightTag:
            appendRead(reader, Scene.AuxLightSpots);
            return;
        case kLineLightTag:
            appendRead(reader, Scene.LightLines);
            // Stored indices start at 1: a stored 3 becomes 2, and 0 becomes -1, meaning none.
            Scene.LightLines.back().Index -= 1u;
            return;
        case kMeshLightTag:
            appendRead(reader, Scene.LightMeshes);
            Scene.LightMeshes.back().Index -= 1u;
            return;
        case kRectangleLightTag:
            appendRead(reader, Scene.LightRects);
            return;
        default:
            // An unknown tag carries no record; the next light's tag follows directly.
            return;
    }
}

bool FCRSceneDeserializer::deSerializeMaterialSection(FCRSceneReader& reader) {
    if (!seekToSection(reader, Scene.Header.MaterialOffset)) return false;
    std::uint32_t count = 0;
    reader >> count;
    Scene.Materials.clear();
    if (!reader.good()) return true;
    Scene.Materials.reserve(reader.boundedCount(count, kMaterialBytes));
    for (std::uint32_t i = 0; i < count && reader.good(); ++i) {
        appendRead(reader, Scene.Materials);
    }
    return true;
}

bool FCRSceneDeserializer::deSerializeModelSection(FCRSceneReader& reader) {
    if (!seekToSection(reader, Scene.Header.ModelOffset)) return false;
    std::uint32_t count = 0;
    reader >> count;
    if (!reader.good()) return true;
    // `reserve` takes the total capacity, and this list is appended to: 4 models held and 10 to
    // come ask for 14.
    Scene.Models.reserve(Scene.Models.size() + reader.boundedCount(count, kModelBytes));
    for (std::uint32_t i = 0; i < count && reader.good(); ++i) {
        appendRead(reader, Scene.Models);
    }
    return true;
}

bool FCRSceneDeserializer::deSerializPropertiesSection(FCRSceneReader& reader) {
    // Tested before the seek, so below version 3 `PropertyOffset` is not used and the flags left
    // by the model section stay for the final check in `deserialize`.
    if (Scene.Header.Version < 3u) return false;
    if (!seekToSection(reader, Scene.Header.PropertyOffset)) return false;
    std::uint32_t count = 0;
    reader >> count;
    if (!reader.good()) return true;
    Scene.Properties.reserve(Scene.Properties.size() + reader.boundedCount(count, kPropertyBytes));
    for (std::uint32_t i = 0; i < count && reader.good(); ++i) {
        appendRead(reader, Scene.Properties);
    }
    return true;
}

}  // namespace vrk
