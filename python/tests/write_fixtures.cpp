// Writes scene files of every version and task files with the C++ library, for the Python tests:
//   vrk_python_fixtures FOLDER
// FOLDER receives scene-v1.zcrm ... scene-v6.zcrm (random scenes in the form for writing, written
// by FCRSceneSerializer) and task-v1.zcrt, task-v2.zcrt (written field by field with the
// little-endian writer, as the library writes no task files).
#include <fstream>
#include <iostream>
#include <string>

#include "SceneGenerator.h"
#include "vrk/vrk.h"

namespace {

bool writeTask(const std::string& path, std::uint32_t version) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    vrk::BinaryWriter writer(file, vrk::LittleEndianByteOrder);
    writer.writeRaw("zcrt");
    writer << version << std::uint32_t(3);
    const std::uint32_t sizes[3][2] = {{1920, 1080}, {800, 600}, {4294967295u, 1}};
    for (const auto& size : sizes) {
        for (int v = 0; v < 10; ++v) writer << static_cast<float>(v) * 0.5f;  // three vectors, Value1
        if (version >= 2) writer << true;
        writer << size[0] << size[1];
    }
    return static_cast<bool>(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: vrk_python_fixtures FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    for (std::uint32_t version = 1; version <= 6; ++version) {
        vrk::testing::SceneGenerator generator(1000 + version);
        const vrk::FCRScene scene = generator.scene(version);
        vrk::FCRSceneSerializer serializer(scene);
        serializer.setMaterialLineSink({});
        if (!serializer.serialize(folder + "/scene-v" + std::to_string(version) + ".zcrm")) return 1;
    }
    for (std::uint32_t version = 1; version <= 2; ++version) {
        if (!writeTask(folder + "/task-v" + std::to_string(version) + ".zcrt", version)) return 1;
    }
    return 0;
}
