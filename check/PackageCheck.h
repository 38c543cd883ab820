// PackageCheck: one pass over a render package (a zip archive holding the task file "CRTask" and
// scene files) that reports every problem found, as the zip readers users have would see them.
//
// Use:
//     vrk::CheckReport report;
//     int error = 0;
//     if (!vrk::checkPackageFile("CRFiles.zip", report, vrk::CheckLimits(), &error)) { /* unreadable */ }
//     for (const vrk::CheckProblem& problem : report.problems()) { ... }
//     bool fit = !report.hasErrors();
#ifndef VRK_CHECK_PACKAGECHECK_H
#define VRK_CHECK_PACKAGECHECK_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>

#include "vrk/check/CheckReport.h"

namespace vrk {

/// Bounds on what one check holds and reads.
struct CheckLimits {
    /// Most bytes of one scene or task entry held in memory to check it; larger ones are only
    /// checksummed (with a warning).
    std::uint64_t holdLimit = std::uint64_t(1) << 30;
    /// The read buffer (at least 256 KiB, room for the longest zip record).
    std::size_t bufferBytes = 1 << 20;
    /// Memory for remembering the entries (names, offsets) to check the central directory against:
    /// about 4 million entries of short names. Past it, a warning, and the directory is not matched.
    std::uint64_t trackingBytes = std::uint64_t(256) << 20;
    /// Most threads that checksum one long stored entry at once when the package can also be read
    /// at any offset (see `PackageReadAt`); 0: as many as the machine has processors, up to 8.
    unsigned checksumThreads = 0;
};

/// Reads the package at any offset, from several threads at once (each call on its own): puts up to
/// `count` bytes at `offset` into `into` and returns how many it put there, fewer than `count` only
/// at the package's end, or -1 when the read failed. It must read the very bytes the check's stream
/// reads (the same open file).
using PackageReadAt = std::function<std::int64_t(std::uint64_t offset, unsigned char* into, std::size_t count)>;

/// Reads a render package (a zip archive) from `input` once, front to back, and adds every problem
/// found to `report`, judging the archive as the zip readers users have (unzip, Python's zipfile)
/// read it:
/// - when `input` can seek and is at its start, the central directory is read first (as unzip reads
///   an archive) and each entry's data is read by the values those readers go by; the local headers
///   are compared with it: what unzip refuses is an error, what the readers read past a warning;
/// - the archive: each local header as it comes, each entry's data read (stored) or decompressed
///   (deflate, bzip2, LZMA) with its CRC-32 and sizes compared; entries of a defined method this
///   build cannot decode, and encrypted ones, are "unverifiable" (a warning, never damage); names
///   empty, repeated, absolute or climbing out with ".." (the last two are warnings); bytes that
///   belong to no record (a warning; a prefix before the first entry too); then the central
///   directory against the entries seen (every record must point at an entry's local header, and no
///   two at the same), entries it does not list, the zip64 records and the end record (counts, size
///   and offset of the directory, disks, the comment, bytes after it), and a package that ends early;
/// - the task: the entry "CRTask" must be there, read as a task file, and have the directory's size;
/// - the contents: every entry whose data starts with "zcrm" is checked as a scene file and every
///   one starting with "zcrt" as a task file; the format verdict is the library's strict reader's
///   (as `vrktool --strict dump` gives it), the first problem found is reported with its offset in
///   the entry (marked `content` when the library's reader reads the file whole), and the summaries
///   are kept in `report`; every map a scene's materials name must be an entry (by file name,
///   without regard to case; a warning).
/// A stream with no zip record in its first 64 MiB, or more than 64 MiB after the end record, is
/// read no further (a device or noise may never end).
/// Memory: two read buffers, one decoder, the names of the entries and 16 bytes each (within
/// `limits.trackingBytes`; the names are looked up on a thread of the check's own, a batch at a time), the directory's records when read first only where they are not in the
/// order of their entries (else they are read again as the walk comes to them), and the bytes of up
/// to two scene or task entries (one checked on a thread of its own while the next is read; each at
/// most `limits.holdLimit`, with a deflated one's compressed bytes while it is decoded whole).
/// Returns false when the stream failed to deliver bytes (an input/output error, a folder), with the
/// system's error number in `readError` when given (0 when unknown); the report then holds what was
/// found before.
/// The stream is borrowed for the call and read by a thread of the check's own meanwhile (the caller
/// must not use it until the call returns). Nothing is thrown for anything in the package; a failed
/// allocation of the read buffers would propagate as std::bad_alloc.
/// With `readAt` (borrowed for the call; `input` must then be able to seek), a long stored entry
/// (16 MiB and more) that is not a scene or task file is read through it by up to
/// `limits.checksumThreads` threads at once and passed over in `input` by seeking; the report is the
/// same as without it. An entry whose reads through `readAt` fail or come up short is read through
/// `input` instead, which reports what is wrong.
bool checkPackage(std::istream& input, CheckReport& report, const CheckLimits& limits = CheckLimits(),
                  int* readError = nullptr, const PackageReadAt& readAt = PackageReadAt());

/// Checks the package in the file `path` (opened for binary reading, by its native name). Returns
/// false when the file cannot be opened or read, with the system's error number in `readError` when
/// given; the report then holds what was found before (nothing when it could not be opened).
bool checkPackageFile(const std::filesystem::path& path, CheckReport& report,
                      const CheckLimits& limits = CheckLimits(), int* readError = nullptr);

/// Checks the `size` bytes at `data` (borrowed for the call, not changed) as a package. Always
/// returns true: memory cannot fail to be read.
bool checkPackageMemory(const void* data, std::size_t size, CheckReport& report,
                        const CheckLimits& limits = CheckLimits());

}  // namespace vrk

#endif  // VRK_CHECK_PACKAGECHECK_H
