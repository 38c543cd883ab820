#include "check/PackageCheck.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "check/ByteSource.h"
#include "check/EntryVerifier.h"
#include "check/SceneCheck.h"
#include "check/ZipStructure.h"
#include "util/MemoryStream.h"

namespace vrk {
namespace {

const char kTaskEntryName[] = "CRTask";
// Room for the longest record: a central directory header with a name, extra field and comment of
// 64 KiB each.
constexpr std::size_t kSmallestBuffer = 256 * 1024;
// What remembering an entry costs besides its name (held twice: in the list and the name set).
constexpr std::uint64_t kTrackingBytesPerEntry = 160;

// An entry as its local header (and data descriptor) gave it, for the central directory to match.
struct SeenEntry {
    std::uint64_t offset;
    std::uint64_t end;  // just past its data (and data descriptor)
    std::string name;
    std::uint16_t method;
    std::uint32_t crc;
    std::uint64_t compressedSize;
    std::uint64_t uncompressedSize;
    bool listed = false;
};

bool isRecordStart(const unsigned char* bytes) {
    if (bytes[0] != 'P' || bytes[1] != 'K') return false;
    const std::uint32_t signature = readLE32(bytes);
    return signature == kLocalHeaderSignature || signature == kCentralHeaderSignature ||
           signature == kZip64EndSignature || signature == kEndSignature;
}

std::string quotedName(const std::string& name) { return "\"" + name + "\""; }

class PackageWalk {
  public:
    PackageWalk(std::istream& input, CheckReport& report, const CheckLimits& limits)
        : source_(input, std::max(limits.bufferBytes, kSmallestBuffer)),
          report_(report),
          verifier_(source_, report, limits.holdLimit),
          trackingBudget_(limits.trackingBytes) {}

    bool run(int* readError) {
        readEntriesAndDirectory();
        // Whatever follows a record the walk stopped at was reported with it; it is still read, so
        // a read error anywhere in the package is seen.
        source_.skip(std::numeric_limits<std::uint64_t>::max());
        if (!taskFound_) report_.error("task-missing", "", "has no entry named CRTask (the task file)");
        report_.packageBytes = source_.offset() + source_.available();
        if (readError != nullptr) *readError = source_.readErrorNumber();
        return !source_.readFailed();
    }

  private:
    void readEntriesAndDirectory() {
        for (;;) {
            if (source_.fill(4) < 4) {
                if (source_.readFailed()) return;
                source_.consume(source_.available());
                report_.error("cut-off", "",
                              seen_.empty() ? "is not a zip archive (no zip records found)"
                                            : "ends before its central directory: the package is cut off",
                              CheckOffsetBase::Package, source_.offset());
                return;
            }
            const std::uint32_t signature = readLE32(source_.data());
            if (signature == kLocalHeaderSignature) {
                readEntry();
            } else if (signature == kCentralHeaderSignature || signature == kZip64EndSignature ||
                       signature == kEndSignature) {
                readDirectory();
                return;
            } else {
                skipToNextRecord();
            }
        }
    }

    // Bytes where a record should start: they are reported (unless the entry before lost its end) and
    // passed over up to the next record signature.
    void skipToNextRecord() {
        const std::uint64_t start = source_.offset();
        source_.consume(1);
        for (;;) {
            const std::size_t readable = source_.fill(source_.capacity());
            if (readable < 4) {
                source_.consume(readable);
                break;
            }
            const unsigned char* bytes = source_.data();
            std::size_t position = 0;
            while (position + 4 <= readable && !isRecordStart(bytes + position)) ++position;
            source_.consume(position);
            if (position + 4 <= readable) break;
        }
        if (!afterLostEntry_) {
            report_.error("unexpected", "",
                          std::to_string(source_.offset() - start) + " bytes here belong to no zip record",
                          CheckOffsetBase::Package, start);
        }
        afterLostEntry_ = false;
    }

