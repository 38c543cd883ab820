// Counted-sequence reading and writing of ten million FVector elements through a memory stream,
// against one istream::read / ostream::write of the same bytes, in both byte orders. Prints each
// figure's throughput ratio to the raw reference measured in the same run.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "vrk/format/BinaryReader.h"
#include "vrk/format/BinaryWriter.h"
#include "vrk/format/FVector.h"
#include "vrk/util/MemoryStream.h"

namespace {

constexpr std::size_t kElementCount = 10'000'000;
constexpr std::size_t kPayloadBytes = kElementCount * sizeof(vrk::FVector);
// The encoded form puts a 4-byte element count before the payload: 4 + 10,000,000 * 12 =
// 120,000,004 bytes.
constexpr std::size_t kEncodedBytes = 4 + kPayloadBytes;

// The same three floats without the plain-layout declaration: read one value at a time.
struct ElementwiseVector {
    float X = 0, Y = 0, Z = 0;
};
// Must read X, Y, Z in the order FVector is encoded, because SequenceRead feeds both element types
// the same bytes. It sits in the namespace of ElementwiseVector so that argument-dependent lookup
// finds it from the reader's sequence code.
vrk::BinaryReader& operator>>(vrk::BinaryReader& reader, ElementwiseVector& vector) {
    return reader >> vector.X >> vector.Y >> vector.Z;
}

// Built once, on the first call, and shared by the encoder and both write benchmarks. Element 3 is
// (3, 3.5, -3). Each index is below 16,777,216, so it converts to float exactly; from 8,388,608
// up, neighbouring floats are 1 apart and base + 0.5f rounds to a whole number.
const std::vector<vrk::FVector>& sourceElements() {
    static const std::vector<vrk::FVector> elements = [] {
        std::vector<vrk::FVector> values(kElementCount);
        for (std::size_t index = 0; index < kElementCount; ++index) {
            const float base = static_cast<float>(index);
            values[index] = vrk::FVector(base, base + 0.5f, -base);
        }
        return values;
    }();
    return elements;
}

// The encoded sequence (count and elements) in the given order.
const std::vector<char>& encoded(vrk::StreamByteOrder order) {
    // Inserting into a std::map leaves its other entries in place, so a reference returned for one
    // order stays valid after the other order is added.
    static std::map<int, std::vector<char>> cache;
    std::vector<char>& bytes = cache[order];
    // An empty vector means that this order has not been encoded yet. The block is sized before
    // the stream gets its address, since a later resize could move the memory under the stream.
    if (bytes.empty()) {
        bytes.resize(kEncodedBytes);
        vrk::MemoryOutputStream out(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        vrk::BinaryWriter writer(out, order);
        writer << sourceElements();
    }
    return bytes;
}

// The reference for the read figures: one block read of the payload, with no count to decode and
// no byte order to convert.
void RawRead(benchmark::State& state) {
    const std::vector<char>& bytes = encoded(vrk::LittleEndianByteOrder);
    std::vector<char> destination(kPayloadBytes);
    for (auto _ : state) {
        // A new stream in each iteration starts again at the first byte; the + 4 steps over the
        // element count.
        vrk::MemoryInputStream in(bytes.data() + 4, static_cast<std::int64_t>(kPayloadBytes));
        in.read(destination.data(), static_cast<std::streamsize>(kPayloadBytes));
        // These two calls make the compiler treat the buffer as used and memory as changed, so it
        // cannot drop the read as having no effect.
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    // Counts the payload only, here and in the other three benchmarks, so the 4 count bytes do not
    // enter the throughput and all of them report the same amount of work.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayloadBytes));
}

// Element selects how the sequence is decoded: FVector goes as plain-layout data,
// ElementwiseVector through the operator above, value by value. Both decode the same encoded
// bytes.
template <class Element>
void SequenceRead(benchmark::State& state, vrk::StreamByteOrder order) {
    const std::vector<char>& bytes = encoded(order);
    // The destination is reused and already touched, as the raw read's buffer is, so that neither
    // figure includes first-touch page faults.
    std::vector<Element> elements(kElementCount);
    for (auto _ : state) {
        // clear() sets the size to zero but keeps the capacity, so the ten million elements still
        // fit in the memory allocated before the loop.
        elements.clear();
        vrk::MemoryInputStream in(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        vrk::BinaryReader reader(in, order);
        reader >> elements;
        // A read that stops early would look fast. Marking the run as failed keeps its time out of
        // the ratios, because RatioReporter ignores runs with an error.
        if (elements.size() != kElementCount || !reader.good()) {
            state.SkipWithError("short read");
        }
        benchmark::DoNotOptimize(elements.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayloadBytes));
}

// The reference for the write figures. It copies the elements exactly as they lie in memory, so it
// does no per-element work and no byte swapping.
void RawWrite(benchmark::State& state) {
    const std::vector<vrk::FVector>& elements = sourceElements();
    std::vector<char> block(kEncodedBytes);
    for (auto _ : state) {
        // The new stream starts at the front of the block again, so each iteration overwrites the
        // same memory. The payload is 4 bytes shorter than the block, which has the size
        // SequenceWrite uses.
        vrk::MemoryOutputStream out(block.data(), static_cast<std::int64_t>(block.size()));
        out.write(reinterpret_cast<const char*>(elements.data()),
                  static_cast<std::streamsize>(kPayloadBytes));
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayloadBytes));
}

void SequenceWrite(benchmark::State& state, vrk::StreamByteOrder order) {
    const std::vector<vrk::FVector>& elements = sourceElements();
    // The vector fills its bytes with zeros here, before timing starts, so the loop does not pay
    // for the first touch of the pages.
    std::vector<char> block(kEncodedBytes);
    for (auto _ : state) {
        vrk::MemoryOutputStream out(block.data(), static_cast<std::int64_t>(block.size()));
        vrk::BinaryWriter writer(out, order);
        writer << elements;
        // The block holds exactly the count and the elements, so a longer encoding would not fit.
        if (!writer.good()) {
            state.SkipWithError("write failed");
        }
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayloadBytes));
}

}  // namespace

// Ratios use CPU time: the machine may be shared, and both sides run on one thread.
int main(int argc, char** argv) {
    // Encodes both orders up front, which also builds sourceElements(), so the benchmark bodies
    // find their data ready.
    encoded(vrk::LittleEndianByteOrder);
    encoded(vrk::BigEndianByteOrder);
    // The registered name is the key under which RatioReporter stores the time, so it must match
    // the string passed to throughputRatio below; a name without a stored time gives NaN. Three
    // repetitions supply the median that is kept.
    benchmark::RegisterBenchmark("RawRead", RawRead)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("SequenceRead/LittleEndian", SequenceRead<vrk::FVector>,
                                 vrk::LittleEndianByteOrder)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("SequenceRead/BigEndian", SequenceRead<vrk::FVector>,
                                 vrk::BigEndianByteOrder)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    // Iterations(1) makes each repetition a single pass over the ten million elements instead of a
    // count the library chooses. The suffix this adds to the printed name is not part of the
    // reporter's key.
    benchmark::RegisterBenchmark("SequenceReadElementwise/LittleEndian", SequenceRead<ElementwiseVector>,
                                 vrk::LittleEndianByteOrder)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->Iterations(1);
    benchmark::RegisterBenchmark("RawWrite", RawWrite)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("SequenceWrite/LittleEndian", SequenceWrite, vrk::LittleEndianByteOrder)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("SequenceWrite/BigEndian", SequenceWrite, vrk::BigEndianByteOrder)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);

