// Reads arbitrary bytes as one scene record: the first byte picks the record kind, the second the
// format version. A record read completely is written at the same version and read back; the two
// writes must agree byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "vrk/format/FCRSceneReader.h"
#include "vrk/format/FCRSceneWriter.h"

namespace {

template <class Record>
std::string write(const Record& record, int version) {
    std::ostringstream out;
    vrk::FCRSceneWriter writer(out, vrk::NativeByteOrder);
    writer.SetVersion(version);
    writer << record;
    return out.str();
}

template <class Record>
bool read(const std::string& bytes, int version, Record& record) {
    std::istringstream in(bytes);
    vrk::FCRSceneReader reader(in, vrk::NativeByteOrder);
    reader.SetVersion(version);
    reader >> record;
    return !reader.fail();
}

// Index fields are lowered by the reader and stored as held by the writer; raise them back.
void prepareForWriting(vrk::FMesh& mesh) {
    mesh.MaterialIndex = static_cast<std::int32_t>(static_cast<std::uint32_t>(mesh.MaterialIndex) + 1u);
}
void prepareForWriting(vrk::FSceneNode& node) {
    for (std::int32_t& index : node.Indices)
        index = static_cast<std::int32_t>(static_cast<std::uint32_t>(index) + 1u);
    for (vrk::FSceneNode& child : node.Children) prepareForWriting(child);
}
template <class Record>
void prepareForWriting(Record&) {}

template <class Record>
void check(const std::string& bytes, int version) {
    Record first;
    if (!read(bytes, version, first)) return;
    prepareForWriting(first);
    const std::string once = write(first, version);
    Record second;
    if (!read(once, version, second)) std::abort();
    prepareForWriting(second);
    if (write(second, version) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::cout.setstate(std::ios_base::badbit);  // the material writer's console lines
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    const int version = static_cast<int>(data[1] % 8);
    switch (data[0] % 13) {
        case 0:
            check<vrk::FHeader>(bytes, version);
            break;
        case 1:
            check<vrk::FMesh>(bytes, version);
            break;
        case 2:
            check<vrk::FMaterial>(bytes, version);
            break;
        case 3:
            check<vrk::FModel>(bytes, version);
            break;
        case 4:
            check<vrk::FProperty>(bytes, version);
            break;
        case 5:
            check<vrk::FSceneNode>(bytes, version);
            break;
        case 6:
            check<vrk::FLightPoint>(bytes, version);
            break;
        case 7:
            check<vrk::FAuxiliaryLightPoint>(bytes, version);
            break;
        case 8:
            check<vrk::FLightSpot>(bytes, version);
            break;
        case 9:
            check<vrk::FAuxiliaryLightSpot>(bytes, version);
            break;
        case 10:
            check<vrk::FLightDirect>(bytes, version);
            break;
        case 11:
            check<vrk::FMeshLight>(bytes, version);
            break;
        default:
            check<vrk::FRectangleLight>(bytes, version);
            break;
    }
    return 0;
}