    void readEntry() {
        const std::uint64_t offset = source_.offset();
        if (source_.fill(kLocalHeaderBytes) < kLocalHeaderBytes)
            return headerCutOff("a local header", offset);
        LocalHeader header = parseLocalHeader(source_.data(), offset);
        if (source_.fill(header.size()) < header.size()) return headerCutOff("a local header", offset);
        const bool sizesFound = completeLocalHeader(header, source_.data() + kLocalHeaderBytes);
        source_.consume(header.size());
        ++report_.entryCount;
        const bool tracked = track(header.name, offset);
        if (tracked) checkName(header.name, offset);
        if (!sizesFound) {
            report_.error("zip64", header.name, "sizes point to a zip64 extra field that is not there",
                          CheckOffsetBase::Package, offset);
            afterLostEntry_ = true;
            return;
        }
        const bool isTask = header.name == kTaskEntryName;
        taskFound_ = taskFound_ || isTask;
        EntryData data = verifier_.verify(header, isTask);
        report_.contentBytes += data.uncompressedBytes;
        if (tracked) {
            seen_.push_back({offset, source_.offset(), header.name, header.method, data.recordedCrc,
                             data.recordedCompressedSize, data.recordedUncompressedSize});
        }
        if (data.heldWhole) checkContents(header.name, data.held, isTask);
        afterLostEntry_ = data.lost;
    }

    // Entries are remembered for the central directory within a memory budget; past it (a package of
    // millions of entries, or of very long names) their data is still checked, but not their names
    // or their directory records.
    bool track(const std::string& name, std::uint64_t offset) {
        const std::uint64_t cost = 2 * name.size() + kTrackingBytesPerEntry;
        if (!overBudget_ && cost <= trackingBudget_) {
            trackingBudget_ -= cost;
            return true;
        }
        if (!overBudget_) {
            report_.warning("too-many-entries", name,
                            "too many entries or names too long to remember: from here on, names and central "
                            "directory records are not checked",
                            CheckOffsetBase::Package, offset);
        }
        overBudget_ = true;
        return false;
    }

    void checkName(const std::string& name, std::uint64_t offset) {
        if (name.empty())
            report_.error("name", "", "an entry has an empty name", CheckOffsetBase::Package, offset);
        switch (nameRisk(name)) {
            case NameRisk::Absolute:
                report_.warning("name", name, "is an absolute name", CheckOffsetBase::Package, offset);
                break;
            case NameRisk::ClimbsOut:
                report_.warning("name", name, "climbs out of the package's folder with \"..\"",
                                CheckOffsetBase::Package, offset);
                break;
            case NameRisk::None:
                break;
        }
        if (!names_.insert(name).second) {
            report_.error("duplicate", name, "appears more than once in the package", CheckOffsetBase::Package,
                          offset);
        }
    }

    void checkContents(const std::string& name, const std::string& bytes, bool isTask) {
        const bool scene = bytes.compare(0, 4, "zcrm") == 0;
        if (isTask && scene) {
            report_.error("task-magic", name, "holds a scene file, not a task file", CheckOffsetBase::Entry, 0);
        }
        std::optional<ContentProblem> problem;
        if (scene) {
            SceneSummary summary;
            summary.entry = name;
            problem = checkScene(bytes.data(), bytes.size(), summary);
            report_.scenes.push_back(std::move(summary));
        } else if (isTask || bytes.compare(0, 4, "zcrt") == 0) {
            TaskSummary summary;
            summary.entry = name;
            problem = checkTask(bytes.data(), bytes.size(), summary);
            if (!problem || problem->code != "task-magic") report_.tasks.push_back(std::move(summary));
        }
        if (problem) {
            report_.add({problem->severity, problem->code, name, problem->message, CheckOffsetBase::Entry,
                         problem->offset});
        }
    }

    void readDirectory() {
        const std::uint64_t directoryStart = source_.offset();
        std::uint64_t records = 0;
        while (source_.fill(4) >= 4 && readLE32(source_.data()) == kCentralHeaderSignature) {
            const std::uint64_t offset = source_.offset();
            if (source_.fill(kCentralHeaderBytes) < kCentralHeaderBytes)
                return headerCutOff("the central directory", offset);
            CentralHeader header = parseCentralHeader(source_.data(), offset);
            if (source_.fill(header.size()) < header.size())
                return headerCutOff("the central directory", offset);
            const bool complete = completeCentralHeader(header, source_.data() + kCentralHeaderBytes);
            source_.consume(header.size());
            ++records;
            if (!complete) {
                report_.error("zip64", header.name,
                              "central directory record points to a zip64 extra field that is not there",
                              CheckOffsetBase::Package, offset);
                continue;
            }
            if (!overBudget_) matchDirectoryRecord(header);
        }
        const std::uint64_t directorySize = source_.offset() - directoryStart;
        readEnd(directoryStart, directorySize, records);
        if (overBudget_) return;
        for (const SeenEntry& entry : seen_) {
            if (!entry.listed) {
                report_.error("unlisted", entry.name, "is not listed in the central directory",
                              CheckOffsetBase::Package, entry.offset);
            }
        }
    }