    // Must come before the run: it takes the library's own flags, such as a filter, out of argc
    // and argv.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf(
        "\nCounted sequences of %zu FVector elements, median of 3 runs, CPU time "
        "(goal: at least 0.80 in both byte orders):\n",
        kElementCount);
    // throughputRatio inverts the time ratio: if the sequence takes 50 ms and the raw read 40 ms,
    // the time ratio is 1.25 and the line prints 0.80, just meeting the goal.
    std::printf("%-56s %.2f of raw throughput\n", "read, little-endian / istream::read",
                reporter.throughputRatio("SequenceRead/LittleEndian", "RawRead", RatioReporter::CpuTime));
    std::printf("%-56s %.2f of raw throughput\n", "read, big-endian / istream::read",
                reporter.throughputRatio("SequenceRead/BigEndian", "RawRead", RatioReporter::CpuTime));
    std::printf(
        "%-56s %.2f of raw throughput\n", "read element by element, little-endian / istream::read",
        reporter.throughputRatio("SequenceReadElementwise/LittleEndian", "RawRead", RatioReporter::CpuTime));
    std::printf("%-56s %.2f of raw throughput\n", "write, little-endian / ostream::write",
                reporter.throughputRatio("SequenceWrite/LittleEndian", "RawWrite", RatioReporter::CpuTime));
    std::printf("%-56s %.2f of raw throughput\n", "write, big-endian / ostream::write",
                reporter.throughputRatio("SequenceWrite/BigEndian", "RawWrite", RatioReporter::CpuTime));
    benchmark::Shutdown();
    return 0;
}
