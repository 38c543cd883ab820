#ifndef VANTOREL_BENCH_HEAPCOUNTER_H
#define VANTOREL_BENCH_HEAPCOUNTER_H

// Counts the program's live and peak heap bytes by replacing the global operator new and delete.
// Include it in exactly one source file of a benchmark program.

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace heap_counter {

inline std::atomic<std::int64_t> liveBytes{0};
inline std::atomic<std::int64_t> peakBytes{0};

inline void noteAllocated(void* pointer) {
    const std::int64_t live = liveBytes += static_cast<std::int64_t>(malloc_usable_size(pointer));
    std::int64_t peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
}

}  // namespace heap_counter

void* operator new(std::size_t size) {
    void* pointer = std::malloc(size == 0 ? 1 : size);
    if (pointer == nullptr) throw std::bad_alloc();
    heap_counter::noteAllocated(pointer);
    return pointer;
}
void operator delete(void* pointer) noexcept {
    if (pointer == nullptr) return;
    heap_counter::liveBytes -= static_cast<std::int64_t>(malloc_usable_size(pointer));
    std::free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }

#endif  // VANTOREL_BENCH_HEAPCOUNTER_H
