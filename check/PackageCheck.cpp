#include "vrk/check/PackageCheck.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <future>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "vrk/check/ByteSource.h"
#include "vrk/check/EntryDecoder.h"
#include "vrk/check/EntryName.h"
#include "vrk/check/EntryNameCheck.h"
#include "vrk/check/EntryNameSet.h"
#include "vrk/check/EntryVerifier.h"
#include "vrk/check/ReadWindow.h"
#include "vrk/check/SceneCheck.h"
#include "vrk/check/ZipDirectory.h"
#include "vrk/check/ZipStructure.h"
#include "vrk/format/FCRSceneDeserializer.h"
#include "vrk/format/FCRTaskDeserializer.h"
#include "vrk/util/MemoryStream.h"

namespace vrk {
namespace {

constexpr std::string_view kTaskEntryName = "CRTask";
// Room for the longest record: a central directory header with a name, extra field and comment of
// 64 KiB each.
constexpr std::size_t kSmallestBuffer = 256 * 1024;
// The most bytes read looking for the first zip record, and after the end record: past them, a stream
// is taken for one that may never end (a device, noise) and not read further.
constexpr std::uint64_t kMostBytesBeforeFirstRecord = std::uint64_t(64) << 20;
// An entry as its local header (and data descriptor) gave it, for the central directory to match: 16
// bytes, for packages of millions of entries. Its end (just past its data and data descriptor) is kept
// as its distance from its offset; one of 2 GiB or more is kept aside.
struct SeenEntry {
    std::uint64_t offset;
    EntryNameSet::Position name;
    std::uint32_t span;  // kListed, or-ed with the distance to its end or kLongSpan
};
constexpr std::uint32_t kListed = 0x80000000u;
constexpr std::uint32_t kLongSpan = 0x7FFFFFFFu;

// What the local header (or data descriptor) recorded, to compare the directory with: kept only
// when the directory was not read before the entries (then the comparison was made there).
struct SeenValues {
    std::uint32_t crc;
    std::uint16_t method;
    std::uint64_t compressedSize;
    std::uint64_t uncompressedSize;
};

// What remembering an entry costs besides its name.
constexpr std::uint64_t kTrackingBytesPerEntry = sizeof(SeenEntry) + sizeof(SeenValues);

// A central directory record, as far as reading the entry by it needs; its name is in the
// directory's name buffer.
struct DirectoryRecord {
    std::uint64_t localHeaderOffset;
    std::uint64_t compressedSize;
    std::uint64_t uncompressedSize;
    std::uint32_t crc;
    std::uint32_t nameStart;
    std::uint16_t nameLength;
    std::uint16_t versionNeeded;
    std::uint16_t flags;
    std::uint16_t method;
};

// The central directory read before the entries when the stream can seek, as unzip reads an archive:
// each entry's data is then read by what the directory records, and the local header is compared
// with it. Records that come in the order of their entries (as writers write them) are read again
// from the stream as the walk comes to them (`DirectoryRecords`), and take no memory per entry;
// others are sorted in one array of fixed-size records, their names in one buffer.
struct DirectoryFirst {
    std::vector<DirectoryRecord> records;  // in the order of their local headers' stream offsets
    std::string names;
    std::uint64_t prefixBytes = 0;
    std::uint64_t recordsEnd = 0;  // where the zip64 end records (or the end record) begin, in the stream
    bool read = false;
    // The records are in order and read as the walk goes: where they are, how many, their names' bytes.
    bool inOrder = false;
    ZipDirectoryPlace place;
    std::uint64_t nameBytes = 0;
    std::string_view nameOf(const DirectoryRecord& record) const {
        return std::string_view(names.data() + record.nameStart, record.nameLength);
    }
    std::uint64_t recordCount() const { return inOrder ? place.entries : records.size(); }
};

// Reads every record of the directory at `place` into `first` within `budget` bytes of memory, sorted
// by their entries' offsets; false when they do not fit.
bool readSortedRecords(std::istream& input, const ZipDirectoryPlace& place, std::uint64_t budget,
                       DirectoryFirst& first) {
    std::string reason;
    // Every record takes at least its fixed part in the directory: a damaged count reserves no
    // more than the directory could hold.
    first.records.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
        {place.entries, place.size / kCentralHeaderBytes, budget / sizeof(DirectoryRecord)})));
    const bool complete = readZipDirectory(
        input, place,
        [&](const CentralHeader& header) {
            const std::uint64_t cost = header.name.size() + sizeof(DirectoryRecord);
            if (cost > budget || first.names.size() + header.name.size() > EntryNameSet::kMostBytes)
                return false;
            budget -= cost;
            first.records.push_back({header.localHeaderOffset + first.prefixBytes, header.compressedSize,
                                     header.uncompressedSize, header.crc,
                                     static_cast<std::uint32_t>(first.names.size()), header.nameLength,
                                     header.versionNeeded, header.flags, header.method});
            first.names += header.name;
            return true;
        },
        reason);
    if (!complete || first.records.size() != place.entries) {
        std::vector<DirectoryRecord>().swap(first.records);
        std::string().swap(first.names);
        return false;
    }
    std::stable_sort(first.records.begin(), first.records.end(),
                     [](const DirectoryRecord& a, const DirectoryRecord& b) {
                         return a.localHeaderOffset < b.localHeaderOffset;
                     });
    return true;
}

