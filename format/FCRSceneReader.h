#ifndef VRK_FORMAT_FCRSCENEREADER_H
#define VRK_FORMAT_FCRSCENEREADER_H

#include <cstdint>
#include <istream>
#include <vector>

#include "vrk/format/BinaryReader.h"
#include "vrk/format/FCRScene.h"
#include "vrk/format/FCamera.h"
#include "vrk/format/FColor.h"
#include "vrk/format/FTaskHeader.h"

namespace vrk {

/// Reads the records of the scene and task files: a `BinaryReader` plus the format `version`, which
/// decides which optional record fields are present. A field that a version does not carry is neither
/// read nor changed, so the record keeps the value it had.
///
/// Every record is the plain concatenation of its fields (no tag, length or padding). The value records
/// have fixed encodings (`FVector` 12 bytes, `FVector2D` 8, `FQuaternion` 16 as X, Y, Z, W,
/// `FTransform` 40, `FLinearColor` 16, `FColor` 4). Optional fields by version:
///   - 2: `FMesh::Flag`; `Flag1`, `Value3` (and `Flag2`) of the point and spot lights (`Value5` for
///        spot lights); the camera's `Flag`;
///   - 3: the header's `PropertyOffset`, `PropertySize` (decided by the `Version` just read in the
///        header itself, unsigned, not by the reader's `version`);
///   - 4: `Flag1` of `FMeshLight` and `FRectangleLight`;
///   - 6: `FMaterial::HasExtra` and, when it is non-zero, `Extra1`, `Extra2` (right after the four
///        strings).
/// Index fields: `FMesh::MaterialIndex` and `FSceneNode::Indices` are stored 1-based; this reader
/// stores them lowered by 1. `FMeshLight::Index` is stored unchanged here (the scene file reader lowers
/// it). Lists and maps inside records are appended to what the record already holds.
///
/// Failure: nothing is raised here; a short read leaves the stream failed and the record holding what
/// its fields held before the failed reads. Lists stop at the first failure. Counts taken from the
/// stream never reserve more than the stream can still deliver. A node tree is read to any depth the
/// stream holds (the path from the root is kept on the heap, never on the call stack), so the depth
/// is bounded only by the stream's length and memory; a tree cut short leaves the stream failed.
///
/// The reader borrows its stream (see `BinaryReader`).
class FCRSceneReader : public BinaryReader {
  public:
    /// Binds `input`; `version` starts at 1.
    FCRSceneReader(std::istream& input, StreamByteOrder order);
    /// Same stream, byte order and version.
    FCRSceneReader(const FCRSceneReader& other) = default;
    ~FCRSceneReader() override;

    /// Makes `newVersion` the format version for the records read from now on.
    virtual void SetVersion(int newVersion);
    int GetVersion() const { return version; }

    using BinaryReader::operator>>;

    FCRSceneReader& operator>>(FVector& value);
    FCRSceneReader& operator>>(FVector2D& value);
    FCRSceneReader& operator>>(FQuaternion& value);
    FCRSceneReader& operator>>(FTransform& value);
    FCRSceneReader& operator>>(FLinearColor& value);
    FCRSceneReader& operator>>(FColor& value);

    /// 52 bytes, or 60 when the `Version` just read is 3 or more. Does not change `version`.
    FCRSceneReader& operator>>(FHeader& header);
    FCRSceneReader& operator>>(FMesh& mesh);
    FCRSceneReader& operator>>(FMaterial& material);
    FCRSceneReader& operator>>(FModel& model);
    FCRSceneReader& operator>>(FProperty& property);
    /// The node, then depth first its subtree, appending to the node's indices and children.
    FCRSceneReader& operator>>(FSceneNode& node);
    FCRSceneReader& operator>>(FLightPoint& light);
    /// The trailing byte gives `Value4` 2.0 when non-zero, 1.0 when zero, at every version.
    FCRSceneReader& operator>>(FAuxiliaryLightPoint& light);
    FCRSceneReader& operator>>(FLightSpot& light);
    /// The trailing byte gives `Value6` 2.0 when non-zero, 1.0 when zero, at every version.
    FCRSceneReader& operator>>(FAuxiliaryLightSpot& light);
    FCRSceneReader& operator>>(FLightDirect& light);
    FCRSceneReader& operator>>(FMeshLight& light);
    FCRSceneReader& operator>>(FRectangleLight& light);

    /// Magic and version; makes the header's version the reader's `version`.
    FCRSceneReader& operator>>(FTaskHeader& header);
    /// 48 bytes, 49 from version 2 on (the `Flag` byte after `Value1`).
    FCRSceneReader& operator>>(FCamera& camera);
    /// Counted sequences of records: appended, stopping at the first failure (the record whose read
    /// failed is still appended).
    FCRSceneReader& operator>>(std::vector<FCamera>& cameras);
    FCRSceneReader& operator>>(std::vector<FTransform>& transforms);

  protected:
    /// The format version that decides which optional fields are read.
    std::int32_t version = 1;

  private:
    template <class Record>
    void readRecordSequence(std::vector<Record>& records, std::uint64_t minimumRecordBytes);
};

}  // namespace vrk

#endif  // VRK_FORMAT_FCRSCENEREADER_H