    // A central directory record must point at the local header of an entry no other record points
    // at, and agree with it.
    void matchDirectoryRecord(const CentralHeader& header) {
        const std::uint64_t target = header.localHeaderOffset;
        auto found = std::lower_bound(
            seen_.begin(), seen_.end(), target,
            [](const SeenEntry& entry, std::uint64_t offset) { return entry.offset < offset; });
        if (found == seen_.end() || found->offset != target) {
            if (found != seen_.begin() && target < std::prev(found)->end) {
                report_.error("overlap", header.name,
                              "central directory puts it inside the data of " +
                                  quotedName(std::prev(found)->name) + " (package offset " +
                                  std::to_string(target) + ")",
                              CheckOffsetBase::Package, header.offset);
            } else {
                report_.error("directory-offset", header.name,
                              "central directory points at package offset " + std::to_string(target) +
                                  ", where no entry starts",
                              CheckOffsetBase::Package, header.offset);
            }
            return;
        }
        SeenEntry& entry = *found;
        if (entry.listed) {
            report_.error("overlap", header.name,
                          "central directory gives it the same data as " + quotedName(entry.name) +
                              " (package offset " + std::to_string(target) + ")",
                          CheckOffsetBase::Package, header.offset);
            return;
        }
        entry.listed = true;
        const auto disagree = [&](const std::string& what, const std::string& directory,
                                  const std::string& local) {
            report_.error("directory-mismatch", entry.name,
                          "central directory says " + what + " " + directory + ", the local header " + local,
                          CheckOffsetBase::Package, header.offset);
        };
        if (header.name != entry.name) disagree("the name is", quotedName(header.name), quotedName(entry.name));
        if (header.method != entry.method) {
            disagree("the method is", std::to_string(header.method), std::to_string(entry.method));
        }
        if (header.crc != entry.crc)
            disagree("the CRC-32 is", std::to_string(header.crc), std::to_string(entry.crc));
        if (header.compressedSize != entry.compressedSize) {
            disagree("the compressed size is", std::to_string(header.compressedSize),
                     std::to_string(entry.compressedSize));
        }
        if (header.uncompressedSize != entry.uncompressedSize) {
            disagree("the size is", std::to_string(header.uncompressedSize),
                     std::to_string(entry.uncompressedSize));
        }
    }

