/*
 * Walks the bytes of one scene or task entry held in memory and returns the first problem that
 * ends the walk, or nothing when the data reads through. A scene goes through a short-lived
 * reading object: its header sets the version, the section offsets are tested, and then the
 * sections are read in turn through one shared stream and reader. A task has no sections, so one
 * function reads its header and fixed-size cameras in a row. Both fill the caller's summary as
 * they go, so after a problem it holds only what was gathered up to then. Problem offsets count
 * from the start of the entry's data.
 */
#include "check/SceneCheck.h"

#include <array>
#include <type_traits>

#include "format/FCRScene.h"
#include "format/FCRSceneReader.h"
#include "format/FCRTask.h"
#include "format/SceneLightTag.h"
#include "util/MemoryStream.h"
#include "util/StringConvert.h"

namespace vrk {
namespace {

using namespace vrk;

constexpr std::uint32_t kNewestSceneVersion = 6;
// The header's offset fields stand 8 bytes apart from byte 12 to byte 44, so five of them end at
// 52; the property section's field at 52 makes the longer header 60.
constexpr std::uint64_t kShortHeaderBytes = 52;
constexpr std::uint64_t kLongHeaderBytes = 60;  // from version 3 on
constexpr std::uint64_t kTaskHeaderBytes = 12;  // magic, version, camera count

// Fewest bytes a record can take (a wide string at least its 4-byte count), to test counts against.
constexpr std::uint64_t kMeshBytes = 6 * 4 + 4;
constexpr std::uint64_t kMaterialBytes = 1 + 4 * 4 + 100;
constexpr std::uint64_t kModelBytes = 4 + 40;
constexpr std::uint64_t kPropertyBytes = 4 + 4 + 4;
// Only the tag is counted, since the kinds of light have different records. The count test is
// therefore loose for lights, and a cut-off record is caught while reading it.
constexpr std::uint64_t kLightBytes = 2;

ContentProblem problem(const std::string& code, const std::string& message, std::uint64_t offset,
                       CheckSeverity severity = CheckSeverity::Error) {
    return {severity, code, message, offset};
}

// A section of the scene file: its name, where the header keeps its offset, and the first version
// that has it.
struct Section {
    const char* name;
    std::uint32_t offset;
    // Position in the header of the offset field itself. A bad offset is reported here, at the
    // bytes that hold it, not at the place it points to.
    std::uint64_t offsetField;
    std::uint32_t sinceVersion;
};

// Serves a single run: the remembered material indices are never reset. The data and the summary
// are borrowed and must outlive the object.
class SceneReading {
  public:
    SceneReading(const char* data, std::size_t size, SceneSummary& summary)
        : size_(size),
          stream_(data, static_cast<std::int64_t>(size)),
          reader_(stream_, NativeByteOrder),
          summary_(summary) {}

    // The order matters: the version decides the header length and must be set on the reader
    // before any record is read, offsets are tested before the first seek, and material indices
    // come last because they need the material count.
    std::optional<ContentProblem> run() {
        // This covers the short header only, as the version is not known yet. A longer header that
        // is cut off shows up as a failed read, tested once the version has been accepted.
        if (size_ < kShortHeaderBytes) return cutOff("header", 0);
        reader_ >> header_;
        summary_.version = header_.Version;
        if (header_.Version == 0 || header_.Version > kNewestSceneVersion) {
            return problem("scene-version", "unknown scene version " + std::to_string(header_.Version), 4);
        }
        headerBytes_ = header_.Version >= 3 ? kLongHeaderBytes : kShortHeaderBytes;
        if (reader_.fail()) return cutOff("header", 0);
        reader_.SetVersion(static_cast<int>(header_.Version));
        if (auto found = checkOffsets()) return found;
        if (auto found = readNodes()) return found;
        if (auto found = readMeshes()) return found;
        if (auto found = readLights()) return found;
        if (auto found = readMaterials()) return found;
        if (auto found = readCounted<FModel>("model", header_.ModelOffset, kModelBytes)) return found;
        if (header_.Version >= 3) {
            if (auto found = readCounted<FProperty>("property", header_.PropertyOffset, kPropertyBytes)) {
                return found;
            }
        }
        return checkMaterialIndices();
    }

