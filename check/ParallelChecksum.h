// ParallelChecksum: the CRC-32 of a long span of a package, read by several threads at once.
#ifndef VRK_CHECK_PARALLELCHECKSUM_H
#define VRK_CHECK_PARALLELCHECKSUM_H

#include <cstdint>
#include <optional>

#include "vrk/check/PackageCheck.h"

namespace vrk {

/// The CRC-32 of the `count` bytes at `offset`, read through `readAt` by up to `threads` threads
/// (the caller's among them), each taking the next block of a few mebibytes as it is done with one.
/// Reading from the system's cache is a copy, and one thread copies only so fast: several copy and
/// checksum at once. Returns nothing when a read fails, the package ends inside the span, or memory
/// or threads cannot be had at all (the caller then reads the span in order, which says what is
/// wrong); fewer threads than asked for, when the system has fewer to give, only take longer.
std::optional<std::uint32_t> parallelCrc32(const PackageReadAt& readAt, std::uint64_t offset, std::uint64_t count,
                                           unsigned threads);

}  // namespace vrk

#endif  // VRK_CHECK_PARALLELCHECKSUM_H
