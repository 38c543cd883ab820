// The package copy: the platform's exclusive copy (kernel copy, copy-on-write where the file system
// has it) against std::filesystem::copy_file of the same file, and against a plain block copy
// through memory. The copy is uploaded and removed at once, so neither forces it to disk.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/FileCopy.h"

namespace {

namespace fs = std::filesystem;

// 256 * 1,048,576 = 268,435,456 bytes, a whole number of the 1 MiB blocks used below.
constexpr std::size_t kPackageSize = 256u << 20;

// The first call creates the folder and the package; later calls only return the path. The process
// id in the name keeps benchmarks running at the same time apart. The stream closes when the
// lambda ends, before any copy reads the file.
const fs::path& Folder() {
    static const fs::path folder = [] {
        fs::path path = fs::temp_directory_path() / ("package-copy-bench-" + std::to_string(::getpid()));
        fs::create_directories(path);
        std::ofstream package(path / "scene.zip", std::ios::binary);
        std::vector<char> block(1 << 20);
        for (std::size_t written = 0; written < kPackageSize; written += block.size()) {
            // The multiplication comes before the shift, so each byte is bits 13 to 20 of the file
            // offset times the constant. Neighbouring blocks therefore differ, and the pattern
            // repeats every 2 MiB.
            for (std::size_t index = 0; index < block.size(); ++index)
                block[index] = static_cast<char>((written + index) * 2654435761u >> 13);
            package.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        return path;
    }();
    return folder;
}

// Runs one copy function on the shared package; copy takes source and target and returns whether
// it succeeded.
template <typename Copy>
void Measure(benchmark::State& state, Copy copy) {
    const fs::path source = Folder() / "scene.zip";
    const fs::path target = Folder() / "57.zip";
    for (auto _ : state) {
        // The target must be gone before each copy, since the platform copy and copy_file both
        // need a new file. Removing the previous copy is part of the measured time for all three
        // methods.
        fs::remove(target);
        if (!copy(source, target)) state.SkipWithError("copy failed");
    }
    fs::remove(target);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPackageSize));
}

void BM_PlatformCopy(benchmark::State& state) {
    Measure(state, [](const fs::path& from, const fs::path& to) {
        return vantorel::platform::copyToNewFile(from, to).kind == vantorel::Status::Success;
    });
}

void BM_FilesystemCopy(benchmark::State& state) {
    Measure(state, [](const fs::path& from, const fs::path& to) {
        std::error_code error;
        // With copy_options::none an existing target is an error, and the error_code overload
        // returns false instead of throwing.
        return fs::copy_file(from, to, fs::copy_options::none, error);
    });
}

void BM_BlockCopy(benchmark::State& state) {
    Measure(state, [](const fs::path& from, const fs::path& to) {
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(to, std::ios::binary);
        std::vector<char> block(1 << 20);
        // A final short block makes read fail, yet its bytes still have to be written, hence the
        // gcount test. For 2.5 MiB the third read fails with half a block, and the fourth gets
        // nothing and ends the loop.
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
            out.write(block.data(), in.gcount());
        return static_cast<bool>(out);
    });
}

}  // namespace

int main(int argc, char** argv) {
    // Writes the package before any benchmark starts.
    Folder();
    // Each benchmark makes 5 copies in each of 3 repetitions, and the median repetition is kept.
    // The names must match those used for the ratios below.
    for (auto [name, function] :
         {std::pair{"BlockCopy", BM_BlockCopy}, std::pair{"FilesystemCopy", BM_FilesystemCopy},
          std::pair{"PlatformCopy", BM_PlatformCopy}})
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\npackage copy of %zu MiB, time against a 1 MiB block copy through memory:\n",
                kPackageSize >> 20);
    for (const char* name : {"PlatformCopy", "FilesystemCopy"})
        std::printf("%-40s %.2f (CPU time: %.2f)\n", name,
                    reporter.timeRatio(name, "BlockCopy", RatioReporter::RealTime),
                    reporter.timeRatio(name, "BlockCopy", RatioReporter::CpuTime));
    // A value below 1 means the platform copy took less wall-clock time.
    std::printf("%-40s %.2f\n", "PlatformCopy / FilesystemCopy",
                reporter.timeRatio("PlatformCopy", "FilesystemCopy", RatioReporter::RealTime));
    // Comes after the last benchmark because it deletes the package too; Folder() returns the
    // stored path here and does not create the folder again.
    fs::remove_all(Folder());
    benchmark::Shutdown();
    return 0;
}
