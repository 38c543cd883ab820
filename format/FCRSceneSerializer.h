#ifndef VRK_FORMAT_FCRSCENESERIALIZER_H
#define VRK_FORMAT_FCRSCENESERIALIZER_H

#include <ostream>
#include <string>
#include <utility>

#include "vrk/format/FCRScene.h"
#include "vrk/format/FCRSceneWriter.h"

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

    /// Writes the scene to the file at `path`, replacing its content. False, with no file created or
    /// changed, when the scene's header has a magic other than "zcrm" or the file cannot be created or
    /// opened. False when writing failed (see the stream form): the file is then removed (its old
    /// content is gone already: it was replaced from the start).
    bool serialize(const std::string& path);
    /// Writes the scene to `stream`, the header at the stream's current position, all offsets counted
    /// from there (`FCRSceneDeserializer::deserialize(stream)` reads it back from that position).
    /// False, with the stream's failure flag set, when:
    ///   - the scene's header has a magic other than "zcrm" (nothing is written: no reader would take
    ///     the result for a scene);
    ///   - the stream cannot tell its position (`tellp()` gives -1: a pipe, standard output on a
    ///     pipe; nothing is written): gather the bytes in a seekable stream first;
    ///   - writing failed, or the scene grows beyond the 4 GiB that the header's 32-bit offsets and
    ///     sizes can locate. Writing stops at the section during which that happened (at most that
    ///     section's bytes lie beyond the limit), and the header keeps empty offsets with its magic
    ///     overwritten by four zero bytes, so that what the stream holds reads as no scene at all.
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
    void spoilMagic(std::ostream& stream) const;
    template <class WriteBody>
    void writeSection(FCRSceneWriter& writer, std::uint32_t& offset, std::uint32_t& size,
                      WriteBody writeBody);

    const FCRScene& scene_;
    MaterialLineSink materialLines_ = standardOutputMaterialLines();
    std::streamoff start_ = 0;
};

}  // namespace vrk

#endif  // VRK_FORMAT_FCRSCENESERIALIZER_H
