/*
 * Encodes scene records into a binary stream as the counterpart of FCRSceneReader: both directions
 * run through layout::transferRecord, so the field order lives in one shared layout. Writing
 * receives the fields and hands them to the writer's operators, which brings nested records back
 * through the same path. The writer's version decides on optional fields, so it has to be set
 * before versioned records are written. A material also sends a console line to a configurable
 * sink after its record.
 */
#include "vrk/format/FCRSceneWriter.h"

#include <map>
#include <vector>

#include "vrk/format/SceneRecordLayout.h"

namespace vrk {
namespace {

// The writing direction of the record layouts (see SceneRecordLayout.h): every field is written from
// the record, index fields as held.
class Writing {
  public:
    explicit Writing(FCRSceneWriter& writer) : writer_(writer) {}

    template <class Field>
    Writing& operator()(const Field& field) {
        writer_ << field;
        return *this;
    }
    // A map is its entry count, then key and value per entry.
    template <class Key, class Value, class Compare, class Allocator>
    Writing& operator()(const std::map<Key, Value, Compare, Allocator>& entries) {
        // Without an accepted count the entries are left out, since a reader could not tell where
        // they end. Entries go out in key order, whatever the order of insertion.
        if (!writer_.writeCount(entries.size())) return *this;
        for (const auto& entry : entries) writer_ << entry.first << entry.second;
        return *this;
    }
    bool since(int version) const { return writer_.GetVersion() >= version; }
    bool good() const { return writer_.good(); }

    // Nothing is raised here, while Reading lowers by 1, so the scene must already hold 1-based
    // indices. A 0-based 4 written as it stands would come back as 3.
    void index(std::int32_t value) { writer_ << value; }
    void indices(const std::vector<std::int32_t>& values) { writer_ << values; }
    // 0 for 1.0, 1 for any other value.
    void doubledFlag(float value) { writer_ << static_cast<std::uint8_t>(value != 1.0f ? 1 : 0); }
    void packed(const FColor& color) { writer_ << color.packedValue(); }

    // The narrowing cast comes after writeCount() has accepted the size. On refusal count is left
    // untouched, so the caller must not use it.
    bool childCount(const FSceneNode& node, std::uint32_t& count) {
        if (!writer_.writeCount(node.Children.size())) return false;
        count = static_cast<std::uint32_t>(node.Children.size());
        return true;
    }
    const FSceneNode& child(const FSceneNode& node, std::uint32_t i) { return node.Children[i]; }

  private:
    FCRSceneWriter& writer_;
};

}  // namespace

FCRSceneWriter::FCRSceneWriter(std::ostream& output, StreamByteOrder order) : BinaryWriter(output, order) {}

FCRSceneWriter::~FCRSceneWriter() = default;

FCRSceneWriter& FCRSceneWriter::operator<<(const FVector& value) {
    return layout::transferRecord<Writing>(*this, value);
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FVector2D& value) {
    return layout::transferRecord<Writing>(*this, value);
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FQuaternion& value) {
    return layout::transferRecord<Writing>(*this, value);
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FTransform& value) {
    return layout::transferRecord<Writing>(*this, value);
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FLinearColor& value) {
    return layout::transferRecord<Writing>(*this, value);
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FColor& value) {
    return layout::transferRecord<Writing>(*this, value);
}

// FCRSceneSerializer writes the header twice at the same place. Both must have the same length, or
// the second would run into the first section; the length follows header.Version, which stays
// unchanged in between.
FCRSceneWriter& FCRSceneWriter::operator<<(const FHeader& header) {
    return layout::transferRecord<Writing>(*this, header);
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FMesh& mesh) {
    return layout::transferRecord<Writing>(*this, mesh);
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FMaterial& material) {
    layout::transferRecord<Writing>(*this, material);
    writeMaterialLine(material);
    return *this;
}

// A scene written to standard output keeps its bytes to itself: the default lines go to standard
// error then.
void FCRSceneWriter::writeMaterialLine(const FMaterial& material) {
    if (!materialLines_) return;
    const std::u16string line = materialConsoleLine(material);
    // Both conditions are needed to divert the line: a caller's own sink still gets its lines when
    // the scene goes to standard output.
    if (isStandardOutputSink(materialLines_) && writesToStandardOutput(stream())) {
        standardErrorMaterialLines()(line);
    } else {
        materialLines_(line);
    }
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FModel& model) {
    return layout::transferRecord<Writing>(*this, model);
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FProperty& property) {
    return layout::transferRecord<Writing>(*this, property);
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FSceneNode& node) {
    return layout::transferRecord<Writing>(*this, node);
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FLightPoint& light) {
    return layout::transferRecord<Writing>(*this, light);
}

// Value4 goes out as a flag byte, so only 1.0 and 2.0 survive the round trip: 1.5 is written as 1
// and read back as 2.0.
FCRSceneWriter& FCRSceneWriter::operator<<(const FAuxiliaryLightPoint& light) {
    return layout::transferRecord<Writing>(*this, light);
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FLightSpot& light) {
    return layout::transferRecord<Writing>(*this, light);
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FAuxiliaryLightSpot& light) {
    return layout::transferRecord<Writing>(*this, light);
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FLightDirect& light) {
    return layout::transferRecord<Writing>(*this, light);
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FMeshLight& light) {
    return layout::transferRecord<Writing>(*this, light);
}

FCRSceneWriter& FCRSceneWriter::operator<<(const FRectangleLight& light) {
    return layout::transferRecord<Writing>(*this, light);
}

}  // namespace vrk
