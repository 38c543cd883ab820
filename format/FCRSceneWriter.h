#ifndef VRK_FORMAT_FCRSCENEWRITER_H
#define VRK_FORMAT_FCRSCENEWRITER_H

#include <cstdint>
#include <ostream>
#include <utility>

#include "vrk/format/BinaryWriter.h"
#include "vrk/format/FCRScene.h"
#include "vrk/format/FColor.h"
#include "vrk/format/MaterialLineSink.h"

namespace vrk {

/// Writes the records of the scene file: a `BinaryWriter` plus the format `version` of the record
/// layouts it produces. A new writer has version 1 and writes the earliest layout of every record;
/// after `SetVersion(n)` it writes the fields that version n carries, exactly the fields that an
/// `FCRSceneReader` with the same version reads (see there for the version table), so records read
/// back unchanged. The header's layout follows the header's own `Version` (60 bytes from 3 on, else 52).
///
/// Index fields (`FMesh::MaterialIndex`, `FSceneNode::Indices`, `FMeshLight::Index`) are written as
/// held: a scene built for writing holds them 1-based with 0 for none.
///
/// Each material written also hands its console line (see `MaterialLineSink`) to the writer's sink:
/// by default a line on the process's standard output (`standardOutputMaterialLines`), or on standard
/// error while the writer's own stream is standard output (`writesToStandardOutput`), so that the
/// lines never land between the scene's bytes.
///
/// Failure: nothing is checked or raised here; write failures only set the stream's flags. The writer
/// borrows its stream (see `BinaryWriter`).
class FCRSceneWriter : public BinaryWriter {
  public:
    /// Binds `output`; `version` starts at 1.
    FCRSceneWriter(std::ostream& output, StreamByteOrder order);
    FCRSceneWriter(const FCRSceneWriter& other) = default;
    ~FCRSceneWriter() override;

    /// Makes `newVersion` the format version of the record layouts written from now on.
    void SetVersion(int newVersion) { version = newVersion; }
    int GetVersion() const { return version; }

    /// Sends the console line of every material written from now on to `sink` (an empty sink drops
    /// them). A copy of the writer takes the sink along.
    void setMaterialLineSink(MaterialLineSink sink) { materialLines_ = std::move(sink); }

    using BinaryWriter::operator<<;

    FCRSceneWriter& operator<<(const FVector& value);
    FCRSceneWriter& operator<<(const FVector2D& value);
    FCRSceneWriter& operator<<(const FQuaternion& value);
    FCRSceneWriter& operator<<(const FTransform& value);
    FCRSceneWriter& operator<<(const FLinearColor& value);
    FCRSceneWriter& operator<<(const FColor& value);

    FCRSceneWriter& operator<<(const FHeader& header);
    FCRSceneWriter& operator<<(const FMesh& mesh);
    FCRSceneWriter& operator<<(const FMaterial& material);
    FCRSceneWriter& operator<<(const FModel& model);
    FCRSceneWriter& operator<<(const FProperty& property);
    /// The node, then depth first its subtree, to any depth (no call per level).
    FCRSceneWriter& operator<<(const FSceneNode& node);
    FCRSceneWriter& operator<<(const FLightPoint& light);
    /// `Value4` is stored as one byte: 0 for 1.0, 1 for any other value.
    FCRSceneWriter& operator<<(const FAuxiliaryLightPoint& light);
    FCRSceneWriter& operator<<(const FLightSpot& light);
    /// `Value6` is stored as one byte: 0 for 1.0, 1 for any other value.
    FCRSceneWriter& operator<<(const FAuxiliaryLightSpot& light);
    FCRSceneWriter& operator<<(const FLightDirect& light);
    FCRSceneWriter& operator<<(const FMeshLight& light);
    FCRSceneWriter& operator<<(const FRectangleLight& light);

  protected:
    std::int32_t version = 1;

  private:
    void writeMaterialLine(const FMaterial& material);

    MaterialLineSink materialLines_ = standardOutputMaterialLines();
};

}  // namespace vrk

#endif  // VRK_FORMAT_FCRSCENEWRITER_H
