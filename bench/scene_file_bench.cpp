// Reading and writing a mesh-heavy scene of about 256 MiB through memory streams, against one
// istream::read / ostream::write of the same bytes, and the peak memory a read takes against the
// scene's own in-memory size (the scene has no materials, so the writer prints no material lines).
// Prints each figure as a ratio to its reference measured in the same run.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "vrk/format/FCRSceneDeserializer.h"
#include "vrk/format/FCRSceneSerializer.h"
#include "vrk/util/MemoryStream.h"

#include "HeapCounter.h"
#include "SceneSize.h"

using heap_counter::liveBytes;
using heap_counter::peakBytes;

namespace {

constexpr std::size_t kMeshCount = 64;
constexpr std::size_t kVerticesPerMesh = 80'000;  // about 4 MiB per mesh, 256 MiB in all

vrk::FCRScene meshHeavyScene() {
    vrk::FCRScene scene;
    scene.Header.Version = 6;
    scene.SceneRoot.Indices.resize(kMeshCount, 1);
    for (std::size_t m = 0; m < kMeshCount; ++m) {
        vrk::FMesh mesh;
        for (std::size_t v = 0; v < kVerticesPerMesh; ++v) {
            const float f = static_cast<float>(v);
            mesh.Vectors1.emplace_back(f, f + 1, f + 2);
            mesh.Vectors2.emplace_back(0.0f, 0.0f, 1.0f);
            mesh.Vectors3.emplace_back(1.0f, 0.0f, 0.0f);
            mesh.Values1.push_back(static_cast<std::uint32_t>(v));
            mesh.Vectors2D.emplace_back(f / 10, f / 20);
            mesh.Values2.push_back(static_cast<std::uint32_t>(v * 3));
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

std::size_t encodedSize() {
    static const std::size_t size = [] {
        std::vector<char> probe(600u << 20);
        vrk::MemoryOutputStream out(probe.data(), static_cast<std::int64_t>(probe.size()));
        vrk::FCRSceneSerializer(sourceScene()).serialize(out);
        return static_cast<std::size_t>(out.charsWritten());
    }();
    return size;
}

const std::vector<char>& encoded() {
    static const std::vector<char> bytes = [] {
        std::vector<char> block(encodedSize());
        vrk::MemoryOutputStream out(block.data(), static_cast<std::int64_t>(block.size()));
        vrk::FCRSceneSerializer(sourceScene()).serialize(out);
        return block;
    }();
    return bytes;
}

// The reference reads into fresh memory, as reading a scene does: on a virtual machine the first
// touch of new pages costs as much as the copying, and both sides must pay it.
void RawRead(benchmark::State& state) {
    const std::vector<char>& bytes = encoded();
    for (auto _ : state) {
        std::unique_ptr<char[]> destination(new char[bytes.size()]);
        vrk::MemoryInputStream in(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        in.read(destination.get(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(destination.get());
        benchmark::ClobberMemory();
        state.PauseTiming();  // as for the scene, freeing is not part of reading
        destination.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// For information: the same read into a buffer whose pages are already mapped, which shows how much
// of a read is the first touch of new memory.
void RawReadIntoMappedBuffer(benchmark::State& state) {
    const std::vector<char>& bytes = encoded();
    std::vector<char> destination(bytes.size());
    for (auto _ : state) {
        vrk::MemoryInputStream in(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        in.read(destination.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

double peakReadRatio = 0;

void SceneRead(benchmark::State& state) {
    const std::vector<char>& bytes = encoded();
    for (auto _ : state) {
        const std::int64_t before = liveBytes.load();
        peakBytes = before;
        vrk::FCRSceneDeserializer reader;
        vrk::MemoryInputStream in(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        if (!reader.deserialize(in) || in.fail() || reader.Scene.Meshes.size() != kMeshCount) {
            state.SkipWithError("read failed");
        }
        peakReadRatio =
            static_cast<double>(peakBytes.load() - before) / static_cast<double>(ownSize(reader.Scene));
        benchmark::DoNotOptimize(reader.Scene.Meshes.data());
        state.PauseTiming();  // freeing the scene is not part of reading it
        reader.Scene = vrk::FCRScene();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["peak_per_scene_byte"] = peakReadRatio;
}

void RawWrite(benchmark::State& state) {
    const std::vector<char>& bytes = encoded();
    std::vector<char> block(bytes.size());
    for (auto _ : state) {
        vrk::MemoryOutputStream out(block.data(), static_cast<std::int64_t>(block.size()));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void SceneWrite(benchmark::State& state) {
    std::vector<char> block(encodedSize());
    for (auto _ : state) {
        vrk::MemoryOutputStream out(block.data(), static_cast<std::int64_t>(block.size()));
        if (!vrk::FCRSceneSerializer(sourceScene()).serialize(out)) {
            state.SkipWithError("write failed");
        }
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
}

}  // namespace

int main(int argc, char** argv) {
    encoded();
    // Reads into new memory take seconds on a virtual machine; a few iterations steady the figure.
    benchmark::RegisterBenchmark("RawRead", RawRead)->Unit(benchmark::kMillisecond)->Iterations(4);
    benchmark::RegisterBenchmark("RawReadIntoMappedBuffer", RawReadIntoMappedBuffer)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SceneRead", SceneRead)->Unit(benchmark::kMillisecond)->Iterations(4);
    benchmark::RegisterBenchmark("RawWrite", RawWrite)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SceneWrite", SceneWrite)->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf(
        "\nMesh-heavy scene file of %.0f MiB (goals: read and write at least 0.50, memory at most 1.30):\n",
        static_cast<double>(encoded().size()) / (1 << 20));
    std::printf("%-66s %.2f of raw throughput\n", "read scene / istream::read into new memory",
                reporter.throughputRatio("SceneRead", "RawRead", RatioReporter::RealTime));
    std::printf("%-66s %.2f of raw throughput\n",
                "(for information) read scene / istream::read into mapped memory",
                reporter.throughputRatio("SceneRead", "RawReadIntoMappedBuffer", RatioReporter::RealTime));
    std::printf("%-66s %.2f of raw throughput\n", "write scene / ostream::write",
                reporter.throughputRatio("SceneWrite", "RawWrite", RatioReporter::RealTime));
    std::printf("%-66s %.2f of the scene's own size\n", "peak memory while reading", peakReadRatio);
    benchmark::Shutdown();
    return 0;
}
