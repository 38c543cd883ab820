// `vrktool dump` of a mesh-heavy scene (about 50 MiB of vertex data, made at run time) into a stream
// that discards what it gets, against formatting the same floats with std::to_chars into memory: the
// JSON around the numbers should cost no more than the numbers themselves. Also the peak memory of a
// whole dump command (reading the file, then writing the JSON) against the scene's own in-memory size:
// the document is streamed, never held, so the scene is all that should count.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "JsonWriter.h"
#include "RecordJson.h"
#include "VrkTool.h"
#include "vrk/format/FCRSceneSerializer.h"

#include "HeapCounter.h"
#include "SceneSize.h"

using heap_counter::liveBytes;
using heap_counter::peakBytes;

namespace {

constexpr std::size_t kMeshCount = 16;
constexpr std::size_t kVerticesPerMesh = 60'000;  // 52 bytes each: about 50 MiB in all

// A stream buffer that counts and drops everything written to it.
class DiscardingBuffer : public std::streambuf {
  public:
    std::uint64_t bytes = 0;

  protected:
    int_type overflow(int_type character) override {
        ++bytes;
        return traits_type::not_eof(character);
    }
    std::streamsize xsputn(const char*, std::streamsize count) override {
        bytes += static_cast<std::uint64_t>(count);
        return count;
    }
};

// Vertex data with the spread of real meshes: positions, unit-range normals and tangents, texture
// coordinates, indices.
vrk::FCRScene meshHeavyScene() {
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> position(-100.0f, 100.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> coordinate(0.0f, 1.0f);
    vrk::FCRScene scene;
    scene.Header.Version = 6;
    scene.SceneRoot.Indices.resize(kMeshCount, 1);
    for (std::size_t m = 0; m < kMeshCount; ++m) {
        vrk::FMesh mesh;
        for (std::size_t v = 0; v < kVerticesPerMesh; ++v) {
            mesh.Vectors1.emplace_back(position(random), position(random), position(random));
            mesh.Vectors2.emplace_back(unit(random), unit(random), unit(random));
            mesh.Vectors3.emplace_back(unit(random), unit(random), unit(random));
            mesh.Values1.push_back(static_cast<std::uint32_t>(v));
            mesh.Vectors2D.emplace_back(coordinate(random), coordinate(random));
            mesh.Values2.push_back(static_cast<std::uint32_t>(random() % kVerticesPerMesh));
        }
        mesh.MaterialIndex = 0;
        scene.Meshes.push_back(std::move(mesh));
    }
    return scene;
}

const vrk::FCRScene& sourceScene() {
    static const vrk::FCRScene scene = meshHeavyScene();
    return scene;
}

// The scene as a file, for the whole command; removed at the end of the run.
const std::string& sceneFilePath() {
    static const std::string path = [] {
        const std::string file = (std::filesystem::temp_directory_path() /
                                  ("vrktool_dump_bench_" + std::to_string(std::random_device()()) + ".vrk"))
                                     .string();
        vrk::FCRSceneSerializer(sourceScene()).serialize(file);
        return file;
    }();
    return path;
}

// Writes `number` with std::to_chars into the block, starting over at its beginning when it fills.
struct FloatFormatter {
    char block[64 * 1024];
    std::size_t used = 0;
    void format(float number) {
        if (sizeof(block) - used < 32) used = 0;
        used =
            static_cast<std::size_t>(std::to_chars(block + used, block + sizeof(block), number).ptr - block);
    }
};

// The reference: the same floats in the same order as the dump writes them, and nothing else.
void FormatFloats(benchmark::State& state) {
    const vrk::FCRScene& scene = sourceScene();
    FloatFormatter formatter;
    for (auto _ : state) {
        for (const vrk::FMesh& mesh : scene.Meshes) {
            for (const std::vector<vrk::FVector>* vectors :
                 {&mesh.Vectors1, &mesh.Vectors2, &mesh.Vectors3}) {
                for (const vrk::FVector& vector : *vectors) {
                    formatter.format(vector.X);
                    formatter.format(vector.Y);
                    formatter.format(vector.Z);
                }
            }
            for (const vrk::FVector2D& vector : mesh.Vectors2D) {
                formatter.format(vector.X);
                formatter.format(vector.Y);
            }
        }
        benchmark::DoNotOptimize(formatter.block);
        benchmark::ClobberMemory();
    }
}

double writerPeakRatio = 0;

// The scene as the JSON document, into a stream that discards it.
void DumpScene(benchmark::State& state) {
    const vrk::FCRScene& scene = sourceScene();
    std::uint64_t documentBytes = 0;
    for (auto _ : state) {
        const std::int64_t before = liveBytes.load();
        peakBytes = before;
        DiscardingBuffer discard;
        std::ostream out(&discard);
        {
            vrktool::JsonWriter json(out);
            vrktool::writeSceneJson(json, scene);
            json.finish();
        }
        documentBytes = discard.bytes;
        writerPeakRatio =
            static_cast<double>(peakBytes.load() - before) / static_cast<double>(ownSize(scene));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * documentBytes));
}

double commandPeakRatio = 0;

// The whole `vrktool dump FILE`: reading the scene file, then writing the document.
void DumpCommand(benchmark::State& state) {
    const std::string& path = sceneFilePath();
    std::uint64_t documentBytes = 0;
    for (auto _ : state) {
        const std::int64_t before = liveBytes.load();
        peakBytes = before;
        DiscardingBuffer discard;
        std::ostream out(&discard);
        std::ostringstream err;
        if (vrktool::run({"dump", path}, std::cin, out, err) != 0 || !err.str().empty()) {
            state.SkipWithError("dump failed");
        }
        documentBytes = discard.bytes;
        commandPeakRatio =
            static_cast<double>(peakBytes.load() - before) / static_cast<double>(ownSize(sourceScene()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * documentBytes));
}

}  // namespace

// Ratios use CPU time: the machine may be shared, and both sides run on one thread.
int main(int argc, char** argv) {
    sourceScene();
    sceneFilePath();
    benchmark::RegisterBenchmark("FormatFloats", FormatFloats)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("DumpScene", DumpScene)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("DumpCommand", DumpCommand)->Unit(benchmark::kMillisecond)->Iterations(2);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf(
        "\nvrktool dump of a mesh-heavy scene of %.0f MiB, CPU time (goals: time at most 2.0, memory near "
        "1.0):\n",
        static_cast<double>(ownSize(sourceScene())) / (1 << 20));
    std::printf("%-60s %.2f of the time\n", "dump to a discarding stream / std::to_chars of its floats",
                reporter.timeRatio("DumpScene", "FormatFloats", RatioReporter::CpuTime));
    std::printf("%-60s %.2f of the scene's own size\n",
                "peak memory of a whole dump command (read, then write)", commandPeakRatio);
    std::printf("%-60s %.4f of the scene's own size\n", "peak memory added by writing the document",
                writerPeakRatio);
    std::remove(sceneFilePath().c_str());
    benchmark::Shutdown();
    return 0;
}