    void readEnd(std::uint64_t directoryStart, std::uint64_t directorySize, std::uint64_t records) {
        std::uint64_t zip64EndOffset = 0;
        bool zip64End = false;
        EndRecord zip64Values;
        if (source_.fill(4) >= 4 && readLE32(source_.data()) == kZip64EndSignature) {
            zip64EndOffset = source_.offset();
            if (source_.fill(kZip64EndBytes) < kZip64EndBytes)
                return headerCutOff("the zip64 end record", zip64EndOffset);
            applyZip64EndRecord(zip64Values, source_.data());
            const std::uint64_t recordSize = readLE64(source_.data() + 4) + 12;
            zip64End = true;
            if (recordSize < kZip64EndBytes || source_.skip(recordSize) < recordSize) {
                return headerCutOff("the zip64 end record", zip64EndOffset);
            }
            if (source_.fill(4) < 4 || readLE32(source_.data()) != kZip64LocatorSignature) {
                report_.error("zip64", "", "the zip64 end record is not followed by its locator",
                              CheckOffsetBase::Package, source_.offset());
            } else if (source_.fill(kZip64LocatorBytes) < kZip64LocatorBytes) {
                return headerCutOff("the zip64 end locator", source_.offset());
            } else {
                if (readLE64(source_.data() + 8) != zip64EndOffset) {
                    report_.error("zip64", "", "the zip64 end locator points at the wrong place",
                                  CheckOffsetBase::Package, source_.offset());
                }
                source_.consume(kZip64LocatorBytes);
            }
        }
        const std::uint64_t endOffset = source_.offset();
        if (source_.fill(4) < 4 || readLE32(source_.data()) != kEndSignature) {
            if (source_.available() < 4) return headerCutOff("the end record", endOffset);
            report_.error("end-record", "", "no end record after the central directory", CheckOffsetBase::Package,
                          endOffset);
            return;
        }
        if (source_.fill(kEndBytes) < kEndBytes) return headerCutOff("the end record", endOffset);
        EndRecord end = parseEndRecord(source_.data());
        source_.consume(kEndBytes);
        if (endRecordNeedsZip64(end)) {
            if (!zip64End) {
                report_.error("zip64", "", "the end record points to a zip64 end record that is not there",
                              CheckOffsetBase::Package, endOffset);
            }
            end = EndRecord{zip64Values.diskNumber, zip64Values.directoryDisk, zip64Values.entriesOnDisk,
                            zip64Values.entries,    zip64Values.directorySize, zip64Values.directoryOffset,
                            end.commentLength};
        }
        compareEnd(end, endOffset, directoryStart, directorySize, records);
        if (source_.skip(end.commentLength) < end.commentLength) {
            report_.error("cut-off", "", "the end record's comment is cut off: the package ends early",
                          CheckOffsetBase::Package, source_.offset());
            return;
        }
        const std::uint64_t trailingStart = source_.offset();
        const std::uint64_t trailing = source_.skip(std::numeric_limits<std::uint64_t>::max());
        if (trailing > 0) {
            report_.warning("trailing-bytes", "", std::to_string(trailing) + " bytes follow the end record",
                            CheckOffsetBase::Package, trailingStart);
        }
    }

    void compareEnd(const EndRecord& end, std::uint64_t endOffset, std::uint64_t directoryStart,
                    std::uint64_t directorySize, std::uint64_t records) {
        const auto wrong = [&](const std::string& what, std::uint64_t recorded, std::uint64_t actual) {
            report_.error("end-record", "",
                          "the end record says " + what + " " + std::to_string(recorded) + ", but it is " +
                              std::to_string(actual),
                          CheckOffsetBase::Package, endOffset);
        };
        if (end.diskNumber != 0 || end.directoryDisk != 0) {
            report_.error("end-record", "", "the end record says the archive spans several disks",
                          CheckOffsetBase::Package, endOffset);
        }
        if (end.entries != records) wrong("the central directory has entries:", end.entries, records);
        if (end.entriesOnDisk != records) wrong("this disk has entries:", end.entriesOnDisk, records);
        if (end.directorySize != directorySize)
            wrong("the central directory's size is", end.directorySize, directorySize);
        if (end.directoryOffset != directoryStart) {
            wrong("the central directory starts at", end.directoryOffset, directoryStart);
        }
    }

    void headerCutOff(const std::string& what, std::uint64_t offset) {
        source_.consume(source_.available());
        report_.error("cut-off", "", "the package ends inside " + what, CheckOffsetBase::Package, offset);
    }

    ByteSource source_;
    CheckReport& report_;
    EntryVerifier verifier_;
    std::vector<SeenEntry> seen_;  // in the order of their offsets
    std::unordered_set<std::string> names_;
    std::uint64_t trackingBudget_;
    bool overBudget_ = false;
    bool taskFound_ = false;
    bool afterLostEntry_ = false;
};

}  // namespace

bool checkPackage(std::istream& input, CheckReport& report, const CheckLimits& limits, int* readError) {
    return PackageWalk(input, report, limits).run(readError);
}

bool checkPackageFile(const std::filesystem::path& path, CheckReport& report, const CheckLimits& limits,
                      int* readError) {
    errno = 0;
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        if (readError != nullptr) *readError = errno;
        return false;
    }
    return checkPackage(file, report, limits, readError);
}

bool checkPackageMemory(const void* data, std::size_t size, CheckReport& report, const CheckLimits& limits) {
    MemoryInputStream input(static_cast<const char*>(data), static_cast<std::int64_t>(size));
    return checkPackage(input, report, limits);
}

}  // namespace vrk
