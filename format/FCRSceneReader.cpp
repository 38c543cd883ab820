/*
 * Decodes the records of scene and task files from a binary stream into structs. Most operators
 * pass their record to layout::transferRecord with Reading as the direction; the shared layout
 * hands Reading the fields, and Reading turns back to the reader's operators, so nested records
 * take the same path. The reader's format version settles which optional fields are present, so it
 * has to be set before versioned records are read. Failures travel in the stream state, which the
 * list loops check.
 */
#include "vrk/format/FCRSceneReader.h"

#include "vrk/format/SceneRecordLayout.h"

namespace vrk {
namespace {

// Fewest bytes a record can take in a file; bounds the room reserved for a count read from the stream.
constexpr std::uint64_t kTransformBytes = 40;
// The camera size at version 1; version 2 adds a flag byte. Using 49 would understate how many
// version 1 cameras the remaining bytes can hold.
constexpr std::uint64_t kCameraBytes = 48;
constexpr std::uint64_t kSceneNodeBytes = 40 + 4 + 4;
constexpr std::uint64_t kIndexBytes = 4;

// The reading direction of the record layouts (see SceneRecordLayout.h): every field is read into the
// record. Fields that a read replaces as a whole (indices, the doubled flag) are set even when the read
// fails, as a zero read gives them.
class Reading {
  public:
    explicit Reading(FCRSceneReader& reader) : reader_(reader) {}

    template <class Field>
    Reading& operator()(Field& field) {
        reader_ >> field;
        return *this;
    }
    bool since(int version) const { return reader_.GetVersion() >= version; }
    bool good() const { return reader_.good(); }

    // The local starts at 0, so a failed read yields -1, the same value that a stored 0 gives.
    void index(std::int32_t& value) {
        std::int32_t stored = 0;
        reader_ >> stored;
        value = lowered(static_cast<std::uint32_t>(stored));
    }
    void indices(std::vector<std::int32_t>& values) {
        std::uint32_t count = 0;
        reader_ >> count;
        if (!reader_.good()) return;
        // Only the reservation is capped, not the loop. A count far beyond the remaining bytes
        // costs no huge allocation and ends at the first failed read, whose element is still
        // appended as -1.
        values.reserve(values.size() + reader_.boundedCount(count, kIndexBytes));
        for (std::uint32_t i = 0; i < count && reader_.good(); ++i) {
            std::uint32_t stored = 0;
            reader_ >> stored;
            values.push_back(lowered(stored));
        }
    }
    void doubledFlag(float& value) {
        std::uint8_t flag = 0;
        reader_ >> flag;
        value = flag != 0 ? 2.0f : 1.0f;
    }
    void packed(FColor& color) {
        // Seeded with the current colour, so a failed read writes the same value back instead of
        // turning the colour to zero.
        std::uint32_t packedValue = color.packedValue();
        reader_ >> packedValue;
        color.setPackedValue(packedValue);
    }

    bool childCount(FSceneNode& node, std::uint32_t& count) {
        count = 0;
        reader_ >> count;
        if (!reader_.good()) return false;
        node.Children.reserve(node.Children.size() + reader_.boundedCount(count, kSceneNodeBytes));
        return true;
    }
    // Appends the next child and ignores the position, since children arrive in stream order. The
    // reference holds until the next call for the same parent: childCount() may reserve less than
    // the count, and growing Children then moves the earlier siblings.
    FSceneNode& child(FSceneNode& node, std::uint32_t) { return node.Children.emplace_back(); }

  private:
    // Unsigned arithmetic wraps where signed could overflow: stored 5 gives 4, and stored 0 gives
    // 0xFFFFFFFF, which becomes -1.
    static std::int32_t lowered(std::uint32_t stored) { return static_cast<std::int32_t>(stored - 1u); }

