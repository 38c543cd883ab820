// The C++ side of the Python module's benchmarks (bench/python_bench.sh):
//   vrk_python_bench_reference make FILE MIB     writes a mesh-heavy scene file of about MIB MiB
//   vrk_python_bench_reference read FILE RUNS    reads FILE RUNS times; prints the median seconds
//   vrk_python_bench_reference write FILE RUNS   reads FILE once, writes it RUNS times to FILE.out;
//                                                prints the median seconds
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "vrk/vrk.h"

namespace {

double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

vrk::FCRScene meshHeavyScene(std::size_t mebibytes) {
    vrk::FCRScene scene;
    scene.Header.Version = 6;
    for (int i = 0; i < 16; ++i) {
        vrk::FMaterial material;
        material.Name = u"material " + std::u16string(1, static_cast<char16_t>(u'a' + i));
        scene.Materials.push_back(material);
    }
    // Per vertex: three vectors (36 bytes), a 2D vector (8) and an index (4).
    const std::size_t meshes = 64;
    const std::size_t vertices = mebibytes * 1024 * 1024 / meshes / 48;
    for (std::size_t m = 0; m < meshes; ++m) {
        vrk::FMesh mesh;
        mesh.MaterialIndex = static_cast<std::int32_t>(m % 16 + 1);
        for (std::size_t v = 0; v < vertices; ++v) {
            const float f = static_cast<float>(v) * 0.25f;
            mesh.Vectors1.push_back(vrk::FVector(f, f + 1, f + 2));
            mesh.Vectors2.push_back(vrk::FVector(0, 0, 1));
            mesh.Vectors3.push_back(vrk::FVector(1, 0, 0));
            mesh.Vectors2D.push_back(vrk::FVector2D(f, -f));
            mesh.Values1.push_back(static_cast<std::uint32_t>(v));
        }
        scene.Meshes.push_back(std::move(mesh));
    }
    return scene;
}

bool write(const vrk::FCRScene& scene, const std::string& path) {
    vrk::FCRSceneSerializer serializer(scene);
    serializer.setMaterialLineSink({});
    return serializer.serialize(path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: vrk_python_bench_reference make|read|write FILE N\n";
        return 2;
    }
    const std::string command = argv[1];
    const std::string path = argv[2];
    const int count = std::stoi(argv[3]);
    if (command == "make") return write(meshHeavyScene(static_cast<std::size_t>(count)), path) ? 0 : 1;
    std::vector<double> times;
    if (command == "read") {
        for (int i = 0; i < count; ++i) {
            const auto start = std::chrono::steady_clock::now();
            vrk::FCRSceneDeserializer reader;
            if (!reader.deserialize(path)) return 1;
            times.push_back(seconds(start));
        }
    } else if (command == "write") {
        vrk::FCRSceneDeserializer reader;
        if (!reader.deserialize(path)) return 1;
        vrk::raiseIndicesForWriting(reader.Scene);
        for (int i = 0; i < count; ++i) {
            const auto start = std::chrono::steady_clock::now();
            if (!write(reader.Scene, path + ".out")) return 1;
            times.push_back(seconds(start));
        }
        std::remove((path + ".out").c_str());
    } else {
        return 2;
    }
    std::printf("%.6f\n", median(times));
    return 0;
}