// Reads the directory of a seekable `input` (records out of order within `budget` bytes of memory),
// then rewinds it. Nothing is read (and nothing is reported) when the stream cannot seek or the
// directory cannot be found: the walk then reports what is wrong as it comes to it.
DirectoryFirst readDirectoryFirst(std::istream& input, std::uint64_t budget) {
    DirectoryFirst first;
    const std::streampos start = input.tellg();
    if (start != std::streampos(0)) return first;
    ZipDirectoryPlace place;
    std::string reason;
    if (findZipDirectory(input, place, reason)) {
        // An archive that starts at the stream's start has no prefix: a directory offset short of
        // where the directory is, is wrong (and reported so), and the entries' offsets are as given.
        unsigned char magic[4] = {};
        input.clear();
        input.seekg(0);
        input.read(reinterpret_cast<char*>(magic), sizeof magic);
        const bool atStart = place.prefixBytes > 0 && readLE32(magic) == kLocalHeaderSignature;
        first.prefixBytes = atStart ? 0 : place.prefixBytes;
        first.recordsEnd = place.offset + place.prefixBytes + place.size;
        first.place = place;
        // A first pass keeps nothing: whether every record is there, and in the order of the
        // entries' offsets, and how many bytes their names take.
        std::uint64_t count = 0;
        std::uint64_t last = 0;
        bool inOrder = true;
        const bool complete = scanZipDirectory(
            input, place,
            [&](std::uint64_t localHeaderOffset, std::size_t nameLength) {
                const std::uint64_t at = localHeaderOffset + first.prefixBytes;
                inOrder = inOrder && (count == 0 || at >= last);
                last = at;
                ++count;
                first.nameBytes += nameLength;
            },
            reason);
        if (complete && count == place.entries) {
            first.inOrder = inOrder;
            first.read = inOrder || readSortedRecords(input, place, budget, first);
        }
    }
    input.clear();
    input.seekg(0);
    if (!input) first = DirectoryFirst();
    input.clear();
    return first;
}

// The directory's records as the walk asks for them, by their index in the order of their entries'
// offsets: from the array read first, or, for records already in that order, read again from the
// stream a window at a time as the walk comes to them (the last few are kept, for a look ahead).
class DirectoryRecords {
  public:
    DirectoryRecords(const DirectoryFirst& first, ByteSource& source)
        : first_(first),
          source_(source),
          offset_(first.place.offset + first.place.prefixBytes),
          end_(offset_ + first.place.size) {}

    std::uint64_t size() const { return first_.read ? first_.recordCount() : 0; }

    /// The record at `index` (one of the last `kKept` asked for, or one after them), or null past
    /// the last.
    const DirectoryRecord* at(std::size_t index) {
        if (!first_.read) return nullptr;
        if (!first_.inOrder) return index < first_.records.size() ? &first_.records[index] : nullptr;
        while (parsed_ <= index && parsed_ < first_.place.entries && !failed_) failed_ = !parseNext();
        if (index >= parsed_ || index + kKept < parsed_) return nullptr;
        return &kept_[index % kKept].record;
    }

    std::string_view nameOf(const DirectoryRecord& record) const {
        return first_.inOrder ? std::string_view(kept_[record.nameStart].name) : first_.nameOf(record);
    }

  private:
    static constexpr std::size_t kKept = 16;
    struct Kept {
        DirectoryRecord record;
        std::string name;
    };

    bool parseNext() {
        const unsigned char* fixed = bytesAt(offset_, kCentralHeaderBytes);
        if (fixed == nullptr || readLE32(fixed) != kCentralHeaderSignature) return false;
        CentralHeader header = parseCentralHeader(fixed, offset_);
        const unsigned char* variable =
            bytesAt(offset_ + kCentralHeaderBytes, std::size_t(header.nameLength) + header.extraLength);
        if (variable == nullptr) return false;
        completeCentralHeaderValues(header, variable);
        const std::size_t slot = static_cast<std::size_t>(parsed_ % kKept);
        kept_[slot].record = {header.localHeaderOffset + first_.prefixBytes,
                              header.compressedSize,
                              header.uncompressedSize,
                              header.crc,
                              static_cast<std::uint32_t>(slot),
                              header.nameLength,
                              header.versionNeeded,
                              header.flags,
                              header.method};
        kept_[slot].name.assign(reinterpret_cast<const char*>(variable), header.nameLength);
        offset_ += header.size();
        ++parsed_;
        return true;
    }

    const unsigned char* bytesAt(std::uint64_t offset, std::size_t count) {
        return window_.bytesAt(offset, count, end_,
                               [this](std::uint64_t at, unsigned char* data, std::size_t size) {
                                   return source_.readAt(at, data, size);
                               });
    }

    const DirectoryFirst& first_;
    ByteSource& source_;
    std::uint64_t offset_;  // of the next record to parse, in the stream
    std::uint64_t end_;
    std::uint64_t parsed_ = 0;
    bool failed_ = false;
    std::array<Kept, kKept> kept_;
    ReadWindow window_;
};