  private:
    // Offset 0 means the section is absent and passes. Otherwise it must lie from the header's end
    // up to the last byte: offset 52 is accepted in a version 2 file, whose header is 52 bytes,
    // but refused in version 3, where the header takes 60.
    std::optional<ContentProblem> checkOffsets() const {
        const std::array<Section, 6> sections{{{"scene node", header_.SceneNodeOffset, 12, 1},
                                               {"model", header_.ModelOffset, 20, 1},
                                               {"light", header_.LightOffset, 28, 1},
                                               {"geometry", header_.GeometryOffset, 36, 1},
                                               {"material", header_.MaterialOffset, 44, 1},
                                               {"property", header_.PropertyOffset, 52, 3}}};
        for (const Section& section : sections) {
            if (section.offset == 0 || header_.Version < section.sinceVersion) continue;
            const std::string what =
                std::string(section.name) + " section offset " + std::to_string(section.offset);
            if (section.offset < headerBytes_) {
                return problem("section-offset", what + " lies inside the header", section.offsetField);
            }
            if (section.offset >= size_) {
                return problem("section-offset",
                               what + " lies past the end (" + std::to_string(size_) + " bytes)",
                               section.offsetField);
            }
        }
        return std::nullopt;
    }

    // The tree is read only to see whether it can be; the nodes are dropped. The reader's failure
    // state does not tell running out of bytes from nesting too deep, so the message names both.
    std::optional<ContentProblem> readNodes() {
        if (header_.SceneNodeOffset == 0) return std::nullopt;
        seek(header_.SceneNodeOffset);
        FSceneNode root;
        reader_ >> root;
        if (reader_.fail()) {
            return problem("cut-off",
                           "scene node tree runs past the end or is nested deeper than " +
                               std::to_string(FCRSceneReader::kMaxSceneNodeDepth) + " levels",
                           header_.SceneNodeOffset);
        }
        return std::nullopt;
    }

    std::optional<ContentProblem> readMeshes() {
        std::uint32_t count = 0;
        if (auto found = readCount("geometry", header_.GeometryOffset, kMeshBytes, count)) return found;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t start = position();
            FMesh mesh;
            reader_ >> mesh;
            if (reader_.fail()) return recordCutOff("mesh", i, count, start);
            // Read indices are 0-based, -1 for none; the largest is tested once the materials are known.
            if (mesh.MaterialIndex < -1) {
                // Index problems are held back until the materials are read, so damage in a later
                // section is reported first. Only the first index below -1 is kept.
                if (!badIndex_) badIndex_ = IndexUse{i, mesh.MaterialIndex, start};
            } else if (mesh.MaterialIndex >= 0 && (!largestUse_ || mesh.MaterialIndex > largestUse_->index)) {
                // Keeping the largest index is enough: if it fits the material count, so do all
                // smaller ones. The strict comparison keeps the first mesh that uses it.
                largestUse_ = IndexUse{i, mesh.MaterialIndex, start};
            }
        }
        summary_.meshes = count;
        return std::nullopt;
    }

    std::optional<ContentProblem> readLights() {
        std::uint32_t count = 0;
        if (auto found = readCount("light", header_.LightOffset, kLightBytes, count)) return found;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t start = position();
            std::uint16_t tag = 0;
            reader_ >> tag;
            // Tested before the tag is used, so that a list ending early is reported as cut off
            // and not as an unknown kind.
            if (reader_.fail()) return recordCutOff("light", i, count, start);
            // An unknown tag ends the check, because the length of its record, and so the start of
            // the next light, cannot be known.
            if (!readLight(tag)) {
                return problem("light-tag",
                               "light " + std::to_string(i + 1) + " of " + std::to_string(count) +
                                   " has the unknown kind tag " + std::to_string(tag),
                               start);
            }
            // A known kind gives true even when its record ran out of bytes, so the reader's state
            // has to be tested again here.
            if (reader_.fail()) return recordCutOff("light", i, count, start);
        }
        summary_.lights = count;
        return std::nullopt;
    }

    // Reads the light record a tag announces; false for a tag that names no kind.
    bool readLight(std::uint16_t tag) {
        switch (tag) {
            case kPointLightTag:
                return skipRecord<FLightPoint>();
            case kSpotLightTag:
                return skipRecord<FLightSpot>();
            case kDirectLightTag:
                return skipRecord<FLightDirect>();
            case kAuxiliaryPointLightTag:
                return skipRecord<FAuxiliaryLightPoint>();
            case kAuxiliarySpotLightTag:
                return skipRecord<FAuxiliaryLightSpot>();
            case kLineLightTag:
            case kMeshLightTag:
                return skipRecord<FMeshLight>();
            case kRectangleLightTag:
                return skipRecord<FRectangleLight>();
            default:
                return false;
        }
    }

