// The material pass of FCRSceneOptimize on a large scene, against copying the same material list.
// Goal: optimizing takes at most three times as long as the copy.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "vrk/format/FCRScene.h"
#include "vrk/scene/FCRSceneOptimize.h"

namespace {

constexpr int kMaterialCount = 1000000;
// 1,000,000 / 10 = 100,000. The division leaves no remainder, so each distinct material appears
// equally often.
constexpr int kDistinctCount = kMaterialCount / 10;

// Widens each char to one UTF-16 unit, which is correct for ASCII text only.
std::u16string Utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The name and the two map paths carry the number and make materials distinct. Value1 and Rotation
// alone would not: numbers 0 and 2520 give 0 for both.
vrk::FMaterial DistinctMaterial(int number) {
    vrk::FMaterial material;
    const std::string id = std::to_string(number);
    material.Name = Utf16("Material #" + id);
    material.Category = u"Wood";
    material.DiffuseMap = Utf16("maps/diffuse_" + id + ".png");
    material.NormalMap = Utf16("maps/normal_" + id + ".png");
    material.Color = vrk::FLinearColor(0.8f, 0.6f, 0.4f, 1.0f);
    material.Value1 = static_cast<float>(number % 7);
    material.Rotation = static_cast<float>(number % 360);
    material.Vector2D1 = vrk::FVector2D(1.0f, 1.0f);
    material.Shininess = 0.5f;
    return material;
}

// One million materials, each of the 100,000 distinct ones appearing ten times in shuffled order.
const std::vector<vrk::FMaterial>& SceneMaterials() {
    static const std::vector<vrk::FMaterial> materials = [] {
        std::vector<vrk::FMaterial> list;
        list.reserve(kMaterialCount);
        // Indices 5, 100,005 and so on up to 900,005 all yield material 5, which makes its ten
        // copies.
        for (int i = 0; i < kMaterialCount; ++i) list.push_back(DistinctMaterial(i % kDistinctCount));
        // The fixed seed repeats the same shuffle on every run with the same standard library, so
        // timings stay comparable.
        std::shuffle(list.begin(), list.end(), std::mt19937(12345));
        return list;
    }();
    return materials;
}

void BM_CopyMaterialList(benchmark::State& state) {
    const std::vector<vrk::FMaterial>& source = SceneMaterials();
    for (auto _ : state) {
        // The copy is destroyed at the end of each iteration, so the reference time includes
        // allocating and freeing the list and its strings.
        std::vector<vrk::FMaterial> copy = source;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMaterialCount);
}

void BM_OptimizeSceneMaterials(benchmark::State& state) {
    const std::vector<vrk::FMaterial>& source = SceneMaterials();
    vrk::FCRScene scene;
    for (auto _ : state) {
        // optimizeScene shrinks the list in place, so each iteration needs the full million back;
        // otherwise later ones would start from 100,000 materials. The pause keeps this refill out
        // of the measured time.
        state.PauseTiming();
        scene.Materials = source;
        state.ResumeTiming();
        vrk::FCRSceneOptimize(scene).optimizeScene();
        benchmark::ClobberMemory();
    }
    // Checks the result of the last iteration: ten copies of each material must have become one.
    // On a mismatch the run counts as failed and the ratio prints as NaN.
    if (scene.Materials.size() != static_cast<size_t>(kDistinctCount))
        state.SkipWithError("wrong material count");
    state.SetItemsProcessed(state.iterations() * kMaterialCount);
}

}  // namespace

int main(int argc, char** argv) {
    SceneMaterials();
    // No repetitions are set, so by default RatioReporter keeps the time of the single plain run.
    benchmark::RegisterBenchmark("CopyMaterialList", BM_CopyMaterialList)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OptimizeScene", BM_OptimizeSceneMaterials)->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\noptimizeScene on %d materials, %d distinct (goal: at most 3.00):\n", kMaterialCount,
                kDistinctCount);
    // With 300 ms for optimizing and 100 ms for the copy this prints 3.00, the limit of the goal.
    // The main figure is wall-clock time.
    std::printf("%-40s %.2f of the copy's time (CPU time: %.2f)\n", "optimizeScene / copy of the list",
                reporter.timeRatio("OptimizeScene", "CopyMaterialList", RatioReporter::RealTime),
                reporter.timeRatio("OptimizeScene", "CopyMaterialList", RatioReporter::CpuTime));
    benchmark::Shutdown();
    return 0;
}
