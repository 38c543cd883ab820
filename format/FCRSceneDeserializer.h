#ifndef VRK_FORMAT_FCRSCENEDESERIALIZER_H
#define VRK_FORMAT_FCRSCENEDESERIALIZER_H

#include <istream>
#include <string>

#include "vrk/format/FCRScene.h"
#include "vrk/format/FCRSceneReader.h"

namespace vrk {

/// Reads a whole scene file into `Scene`.
///
/// Scene file layout (little-endian): the header (`FHeader`, 52 bytes, 60 from version 3 on, starting
/// with the magic "zcrm") at byte 0 of the scene, then sections at the offsets the header gives,
/// counted from the header's first byte, in any physical order (the size fields are not used):
///   - scene nodes: the root `FSceneNode` with its subtree;
///   - geometry: a 32-bit mesh count, then the `FMesh` records;
///   - lights: a 32-bit light count, then per light a 16-bit kind tag and the record: 1 `FLightPoint`,
///     2 `FLightSpot`, 3 `FLightDirect`, 4 `FAuxiliaryLightPoint`, 5 `FAuxiliaryLightSpot`,
///     6 `FMeshLight` (line light), 7 `FMeshLight` (mesh light), 8 `FRectangleLight`; any other tag
///     stands alone (nothing follows it);
///   - materials: a 32-bit count, then the `FMaterial` records;
///   - models: a 32-bit count, then per model its name (wide string) and `FTransform`;
///   - properties (version 3 and later): a 32-bit count, then the `FProperty` records.
/// An offset of 0 marks an absent section. Records use the layouts of the header's version.
///
/// What a read does to `Scene`: the header, the meshes, the materials and the point, spot,
/// directional and both auxiliary light lists are replaced; the line, mesh and rectangle lights, the
/// models, the properties and the root node's indices and children are appended to what `Scene`
/// already holds. Index fields come out 0-based (-1 for none): mesh material indices, node indices,
/// and line and mesh light indices (lowered by 1 here).
///
/// Failure: `deserialize` returns false only for a file that cannot be opened, a stream that cannot
/// seek, or a stream that does not start with a complete header whose magic is "zcrm". A damaged or
/// truncated file still gives true; `Scene` then holds what could be read, every section is still tried, and the stream is left
/// failed. Counts never reserve more than the stream can deliver and the node tree is read without
/// recursion (its depth is bounded only by the file), so damaged input never exhausts memory or the
/// call stack.
class FCRSceneDeserializer {
  public:
    FCRScene Scene;

    FCRSceneDeserializer() = default;
    FCRSceneDeserializer(const FCRSceneDeserializer& other) = default;
    FCRSceneDeserializer& operator=(const FCRSceneDeserializer& other) = default;
    virtual ~FCRSceneDeserializer();

    /// Opens the file at `path` for binary reading and reads it; false, with `Scene` untouched, when it
    /// cannot be opened. The file is closed before returning.
    bool deserialize(const std::string& path);
    /// Reads a scene whose header starts at the stream's current position, whatever its flags (they
    /// are cleared first): the scene that `FCRSceneSerializer::serialize(stream)` wrote there, also
    /// inside a larger stream. A stream with nothing left to read at its position (one read to its
    /// end) is read from its position 0.
    /// The stream must be able to seek: one that cannot (a pipe, standard input; `tellg()` gives -1)
    /// gives false with its failure flag set, nothing read and `Scene` untouched; gather such input
    /// into memory first (`MemoryInputStream`, `std::istringstream`).
    /// Meant for a fresh deserializer: on one that already holds a scene, some lists are replaced and
    /// others appended to (see the section readers below).
    bool deserialize(std::istream& stream);

    /// Where the last `deserialize` that returned true found the file damaged: the first section
    /// whose reading left the stream failed ("scene node", "geometry", "light", "material", "model"
    /// or "property"; cut short, or an offset beyond the end), and that section's offset from the
    /// header's first byte. Empty and 0 when every section read whole.
    const std::string& damagedSection() const { return damagedSection_; }
    std::uint32_t damagedSectionOffset() const { return damagedSectionOffset_; }

  protected:
    /// Each section reader positions the stream at its section and reads it into `Scene`; it returns
    /// false without reading when the section is absent (offset 0, or below version 3 for properties).
    /// Some replace what `Scene` holds and others append to it, as the format's readers always have
    /// (files and callers rely on it), so reading a second file with the same deserializer mixes:
    ///
    /// Replaces the root's transform; appends to the root's `Indices` and `Children`.
    bool deSerializeSceneNodeSection(FCRSceneReader& reader);
    /// Empties `Scene.Meshes` first.
    bool deSerializeGeometrySection(FCRSceneReader& reader);
    /// Empties `LightPoints`, `LightSpots`, `LightDirects`, `AuxLightPoints` and `AuxLightSpots`
    /// first; appends to `LightLines`, `LightMeshes` and `LightRects`.
    bool deSerializeLightSection(FCRSceneReader& reader);
    /// Empties `Scene.Materials` first.
    bool deSerializeMaterialSection(FCRSceneReader& reader);
    /// Appends to `Scene.Models`.
    bool deSerializeModelSection(FCRSceneReader& reader);
    /// Appends to `Scene.Properties`.
    bool deSerializPropertiesSection(FCRSceneReader& reader);

  private:
    bool seekToSection(FCRSceneReader& reader, std::uint32_t offset);
    void readLight(FCRSceneReader& reader, std::uint16_t tag);
    void noteDamage(FCRSceneReader& reader, const char* section, std::uint32_t offset);

    /// Set when a section ended with the stream failed; a later section still gets its chance.
    bool sectionFailed_ = false;
    /// The stream position of the header's first byte; section offsets count from it.
    std::streamoff start_ = 0;
    std::string damagedSection_;
    std::uint32_t damagedSectionOffset_ = 0;
};

}  // namespace vrk

#endif  // VRK_FORMAT_FCRSCENEDESERIALIZER_H