    // Reads a record just to move the stream past it. The constant true means "known kind", not
    // "read whole"; the caller tests for failure.
    template <class Record>
    bool skipRecord() {
        Record record;
        reader_ >> record;
        return true;
    }

    // An empty path means no map. The map count goes on rising after the list of references
    // reaches its limit, so it can be larger than the list.
    void noteMaps(const FMaterial& material) {
        const auto note = [&](const char* map, const std::u16string& path) {
            if (path.empty()) return;
            ++summary_.maps;
            if (summary_.mapReferences.size() >= SceneSummary::kMostMapReferences) return;
            summary_.mapReferences.push_back(
                {StringConvert::wstringToUtf8(material.Name), map, StringConvert::wstringToUtf8(path)});
        };
        note("DiffuseMap", material.DiffuseMap);
        note("NormalMap", material.NormalMap);
    }

    std::optional<ContentProblem> readMaterials() {
        std::uint32_t count = 0;
        if (auto found = readCounted<FMaterial>("material", header_.MaterialOffset, kMaterialBytes, &count)) {
            return found;
        }
        summary_.materials = count;
        return std::nullopt;
    }

    // Reads a section made of a count and that many records of one type. The caller's count is
    // written only after the last record was read, so a failure leaves it untouched.
    template <class Record>
    std::optional<ContentProblem> readCounted(const char* name, std::uint32_t offset,
                                              std::uint64_t minimumBytes, std::uint32_t* counted = nullptr) {
        std::uint32_t count = 0;
        if (auto found = readCount(name, offset, minimumBytes, count)) return found;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t start = position();
            Record record;
            reader_ >> record;
            if (reader_.fail()) return recordCutOff(name, i, count, start);
            if constexpr (std::is_same_v<Record, FMaterial>) noteMaps(record);
        }
        if (counted != nullptr) *counted = count;
        return std::nullopt;
    }

    // Reads a section's count, which must leave room for that many records of at least `minimumBytes`.
    std::optional<ContentProblem> readCount(const std::string& name, std::uint32_t offset,
                                            std::uint64_t minimumBytes, std::uint32_t& count) {
        // An absent section leaves the count at 0, so the callers' loops do nothing and no problem
        // is reported.
        count = 0;
        if (offset == 0) return std::nullopt;
        seek(offset);
        reader_ >> count;
        if (reader_.fail()) return cutOff(name + " count", offset);
        const std::uint64_t left = size_ - position();
        // Keeps a damaged count from driving a huge loop. The division rounds down: with 100 bytes
        // left and meshes of at least 28 bytes, 3 are possible and a count of 4 is refused.
        if (count > left / minimumBytes) {
            const std::uint32_t claimed = count;
            count = 0;
            return problem("count",
                           name + " count " + std::to_string(claimed) + " is more than the " +
                               std::to_string(left) + " bytes left could hold",
                           offset);
        }
        return std::nullopt;
    }

    // Messages number meshes and materials from 1. With mesh indices 0, 2, -1, 2 and two
    // materials, the largest use is index 2 in the second mesh, giving "mesh 2 uses material 3 of
    // 2".
    std::optional<ContentProblem> checkMaterialIndices() const {
        if (badIndex_) {
            return problem("material-index",
                           "mesh " + std::to_string(badIndex_->mesh + 1) + " has the material index " +
                               std::to_string(badIndex_->index + 1),
                           badIndex_->offset);
        }
        // With no materials at all, even index 0 is refused, while meshes with -1 never reach this
        // test.
        if (largestUse_ && static_cast<std::uint64_t>(largestUse_->index) >= summary_.materials) {
            return problem("material-index",
                           "mesh " + std::to_string(largestUse_->mesh + 1) + " uses material " +
                               std::to_string(largestUse_->index + 1) + " of " +
                               std::to_string(summary_.materials),
                           largestUse_->offset);
        }
        return std::nullopt;
    }

    ContentProblem cutOff(const std::string& what, std::uint64_t offset) const {
        return problem("cut-off", what + " runs past the end (" + std::to_string(size_) + " bytes)", offset);
    }

    // The offset given is where the unfinished record starts, not where the bytes ran out.
    ContentProblem recordCutOff(const std::string& name, std::uint32_t index, std::uint32_t count,
                                std::uint64_t start) const {
        return cutOff(name + " " + std::to_string(index + 1) + " of " + std::to_string(count), start);
    }

    // Clearing the stream also forgets an earlier failure, so each section must test the reader
    // before the next seek.
    void seek(std::uint32_t offset) {
        stream_.clear();
        stream_.seekg(offset);
    }
    // Meaningful only while the stream has not failed; callers ask after a read they have tested.
    std::uint64_t position() { return static_cast<std::uint64_t>(stream_.tellg()); }

    // A mesh's number from 0, the material index as read, and where the mesh record starts.
    struct IndexUse {
        std::uint32_t mesh;
        std::int32_t index;
        std::uint64_t offset;
    };

    std::size_t size_;
    // Must stay declared before the reader, which is constructed on it; members are initialized in
    // declaration order.
    MemoryInputStream stream_;
    FCRSceneReader reader_;
    SceneSummary& summary_;
    FHeader header_;
    std::uint64_t headerBytes_ = kShortHeaderBytes;
    std::optional<IndexUse> badIndex_;
    std::optional<IndexUse> largestUse_;
};

}  // namespace