    FCRSceneReader& reader_;
};

}  // namespace

FCRSceneReader::FCRSceneReader(std::istream& input, StreamByteOrder order) : BinaryReader(input, order) {}

FCRSceneReader::~FCRSceneReader() = default;

void FCRSceneReader::SetVersion(int newVersion) { version = newVersion; }

FCRSceneReader& FCRSceneReader::operator>>(FVector& value) {
    return layout::transferRecord<Reading>(*this, value);
}

FCRSceneReader& FCRSceneReader::operator>>(FVector2D& value) {
    return layout::transferRecord<Reading>(*this, value);
}

FCRSceneReader& FCRSceneReader::operator>>(FQuaternion& value) {
    return layout::transferRecord<Reading>(*this, value);
}

FCRSceneReader& FCRSceneReader::operator>>(FTransform& value) {
    return layout::transferRecord<Reading>(*this, value);
}

FCRSceneReader& FCRSceneReader::operator>>(FLinearColor& value) {
    return layout::transferRecord<Reading>(*this, value);
}

FCRSceneReader& FCRSceneReader::operator>>(FColor& value) {
    return layout::transferRecord<Reading>(*this, value);
}

FCRSceneReader& FCRSceneReader::operator>>(FHeader& header) {
    return layout::transferRecord<Reading>(*this, header);
}

FCRSceneReader& FCRSceneReader::operator>>(FMesh& mesh) {
    return layout::transferRecord<Reading>(*this, mesh);
}

FCRSceneReader& FCRSceneReader::operator>>(FMaterial& material) {
    return layout::transferRecord<Reading>(*this, material);
}

FCRSceneReader& FCRSceneReader::operator>>(FModel& model) {
    return layout::transferRecord<Reading>(*this, model);
}

FCRSceneReader& FCRSceneReader::operator>>(FProperty& property) {
    return layout::transferRecord<Reading>(*this, property);
}

FCRSceneReader& FCRSceneReader::operator>>(FSceneNode& node) {
    return layout::transferRecord<Reading>(*this, node);
}

FCRSceneReader& FCRSceneReader::operator>>(FLightPoint& light) {
    return layout::transferRecord<Reading>(*this, light);
}

FCRSceneReader& FCRSceneReader::operator>>(FAuxiliaryLightPoint& light) {
    return layout::transferRecord<Reading>(*this, light);
}

FCRSceneReader& FCRSceneReader::operator>>(FLightSpot& light) {
    return layout::transferRecord<Reading>(*this, light);
}

FCRSceneReader& FCRSceneReader::operator>>(FAuxiliaryLightSpot& light) {
    return layout::transferRecord<Reading>(*this, light);
}

FCRSceneReader& FCRSceneReader::operator>>(FLightDirect& light) {
    return layout::transferRecord<Reading>(*this, light);
}

FCRSceneReader& FCRSceneReader::operator>>(FMeshLight& light) {
    return layout::transferRecord<Reading>(*this, light);
}

FCRSceneReader& FCRSceneReader::operator>>(FRectangleLight& light) {
    return layout::transferRecord<Reading>(*this, light);
}

FCRSceneReader& FCRSceneReader::operator>>(FTaskHeader& header) {
    *this >> header.Magic[0] >> header.Magic[1] >> header.Magic[2] >> header.Magic[3];
    *this >> header.Version;
    // Takes effect for the records after this header. The stream is not checked first, so after a
    // failed read the version that the header already held is adopted.
    SetVersion(static_cast<int>(header.Version));
    return *this;
}

FCRSceneReader& FCRSceneReader::operator>>(FCamera& camera) {
    return layout::transferRecord<Reading>(*this, camera);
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
        // Appended before the check, so a record cut short is kept. Because element is reused, its
        // unread fields hold the previous element's values: if the stream ends inside the second
        // of three transforms, two are appended, and the second repeats the first in the fields
        // not reached.
        records.push_back(element);
        if (!good()) return;
    }
}

}  // namespace vrk