// Whether the library's reader reads `bytes` as a whole scene (or task) file: its result and its
// stream's state, as `vrktool --strict dump` judges a file.
bool readsStrictly(const std::string& bytes, bool scene) {
    MemoryInputStream input(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    if (scene) {
        FCRSceneDeserializer reader;
        return reader.deserialize(input) && !input.fail();
    }
    FCRTaskDeserializer reader;
    return reader.deserialize(input) && !input.fail();
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isRecordStart(const unsigned char* bytes) {
    if (bytes[0] != 'P' || bytes[1] != 'K') return false;
    const std::uint32_t signature = readLE32(bytes);
    return signature == kLocalHeaderSignature || signature == kCentralHeaderSignature ||
           signature == kZip64EndSignature || signature == kEndSignature;
}

// A name inside a message: printable, whatever its bytes.
std::string quotedName(std::string_view view) {
    const std::string name(view);
    return "\"" + printableEntryName(name, isUtf8Name(name)) + "\"";
}

// What checking a scene or task entry's bytes found: its problems (in the order found) and summary.
struct ContentFindings {
    std::vector<CheckProblem> problems;
    std::optional<SceneSummary> scene;
    std::optional<TaskSummary> task;
};

// A problem of the entry `name` (stored with the UTF-8 flag `utf8`), its name's text made here: the
// findings may be added to the report after other entries' problems were.
CheckProblem entryProblem(const std::string& name, bool utf8, CheckSeverity severity, std::string code,
                          std::string message, std::uint64_t offset, bool content) {
    CheckProblem found;
    found.severity = severity;
    found.code = std::move(code);
    found.entry = name;
    found.entryUtf8 = utf8;
    if (!name.empty()) found.entryText = entryNameText(name, utf8);
    found.message = std::move(message);
    found.base = CheckOffsetBase::Entry;
    found.offset = offset;
    found.content = content;
    return found;
}

// Checks the bytes of the entry `name` as a scene or task file; touches nothing but its arguments, so
// it may run beside the walk.
ContentFindings examineContents(const std::string& name, bool utf8, const std::string& bytes, bool isTask) {
    ContentFindings findings;
    const bool scene = bytes.compare(0, 4, "zcrm") == 0;
    if (isTask && scene) {
        findings.problems.push_back(entryProblem(name, utf8, CheckSeverity::Error, "task-magic",
                                                 "holds a scene file, not a task file", 0, false));
    }
    std::optional<ContentProblem> problem;
    if (scene) {
        SceneSummary summary;
        summary.entry = name;
        problem = checkScene(bytes.data(), bytes.size(), summary);
        findings.scene = std::move(summary);
    } else if (isTask || bytes.compare(0, 4, "zcrt") == 0) {
        TaskSummary summary;
        summary.entry = name;
        problem = checkTask(bytes.data(), bytes.size(), summary);
        if (!problem || problem->code != "task-magic") findings.task = std::move(summary);
    }
    // The format verdict is the library's own reader's, read strictly (as `vrktool --strict dump`
    // reads): what only this check finds is about what the file holds.
    const bool task = !scene && (isTask || bytes.compare(0, 4, "zcrt") == 0);
    if (!scene && !task) return findings;
    const bool readable = readsStrictly(bytes, scene);
    if (problem && readable) {
        problem->content = true;
        // The library reads these by its own rules (a tag that names no kind stands alone).
        if (problem->code == "light-tag" || problem->code == "scene-version" ||
            problem->code == "trailing-bytes") {
            problem->severity = CheckSeverity::Warning;
        }
    } else if (!problem && !readable) {
        problem = ContentProblem{CheckSeverity::Error, "format", "the library's reader cannot read it whole",
                                 0, false};
    }
    if (problem) {
        findings.problems.push_back(entryProblem(name, utf8, problem->severity, problem->code,
                                                 problem->message, problem->offset, problem->content));
    }
    return findings;
}

class PackageWalk {
  public:
    PackageWalk(std::istream& input, CheckReport& report, const CheckLimits& limits, DirectoryFirst directory,
                const PackageReadAt& readAt)
        : directory_(std::move(directory)),
          source_(input, std::max(limits.bufferBytes, kSmallestBuffer)),
          records_(directory_, source_),
          report_(report),
          verifier_(source_, report, limits.holdLimit, readAt, checksumThreadsOf(limits)),
          nameCheck_(expectedEntries(directory_, limits),
                     expectedEntries(directory_, limits) == 0
                         ? 0
                         : static_cast<std::size_t>(
                               std::min<std::uint64_t>(directory_.nameBytes, limits.trackingBytes))),
          trackingBudget_(limits.trackingBytes) {
        seen_.reserve(expectedEntries(directory_, limits));
    }

    bool run(int* readError) {
        readEntriesAndDirectory();
        flushNames();
        finishContents();
        // Whatever follows a record the walk stopped at was reported with it; it is still read, so
        // a read error anywhere in the package is seen (unless the stream may never end).
        if (!stopped_) source_.skip(std::numeric_limits<std::uint64_t>::max());
        if (!taskFound_ && !stopped_)
            report_.error("task-missing", "", "has no entry named CRTask (the task file)");
        if (!stopped_) findMaps();
        report_.packageBytes = source_.offset() + source_.available();
        if (readError != nullptr) *readError = source_.readErrorNumber();
        return !source_.readFailed();
    }

  private:
    static unsigned checksumThreadsOf(const CheckLimits& limits) {
        if (limits.checksumThreads != 0) return limits.checksumThreads;
        return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    }

    // The entries the directory read first lists, to make room for; a damaged count reserves no more
    // than the directory could hold.
    static std::size_t expectedEntries(const DirectoryFirst& directory, const CheckLimits& limits) {
        return static_cast<std::size_t>(std::min<std::uint64_t>(
            {directory.read ? directory.recordCount() : 0, directory.place.size / kCentralHeaderBytes,
             limits.trackingBytes / kTrackingBytesPerEntry}));
    }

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
                if (stopped_) return;
            }
        }
    }

    // Bytes where a record should start: they are reported (unless the entry before lost its end) and
    // passed over up to the next record signature.
    void skipToNextRecord() {
        const std::uint64_t start = source_.offset();
        source_.consume(1);
        for (;;) {
            // A stream that never ends (a device, noise) has no record in front of its first bytes.
            if (start == 0 && source_.offset() >= kMostBytesBeforeFirstRecord) {
                report_.error("not-zip", "",
                              "is not a zip archive: no zip record in its first " +
                                  std::to_string(kMostBytesBeforeFirstRecord >> 20) +
                                  " MiB (not read further)",
                              CheckOffsetBase::Package, 0);
                stopped_ = true;
                return;
            }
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
        if (start == 0) {
            // A self-extractor's program, or other bytes in front: zip readers read past them.
            prefixBytes_ = source_.offset();
            report_.warning("prefix", "",
                            std::to_string(prefixBytes_) +
                                " bytes before the first entry (a self-extracting "
                                "program?) belong to no zip record",
                            CheckOffsetBase::Package, start);
        } else if (!afterLostEntry_) {
            // zip readers go by the central directory and never look here; an entry it lists that is
            // not found is an error of its own.
            report_.warning("unexpected", "",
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
        report_.noteEntryName(header.name, (header.flags & kFlagUtf8) != 0);
        const DirectoryRecord* record = directoryRecordAt(offset);
        const bool tracked = track(header.name, offset);
        // Until its name is checked, the entry's name is the number of names checked before.
        const auto name = static_cast<EntryNameSet::Position>(namesAdded_);
        if (tracked) checkName(header.name, (header.flags & kFlagUtf8) != 0, offset);
        if (!sizesFound && record == nullptr) {
            report_.error("zip64", header.name, "sizes point to a zip64 extra field that is not there",
                          CheckOffsetBase::Package, offset);
            afterLostEntry_ = true;
            return;
        }
        if (!sizesFound) {
            // The readers take the sizes from the directory.
            report_.warning("zip64", header.name,
                            "the local header's sizes point to a zip64 extra field that is not there",
                            CheckOffsetBase::Package, offset);
            header.sizesMissing = true;
        }
        if (!extraFieldsWellFormed(source_.data() - header.extraLength, header.extraLength)) {
            report_.error("extra-field", header.name, "the local header's extra field is malformed",
                          CheckOffsetBase::Package, offset);
        }
        if (record != nullptr) takeDirectoryValues(header, *record);
        const bool isTask = header.name == kTaskEntryName;
        taskFound_ = taskFound_ || isTask;
        EntryData data = verifier_.verify(header, isTask);
        report_.contentBytes += data.uncompressedBytes;
        if (tracked) {
            addSeen(offset, source_.offset(), name);
            if (!directory_.read) {
                values_.push_back({data.recordedCrc, header.method, data.recordedCompressedSize,
                                   data.recordedUncompressedSize});
            }
        }
        // Most entries hold nothing: a scene or task file is at least its magic long.
        if (data.heldWhole && (isTask || (data.held.size() >= 4 && (data.held.compare(0, 4, "zcrm") == 0 ||
                                                                    data.held.compare(0, 4, "zcrt") == 0)))) {
            checkContents(header.name, (header.flags & kFlagUtf8) != 0, std::move(data.held), isTask);
        } else {
            verifier_.recycle(std::move(data.held));
        }
        afterLostEntry_ = data.lost;
    }

    // Every map a scene's materials name must be an entry: the same file name (after the last '/' or
    // '\\'), compared without regard to ASCII case. A texture the exporter did not pack is the most
    // common reason a render comes out wrong.
    void findMaps() {
        const bool anyMaps = std::any_of(report_.scenes.begin(), report_.scenes.end(),
                                         [](const SceneSummary& scene) { return scene.maps > 0; });
        if (!anyMaps) return;
        std::unordered_set<std::string> files;
        if (!overBudget_)
            nameCheck_.names().forEach([&](std::string_view name) { files.insert(lowerFileName(name)); });
        for (SceneSummary& scene : report_.scenes) {
            report_.mapsNamed += scene.maps;
            if (overBudget_) continue;
            for (const MapReference& reference : scene.mapReferences) {
                if (files.count(lowerFileName(reference.path)) > 0) continue;
                ++scene.mapsMissing;
                ++report_.mapsMissing;
                CheckProblem missing;
                missing.severity = CheckSeverity::Warning;
                missing.code = "map-missing";
                missing.entry = scene.entry;
                missing.content = true;
                missing.message = "material " + quotedName(reference.material) + " names the " +
                                  reference.map + " " + quotedName(reference.path) +
                                  ", which is not in the package";
                report_.add(std::move(missing));
            }
        }
    }

    static std::string lowerFileName(std::string_view path) {
        const std::size_t slash = path.find_last_of("/\\");
        std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return name;
    }

    // The entries come in the order of the records (sorted by the offsets they point at), and their
    // offsets only grow: records that point before this entry are passed (no local header was found
    // where they point; the directory's own pass reports them).
    const DirectoryRecord* directoryRecordAt(std::uint64_t offset) {
        while (const DirectoryRecord* record = records_.at(nextRecord_)) {
            if (record->localHeaderOffset > offset) return nullptr;
            ++nextRecord_;
            if (record->localHeaderOffset == offset) return record;
        }
        return nullptr;
    }

    // Compares the local header with the directory's record of it and takes the directory's values
    // to read the data by, as unzip does. What unzip refuses is an error; what it reads past, a
    // warning (a reader that goes by the local headers would read something else).
    void takeDirectoryValues(LocalHeader& local, const DirectoryRecord& record) {
        const std::string_view recordName = records_.nameOf(record);
        const auto problem = [&](bool error, const std::string& what) {
            const std::string message = "the local header and the central directory disagree: " + what;
            if (error) {
                report_.error("directory-mismatch", local.name, message, CheckOffsetBase::Package,
                              local.offset);
            } else {
                report_.warning("local-mismatch", local.name, message, CheckOffsetBase::Package,
                                local.offset);
            }
        };
        // The readers decide by the directory's version.
        // unzip reads what needs version 4.6 at most, other readers up to 6.3; a newer version than
        // the entry's method calls for (6.3 for those unzip does not have) is refused by unzip.
        const unsigned needed = record.versionNeeded & 0xFFu;
        const unsigned methodNeeds = record.method == kMethodStored || record.method == kMethodDeflated ||
                                             record.method == kMethodDeflate64 ||
                                             record.method == kMethodBzip2
                                         ? kVersionUnzipReads
                                         : kNewestVersionNeeded;
        if (needed > methodNeeds) {
            report_.error("version", local.name,
                          "needs version " + std::to_string(needed / 10) + "." + std::to_string(needed % 10) +
                              " of the zip format to be read, newer than zip readers read its method with",
                          CheckOffsetBase::Package, local.offset);
        }
        // unzip goes on with the directory's name; the uploader finds its task by the local header's.
        if (local.name != recordName) {
            problem(local.name == kTaskEntryName || recordName == kTaskEntryName,
                    "the name is " + quotedName(local.name) + " in the local header, " +
                        quotedName(recordName) + " in the directory");
        }
        // The readers go by the directory's flag, and unzip refuses an entry it says is encrypted
        // when the local header does not.
        if ((local.flags & kFlagEncrypted) != (record.flags & kFlagEncrypted)) {
            problem((record.flags & kFlagEncrypted) != 0, "only one of them says the entry is encrypted");
        }
        if ((local.flags & kFlagUtf8) != (record.flags & kFlagUtf8)) {
            // Names of ASCII characters read the same either way.
            problem(!isAscii(local.name) || !isAscii(recordName), "only one of them says the name is UTF-8");
        }
        // The readers decode by the directory's method: one they cannot decode leaves the entry
        // unread by them. unzip, though, decodes by the local header's method where it has that one,
        // and fails on data of another; a local method it does not have, it reads past. Deflate64
        // reads most deflated data alike: between the two, a warning.
        const bool deflatePair = (local.method == kMethodDeflated && record.method == kMethodDeflate64) ||
                                 (local.method == kMethodDeflate64 && record.method == kMethodDeflated);
        const bool unzipDecodesLocal =
            !deflatePair && (local.method == kMethodStored || local.method == kMethodShrunk ||
                             local.method == kMethodImploded || local.method == kMethodDeflated ||
                             local.method == kMethodDeflate64 || local.method == kMethodBzip2);
        if (local.method != record.method) {
            problem(!canDecodeMethod(record.method) || unzipDecodesLocal,
                    "the method is " + std::to_string(local.method) + " in the local header, " +
                        std::to_string(record.method) + " in the directory");
        }
        local.method = record.method;
        const bool localSizes = (local.flags & kFlagDataDescriptor) == 0 && !local.sizesMissing;
        if (!localSizes) {
            // The sizes follow the data, and the local header's are no promise (writers put 0 or a
            // guess there): the data is read by the directory's, as unzip reads it.
            local.crc = record.crc;
            local.compressedSize = record.compressedSize;
            local.uncompressedSize = record.uncompressedSize;
            local.descriptorAfterKnownSizes = (local.flags & kFlagDataDescriptor) != 0;
            if (record.compressedSize >= kZip64Marker || record.uncompressedSize >= kZip64Marker)
                local.zip64 = true;
            // The data is then held to the directory's sizes as the readers use them: compressed data
            // that ends before them is read to its end (by the directory, the next entry follows it).
            local.hasDirectory = true;
            local.directoryCompressedSize = record.compressedSize;
            local.directoryUncompressedSize = record.uncompressedSize;
            return;
        }
        // Otherwise unzip goes by the local header, other readers by the directory: a CRC-32 that
        // differs fails one of them, zip64 sizes that differ unzip refuses, other sizes it reads past.
        // The sizes are held to the data itself once it is read (check/EntryVerifier.cpp); a zip64
        // compressed size of the local header's own that is not the directory's, unzip refuses.
        if (local.crc != record.crc) problem(true, "the CRC-32 differs");
        // unzip reads past a local zip64 compressed size that is not the directory's, unless it is
        // negative as the signed 64-bit number it takes it for.
        if (local.zip64 && local.zip64CompressedSize != record.compressedSize) {
            problem(local.zip64CompressedSize >= (std::uint64_t(1) << 63),
                    "the zip64 compressed size differs");
        }
        local.hasDirectory = true;
        local.directoryCompressedSize = record.compressedSize;
        local.directoryUncompressedSize = record.uncompressedSize;
    }

    // Entries are remembered for the central directory within a memory budget; past it (a package of
    // millions of entries, or of very long names) their data is still checked, but not their names
    // or their directory records.
    bool track(const std::string& name, std::uint64_t offset) {
        const std::uint64_t cost = EntryNameSet::cost(name.size()) + kTrackingBytesPerEntry;
        // The names' buffer holds a name once; counted here as often as it comes (its repeats are
        // found later, beside the walk).
        if (!overBudget_ && cost <= trackingBudget_ &&
            nameBytes_ + EntryNameSet::heldBytes(name.size()) <= EntryNameSet::kMostBytes) {
            trackingBudget_ -= cost;
            nameBytes_ += EntryNameSet::heldBytes(name.size());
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

    // An empty name is reported here; the rest of the name's checks are made beside the walk (see
    // `EntryNameCheck`), and what they find is put where it would have been had they been made here.
    void checkName(const std::string& name, bool utf8, std::uint64_t offset) {
        if (name.empty())
            report_.error("name", "", "an entry has an empty name", CheckOffsetBase::Package, offset);
        // Its place among the problems: the problems now, less the ones put in later that are in
        // them now (their number grows by as many more as are put in before it).
        const std::uint64_t place = report_.problems().size() - deferredInserted_;
        ++namesAdded_;
        EntryNameCheck::Checked checked;
        if (nameCheck_.add(name, utf8, offset, place, checked)) takeNames(std::move(checked));
    }

    // Waits for every name to be checked and takes what was found: before the names are looked at,
    // and before a scene is checked aside (what is found after waits for it).
    void flushNames() {
        EntryNameCheck::Checked checked;
        nameCheck_.flush(checked);
        takeNames(std::move(checked));
    }

    void takeNames(EntryNameCheck::Checked checked) {
        const std::uint64_t past = checked.firstName + checked.positions.size();
        for (; translatedNames_ < seen_.size() && seen_[translatedNames_].name < past; ++translatedNames_) {
            SeenEntry& entry = seen_[translatedNames_];
            entry.name = checked.positions[static_cast<std::size_t>(entry.name - checked.firstName)];
        }
        if (checked.findings.empty()) return;
        if (pending_.findings.valid()) {
            // Found after the scene being checked aside: they follow its findings.
            for (EntryNameCheck::Finding& finding : checked.findings)
                heldNames_.push_back(std::move(finding));
            return;
        }
        insertNameFindings(checked.findings);
    }

    void insertNameFindings(std::vector<EntryNameCheck::Finding>& findings) {
        for (EntryNameCheck::Finding& finding : findings) {
            // Wraps around as the place did.
            report_.insert(static_cast<std::size_t>(finding.tag + deferredInserted_),
                           std::move(finding.problem));
            ++deferredInserted_;
        }
        findings.clear();
    }

    // Checks a scene or task entry's bytes. A large one is checked on a thread of its own while the
    // walk reads on (the next entry's inflating overlaps it); its findings go into the report where
    // they would have gone had it been checked at once. One is checked at a time.
    void checkContents(const std::string& name, bool utf8, std::string&& bytes, bool isTask) {
        finishContents();
        constexpr std::size_t kCheckedAside = std::size_t(1) << 20;
        if (bytes.size() < kCheckedAside) {
            addFindings(examineContents(name, utf8, bytes, isTask), report_.problems().size());
            verifier_.recycle(std::move(bytes));
            return;
        }
        flushNames();
        pending_.bytes = std::move(bytes);
        pending_.position = report_.problems().size();
        const std::string* held = &pending_.bytes;
        pending_.findings = std::async(std::launch::async, [name, utf8, held, isTask] {
            return examineContents(name, utf8, *held, isTask);
        });
    }

    // Waits for the entry being checked aside, if there is one, and adds what it found.
    void finishContents() {
        if (!pending_.findings.valid()) return;
        deferredInserted_ += addFindings(pending_.findings.get(), pending_.position);
        verifier_.recycle(std::move(pending_.bytes));
        insertNameFindings(heldNames_);
    }

    // Returns the number of problems added.
    std::size_t addFindings(ContentFindings findings, std::size_t position) {
        const std::size_t count = findings.problems.size();
        for (CheckProblem& problem : findings.problems) report_.insert(position++, std::move(problem));
        if (findings.scene) report_.scenes.push_back(std::move(*findings.scene));
        if (findings.task) report_.tasks.push_back(std::move(*findings.task));
        return count;
    }

    void readDirectory() {
        flushNames();
        const std::uint64_t directoryStart = source_.offset();
        std::uint64_t records = 0;
        while (source_.fill(4) >= 4 && readLE32(source_.data()) == kCentralHeaderSignature) {
            const std::uint64_t offset = source_.offset();
            if (source_.fill(kCentralHeaderBytes) < kCentralHeaderBytes)
                return headerCutOff("the central directory", offset);
            CentralHeader header = parseCentralHeader(source_.data(), offset);
            if (source_.fill(header.size()) < header.size())
                return headerCutOff("the central directory", offset);
            const unsigned char* variable = source_.data() + kCentralHeaderBytes;
            const bool complete = completeCentralHeaderValues(header, variable);
            // The name's bytes stay readable until the source is filled again: the name is made only
            // where a message or a comparison needs it.
            const std::string_view name(reinterpret_cast<const char*>(variable), header.nameLength);
            if (!complete || !directory_.read) header.name.assign(name.data(), name.size());
            source_.consume(header.size());
            ++records;
            if (!complete) {
                // Zip readers take the 32-bit values then; what they say is held to the entry below.
                report_.warning("zip64", header.name,
                                "central directory record points to a zip64 extra field that is not there",
                                CheckOffsetBase::Package, offset);
            }
            if (!overBudget_) matchDirectoryRecord(header, name);
        }
        const std::uint64_t directorySize = source_.offset() - directoryStart;
        readEnd(directoryStart, directorySize, records);
        if (overBudget_) return;
        for (const SeenEntry& entry : seen_) {
            if ((entry.span & kListed) == 0) {
                report_.error("unlisted", std::string(nameCheck_.names().at(entry.name)),
                              "is not listed in the central directory", CheckOffsetBase::Package,
                              entry.offset);
            }
        }
    }

    void addSeen(std::uint64_t offset, std::uint64_t end, EntryNameSet::Position name) {
        const std::uint64_t distance = end - offset;
        if (distance >= kLongSpan) longEnds_.push_back({seen_.size(), end});
        seen_.push_back(
            {offset, name, static_cast<std::uint32_t>(std::min<std::uint64_t>(distance, kLongSpan))});
    }

    std::uint64_t endOf(std::vector<SeenEntry>::const_iterator entry) const {
        const std::uint32_t distance = entry->span & ~kListed;
        if (distance != kLongSpan) return entry->offset + distance;
        const std::size_t index = static_cast<std::size_t>(entry - seen_.begin());
        return std::lower_bound(longEnds_.begin(), longEnds_.end(), index,
                                [](const std::pair<std::size_t, std::uint64_t>& kept, std::size_t at) {
                                    return kept.first < at;
                                })
            ->second;
    }

    // A central directory record must point at the local header of an entry no other record points
    // at, and agree with it.
    void matchDirectoryRecord(const CentralHeader& header, std::string_view recordName) {
        // Offsets count from the archive's start: behind a prefix that was not accounted for (a
        // self-extractor made without adjusting them), they are short by its size.
        const std::uint64_t target = header.localHeaderOffset + directory_.prefixBytes;
        // The records mostly come in the order of the entries: the one after the last found first.
        auto found = seen_.begin() + static_cast<std::ptrdiff_t>(std::min(nextSeen_, seen_.size()));
        if (found == seen_.end() || found->offset != target) {
            found = std::lower_bound(
                seen_.begin(), seen_.end(), target,
                [](const SeenEntry& entry, std::uint64_t offset) { return entry.offset < offset; });
        }
        if (found == seen_.end() || found->offset != target) {
            if (found != seen_.begin() && target < endOf(std::prev(found))) {
                report_.error("overlap", std::string(recordName),
                              "central directory puts it inside the data of " +
                                  quotedName(nameCheck_.names().at(std::prev(found)->name)) +
                                  " (package offset " + std::to_string(target) + ")",
                              CheckOffsetBase::Package, header.offset);
            } else {
                report_.error("directory-offset", std::string(recordName),
                              "central directory points at package offset " + std::to_string(target) +
                                  ", where no entry starts",
                              CheckOffsetBase::Package, header.offset);
            }
            return;
        }
        nextSeen_ = static_cast<std::size_t>(found - seen_.begin()) + 1;
        SeenEntry& entry = *found;
        const std::string_view name = nameCheck_.names().at(entry.name);
        report_.noteEntryName(name, (header.flags & kFlagUtf8) != 0);
        if ((entry.span & kListed) != 0) {
            report_.error("overlap", std::string(recordName),
                          "central directory gives it the same data as " + quotedName(name) +
                              " (package offset " + std::to_string(target) + ")",
                          CheckOffsetBase::Package, header.offset);
            return;
        }
        entry.span |= kListed;
        // Read before the entries, the record was compared with the local header there.
        if (directory_.read) return;
        const SeenValues& values = values_[static_cast<std::size_t>(found - seen_.begin())];
        const auto disagree = [&](const std::string& what, const std::string& directory,
                                  const std::string& local) {
            report_.error("directory-mismatch", std::string(name),
                          "central directory says " + what + " " + directory + ", the local header " + local,
                          CheckOffsetBase::Package, header.offset);
        };
        if (header.name != name) disagree("the name is", quotedName(header.name), quotedName(name));
        if (header.method != values.method) {
            disagree("the method is", std::to_string(header.method), std::to_string(values.method));
        }
        if (header.crc != values.crc)
            disagree("the CRC-32 is", std::to_string(header.crc), std::to_string(values.crc));
        if (header.compressedSize != values.compressedSize) {
            disagree("the compressed size is", std::to_string(header.compressedSize),
                     std::to_string(values.compressedSize));
        }
        if (header.uncompressedSize != values.uncompressedSize) {
            disagree("the size is", std::to_string(header.uncompressedSize),
                     std::to_string(values.uncompressedSize));
        }
    }

    void readEnd(std::uint64_t directoryStart, std::uint64_t directorySize, std::uint64_t records) {
        if (directory_.read && source_.offset() > directory_.recordsEnd) {
            // The last record runs into the end records (which were read first): unzip reads past
            // that while a byte of the package follows the record, and fails at the package's end.
            const std::uint64_t at = source_.offset();
            const bool atEnd = source_.fillSome() == 0;
            source_.consume(source_.available());
            if (atEnd) {
                report_.error("end-record", "",
                              "the central directory runs over the end record to the package's end",
                              CheckOffsetBase::Package, at);
            } else {
                report_.warning("end-record", "", "the central directory runs into the end record",
                                CheckOffsetBase::Package, at);
            }
            return;
        }
        std::uint64_t zip64EndOffset = 0;
        bool zip64End = false;
        EndRecord zip64Values;
        if (source_.fill(4) >= 4 && readLE32(source_.data()) == kZip64EndSignature) {
            zip64EndOffset = source_.offset();
            if (source_.fill(kZip64EndBytes) < kZip64EndBytes)
                return headerCutOff("the zip64 end record", zip64EndOffset);
            applyZip64EndRecord(zip64Values, source_.data());
            std::uint64_t recordSize = readLE64(source_.data() + 4) + 12;
            zip64End = true;
            // unzip finds the record by its locator and reads past a size short of its fixed part
            // (not one beyond it): the locator right after the fixed part says where the record ends.
            if (recordSize < kZip64EndBytes && source_.fill(kZip64EndBytes + 4) >= kZip64EndBytes + 4 &&
                readLE32(source_.data() + kZip64EndBytes) == kZip64LocatorSignature) {
                report_.warning("zip64", "",
                                "the zip64 end record says it takes " + std::to_string(recordSize) +
                                    " bytes, but its locator follows after " + std::to_string(kZip64EndBytes),
                                CheckOffsetBase::Package, zip64EndOffset);
                recordSize = kZip64EndBytes;
            }
            if (recordSize < kZip64EndBytes || source_.skip(recordSize) < recordSize) {
                return headerCutOff("the zip64 end record", zip64EndOffset);
            }
            if (source_.fill(4) < 4 || readLE32(source_.data()) != kZip64LocatorSignature) {
                report_.error("zip64", "", "the zip64 end record is not followed by its locator",
                              CheckOffsetBase::Package, source_.offset());
            } else if (source_.fill(kZip64LocatorBytes) < kZip64LocatorBytes) {
                return headerCutOff("the zip64 end locator", source_.offset());
            } else {
                const std::uint32_t disk = readLE32(source_.data() + 4);
                const std::uint32_t disks = readLE32(source_.data() + 16);
                if (disk != 0 || disks > 1) {
                    report_.error("zip64", "", "the zip64 end locator names another disk",
                                  CheckOffsetBase::Package, source_.offset());
                }
                // The record is right before it: unzip reads it there when the locator points in front
                // of it, and fails when it points behind.
                const std::uint64_t pointed = readLE64(source_.data() + 8) + directory_.prefixBytes;
                if (pointed > zip64EndOffset) {
                    report_.error("zip64", "", "the zip64 end locator points past the zip64 end record",
                                  CheckOffsetBase::Package, source_.offset());
                } else if (pointed != zip64EndOffset) {
                    report_.warning("zip64", "",
                                    "the zip64 end locator points in front of the zip64 end record",
                                    CheckOffsetBase::Package, source_.offset());
                }
                source_.consume(kZip64LocatorBytes);
            }
        }
        const std::uint64_t endOffset = source_.offset();
        if (source_.fill(4) < 4 || readLE32(source_.data()) != kEndSignature) {
            if (source_.available() < 4 && directory_.read) {
                // The end record is there (it was read first): the directory's last record runs into
                // it, which unzip reads past.
                source_.consume(source_.available());
                report_.warning("end-record", "", "the central directory runs into the end record",
                                CheckOffsetBase::Package, endOffset);
                return;
            }
            if (source_.available() < 4) return headerCutOff("the end record", endOffset);
            report_.error("end-record", "", "no end record after the central directory",
                          CheckOffsetBase::Package, endOffset);
            return;
        }
        if (source_.fill(kEndBytes) < kEndBytes && directory_.read) {
            source_.consume(source_.available());
            report_.warning("end-record", "", "the central directory runs into the end record",
                            CheckOffsetBase::Package, endOffset);
            return;
        }
        if (source_.fill(kEndBytes) < kEndBytes) return headerCutOff("the end record", endOffset);
        const EndRecord end = parseEndRecord(source_.data());
        source_.consume(kEndBytes);
        if (endRecordNeedsZip64(end) && !zip64End) {
            report_.error("zip64", "", "the end record points to a zip64 end record that is not there",
                          CheckOffsetBase::Package, endOffset);
        }
        // Each record is held to what the archive is, field by field (a saturated field of the end
        // record defers to the zip64 end record): unzip refuses either one wrong.
        if (zip64End) {
            compareEnd(zip64Values, "the zip64 end record", zip64EndOffset, directoryStart, directorySize,
                       records, ~0u, true);
        }
        const unsigned saturated =
            (end.diskNumber == 0xFFFF ? 1u : 0u) | (end.directoryDisk == 0xFFFF ? 2u : 0u) |
            (end.entriesOnDisk == 0xFFFF ? 4u : 0u) | (end.entries == 0xFFFF ? 8u : 0u) |
            (end.directorySize == kZip64Marker ? 16u : 0u) | (end.directoryOffset == kZip64Marker ? 32u : 0u);
        compareEnd(end, "the end record", endOffset, directoryStart, directorySize, records,
                   zip64End ? ~saturated : ~0u, zip64End);
        if (source_.skip(end.commentLength) < end.commentLength) {
            // The archive is whole: zip readers show the comment cut short.
            report_.warning("comment", "", "the end record's comment is cut off: the package ends early",
                            CheckOffsetBase::Package, source_.offset());
            return;
        }
        const std::uint64_t trailingStart = source_.offset();
        const std::uint64_t trailing = source_.skip(kMostBytesBeforeFirstRecord);
        if (trailing >= kMostBytesBeforeFirstRecord && source_.fillSome() > 0) {
            report_.warning("trailing-bytes", "",
                            "more than " + std::to_string(kMostBytesBeforeFirstRecord >> 20) +
                                " MiB follow the end record (not read further)",
                            CheckOffsetBase::Package, trailingStart);
            stopped_ = true;
        } else if (trailing > 0) {
            report_.warning("trailing-bytes", "", std::to_string(trailing) + " bytes follow the end record",
                            CheckOffsetBase::Package, trailingStart);
        }
    }

    // Compares the fields of `end` chosen by the bits of `fields` (1 disk, 2 directory's disk, 4
    // entries on this disk, 8 entries, 16 directory size, 32 directory offset) with the archive.
    void compareEnd(const EndRecord& end, const std::string& record, std::uint64_t endOffset,
                    std::uint64_t directoryStart, std::uint64_t directorySize, std::uint64_t records,
                    unsigned fields, bool zip64) {
        const auto wrong = [&](const std::string& what, std::uint64_t recorded, std::uint64_t actual) {
            report_.error("end-record", "",
                          record + " says " + what + " " + std::to_string(recorded) + ", but it is " +
                              std::to_string(actual),
                          CheckOffsetBase::Package, endOffset);
        };
        // unzip reads a one-disk archive past disk numbers that say otherwise, but not beside zip64
        // end records.
        if (((fields & 1) && end.diskNumber != 0) || ((fields & 2) && end.directoryDisk != 0)) {
            const std::string message = record + " says the archive spans several disks";
            if (zip64) {
                report_.error("end-record", "", message, CheckOffsetBase::Package, endOffset);
            } else {
                report_.warning("end-record", "", message, CheckOffsetBase::Package, endOffset);
            }
        }
        if ((fields & 8) && end.entries != records)
            wrong("the central directory has entries:", end.entries, records);
        if ((fields & 4) && end.entriesOnDisk != records && zip64) {
            wrong("this disk has entries:", end.entriesOnDisk, records);
        } else if ((fields & 4) && end.entriesOnDisk != records) {
            report_.warning("end-record", "",
                            record + " says this disk has entries: " + std::to_string(end.entriesOnDisk) +
                                ", but it is " + std::to_string(records) + " (zip readers read past it)",
                            CheckOffsetBase::Package, endOffset);
        }
        if ((fields & 16) && end.directorySize != directorySize)
            wrong("the central directory's size is", end.directorySize, directorySize);
        // Behind a prefix whose size the offsets leave out, the directory is that much further on.
        if ((fields & 32) && end.directoryOffset + directory_.prefixBytes != directoryStart) {
            wrong("the central directory starts at", end.directoryOffset, directoryStart);
        }
    }

    void headerCutOff(const std::string& what, std::uint64_t offset) {
        source_.consume(source_.available());
        report_.error("cut-off", "", "the package ends inside " + what, CheckOffsetBase::Package, offset);
    }

    // The scene or task entry checked aside, and where its problems go among the report's.
    struct PendingContents {
        std::string bytes;
        std::size_t position = 0;
        std::future<ContentFindings> findings;  // last: waits for the thread before `bytes` go
    };

    DirectoryFirst directory_;
    ByteSource source_;
    DirectoryRecords records_;
    CheckReport& report_;
    EntryVerifier verifier_;
    std::vector<SeenEntry> seen_;                                  // in the order of their offsets
    std::vector<std::pair<std::size_t, std::uint64_t>> longEnds_;  // (index in seen_, end), for kLongSpan
    std::vector<SeenValues> values_;  // seen_'s, when the directory was not read first
    EntryNameCheck nameCheck_;
    std::uint64_t namesAdded_ = 0;
    std::size_t translatedNames_ = 0;  // seen_ before it has the names' positions
    std::uint64_t nameBytes_ = 0;      // of the names added, as held
    // Problems put in the report at a place before its end (found beside the walk).
    std::uint64_t deferredInserted_ = 0;
    std::vector<EntryNameCheck::Finding> heldNames_;  // found while a scene is checked aside
    std::size_t nextRecord_ = 0;  // in records_: where the next entry's is looked for first
    std::size_t nextSeen_ = 0;    // in seen_: where the next directory record's entry is looked for first
    std::uint64_t trackingBudget_;
    bool overBudget_ = false;
    bool taskFound_ = false;
    bool afterLostEntry_ = false;
    bool stopped_ = false;  // the rest of the stream is not read: it may never end
    std::uint64_t prefixBytes_ = 0;
    PendingContents pending_;  // last: its thread ends before the members it does not use go
};

}  // namespace

bool checkPackage(std::istream& input, CheckReport& report, const CheckLimits& limits, int* readError,
                  const PackageReadAt& readAt) {
    DirectoryFirst directory = readDirectoryFirst(input, limits.trackingBytes / 2);
    return PackageWalk(input, report, limits, std::move(directory), readAt).run(readError);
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