std::optional<ContentProblem> checkScene(const char* data, std::size_t size, SceneSummary& summary) {
    return SceneReading(data, size, summary).run();
}

std::optional<ContentProblem> checkTask(const char* data, std::size_t size, TaskSummary& summary) {
    // These 12 bytes cover the camera count too, so the reads of header and count below need no
    // test of their own.
    if (size < kTaskHeaderBytes) return problem("cut-off", "task header runs past the end", 0);
    MemoryInputStream stream(data, static_cast<std::int64_t>(size));
    FCRSceneReader reader(stream, NativeByteOrder);
    FTaskHeader header;
    reader >> header;  // makes the task's version the reader's
    summary.version = header.Version;
    if (!header.isVaild()) return problem("task-magic", "does not start with the task magic \"zcrt\"", 0);
    std::uint32_t count = 0;
    reader >> count;
    // The version is compared as a signed number, so one with the top bit set counts as negative
    // and gets 48-byte cameras.
    const std::uint64_t cameraBytes = static_cast<std::int32_t>(header.Version) >= 2 ? 49 : 48;
    const std::uint64_t left = size - kTaskHeaderBytes;
    // In a version 2 task of 110 bytes, 98 remain after the header, room for two cameras of 49
    // bytes; a count of 3 is refused. The problem points at byte 8, where the count is stored.
    if (count > left / cameraBytes) {
        return problem("count",
                       "camera count " + std::to_string(count) + " is more than the " + std::to_string(left) +
                           " bytes left could hold",
                       8);
    }
    // The count is already bounded by the data's size here, so a damaged one cannot ask for an
    // outsized reservation.
    summary.resolutions.reserve(count);
    std::optional<ContentProblem> zeroSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t start = kTaskHeaderBytes + i * cameraBytes;
        FCamera camera;
        reader >> camera;
        summary.resolutions.emplace_back(camera.resolution_x, camera.resolution_y);
        // The first zero resolution is remembered rather than returned at once, so the summary
        // still gets the resolutions of all cameras.
        if (!zeroSize && (camera.resolution_x == 0 || camera.resolution_y == 0)) {
            zeroSize =
                problem("resolution",
                        "camera " + std::to_string(i + 1) + " has the resolution " +
                            std::to_string(camera.resolution_x) + "x" + std::to_string(camera.resolution_y),
                        start);
        }
    }
    if (zeroSize) return zeroSize;
    // Bytes after the last camera are only a warning, and a zero resolution takes precedence over
    // it. One 49-byte camera ends at byte 61, so a 70-byte task has 9 bytes following.
    const std::uint64_t used = kTaskHeaderBytes + count * cameraBytes;
    if (used < size) {
        return problem("trailing-bytes", std::to_string(size - used) + " bytes follow the last camera", used,
                       CheckSeverity::Warning);
    }
    return std::nullopt;
}

}  // namespace vrk
