#ifndef VRK_FORMAT_FCRSCENESERIALIZER_H
#define VRK_FORMAT_FCRSCENESERIALIZER_H

#include <ostream>
#include <string>
#include <utility>

#include "format/FCRScene.h"
#include "format/FCRSceneWriter.h"

namespace vrk {

/// Writes an `FCRScene` as a scene file that `FCRSceneDeserializer` reads back losslessly.
///
/// The file takes the magic, `Version` and `Reserved` of the scene's header; every record is written
/// in the layout of that version (see `FCRSceneReader` for what each version carries). Layout:
///   - the header: 52 bytes, 60 from version 3 on (with the property section's offset and size);
///   - the scene-node section: the root node and its whole subtree;
///   - the light section: the number of lights of all eight kinds, then per light its kind tag
///     (16-bit) and record, kind by kind (point 1, spot 2, directional 3, auxiliary point 4,
///     auxiliary spot 5, line 6, mesh 7, rectangle 8);
///   - the geometry section: mesh count, meshes;
///   - the material section: material count, materials (each also hands its console line to the
///     serializer's sink, see `setMaterialLineSink`);
///   - the model section: model count, then per model its name and transform;
///   - from version 3 on, the property section: property count, properties.
/// Offsets and sizes are measured while writing, in bytes from the start of the header; the header
/// is written again with them at the end. The scene's own header offsets are not used or changed.
///
/// The scene must be held in the form built for writing: index fields 1-based with 0 for none (a
/// scene that was read holds them 0-based: `raiseIndicesForWriting` brings it into that form).
///
/// Ownership: the serializer refers to the scene given at construction, which must outlive it; it
/// never changes the scene.
class FCRSceneSerializer {
  public:
    explicit FCRSceneSerializer(const FCRScene& scene);
    virtual ~FCRSceneSerializer();

    /// Sends the console line of every material written from now on to `sink` instead of standard
    /// output (see `MaterialLineSink`; an empty sink drops them). Without a sink of the caller's, a
    /// scene written to standard output (`std::cout`) sends its lines to standard error instead.
    void setMaterialLineSink(MaterialLineSink sink) { materialLines_ = std::move(sink); }

    /// Writes the scene to the file at `path`, replacing its content. False when the file cannot be
    /// created or opened (nothing is written), or when writing failed (the file then holds what the
    /// stream accepted).
    bool serialize(const std::string& path);
    /// Writes the scene to `stream`, the header at the stream's current position. False when writing
    /// failed, including a scene too large for the 32-bit offsets of the header.
    bool serialize(std::ostream& stream);

  protected:
    /// Each section writer records its section's offset and size in `header` and returns true
    /// (the property writer returns false without writing below version 3).
    bool serializeHeaderSection(FCRSceneWriter& writer, FHeader& header);
    bool serializeSceneNodeSection(FCRSceneWriter& writer, FHeader& header);
    bool serializeLightSection(FCRSceneWriter& writer, FHeader& header);
    bool serializeGeometrySection(FCRSceneWriter& writer, FHeader& header);
    bool serializeMaterialSection(FCRSceneWriter& writer, FHeader& header);
    bool serializeModelSection(FCRSceneWriter& writer, FHeader& header);
    bool serializePropertySection(FCRSceneWriter& writer, FHeader& header);

  private:
    /// The current write position relative to the start of the header, or 0 after setting the
    /// stream's failure flag when it does not fit in 32 bits.
    std::uint32_t sectionPosition(FCRSceneWriter& writer);
    template <class WriteBody>
    void writeSection(FCRSceneWriter& writer, std::uint32_t& offset, std::uint32_t& size,
                      WriteBody writeBody);

    const FCRScene& scene_;
    MaterialLineSink materialLines_ = standardOutputMaterialLines();
    std::streamoff start_ = 0;
};

}  // namespace vrk

#endif  // VRK_FORMAT_FCRSCENESERIALIZER_H
