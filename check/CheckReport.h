// CheckReport: what a package check (check/PackageCheck.h) found in a render package.
#ifndef VRK_CHECK_CHECKREPORT_H
#define VRK_CHECK_CHECKREPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vrk {

/// An error makes the package unfit (damaged, unreadable by the readers users have, or not a render
/// package); a warning is something readable but unusual, or something the check could not verify.
enum class CheckSeverity { Warning, Error };

/// Where a problem's offset counts from.
enum class CheckOffsetBase { None, Package, Entry };

/// One thing wrong with the package.
/// - `code`: a short stable word for tools ("crc", "cut-off", "unverifiable", ...);
/// - `entry`: the entry's name as stored, raw bytes (empty for the archive as a whole);
/// - `entryText`: that name as text (UTF-8): decoded as UTF-8 when the entry's header says so
///   (`entryUtf8`), else as code page 437, as the zip format says (check/EntryName.h); empty when
///   `entry` is. Control characters are in it as they are: print it with `printableEntryName`;
/// - `message`: one sentence in UTF-8 for people; it may quote names as text, never raw;
/// - `content`: true for a finding about what a scene or task holds (a material that does not
///   exist, a zero resolution, a map not packed) rather than about its format or the archive;
/// - `base` and `offset`: where the problem is, in bytes from the package's or the entry's start.
struct CheckProblem {
    CheckSeverity severity = CheckSeverity::Error;
    std::string code;
    std::string entry;
    std::string message;
    CheckOffsetBase base = CheckOffsetBase::None;
    std::uint64_t offset = 0;
    std::string entryText;
    bool entryUtf8 = true;
    bool content = false;
};

/// A texture map a material names: the material's name, which map ("DiffuseMap" or "NormalMap") and
/// the path as written (all UTF-8).
struct MapReference {
    std::string material;
    std::string map;
    std::string path;
};

/// What a scene entry holds (as far as it could be read). `mapReferences` lists the maps its
/// materials name (not empty ones), at most `kMostMapReferences`; `maps` counts them all, and
/// `mapsMissing` those no entry of the package matches by file name.
struct SceneSummary {
    static constexpr std::size_t kMostMapReferences = 100000;
    std::string entry;
    std::uint32_t version = 0;
    std::uint64_t meshes = 0;
    std::uint64_t materials = 0;
    std::uint64_t lights = 0;
    std::vector<MapReference> mapReferences;
    std::uint64_t maps = 0;
    std::uint64_t mapsMissing = 0;
};

/// What a task entry holds: its version and each camera's resolution (width, height).
struct TaskSummary {
    std::string entry;
    std::uint32_t version = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resolutions;
};

/// Collects problems and summaries while a package is checked; the caller owns it and reads it after
/// `checkPackage` returned. A report is filled by one check; to check again, use a new one. At most
/// `kMaxProblems` problems are kept (a badly damaged archive could otherwise yield one per byte); the rest are only counted.
class CheckReport {
  public:
    static constexpr std::size_t kMaxProblems = 1000;

    /// Counts the problem and keeps it while fewer than `kMaxProblems` are kept.
    void add(CheckProblem problem);
    /// As `add`, for a problem found aside: it is kept at `position` among the problems kept (where
    /// `add` would have put it when `problems().size()` was `position`), unless `kMaxProblems` come
    /// before it.
    void insert(std::size_t position, CheckProblem problem);
    void error(const std::string& code, const std::string& entry, const std::string& message,
               CheckOffsetBase base = CheckOffsetBase::None, std::uint64_t offset = 0);
    void warning(const std::string& code, const std::string& entry, const std::string& message,
                 CheckOffsetBase base = CheckOffsetBase::None, std::uint64_t offset = 0);

    /// Says how the name `entry` of the problems added from now on is encoded (its header's UTF-8
    /// flag); a name never noted is taken as UTF-8 when it is valid UTF-8.
    void noteEntryName(std::string_view entry, bool utf8);

    bool hasErrors() const { return errors_ > 0; }
    std::uint64_t errorCount() const { return errors_; }
    std::uint64_t warningCount() const { return warnings_; }
    const std::vector<CheckProblem>& problems() const { return problems_; }

    std::vector<SceneSummary> scenes;
    std::vector<TaskSummary> tasks;
    std::uint64_t entryCount = 0;
    std::uint64_t packageBytes = 0;  // bytes read from the package
    std::uint64_t contentBytes = 0;  // uncompressed bytes of all entries
    /// Texture maps the scenes' materials name (`DiffuseMap`, `NormalMap`, not empty), and how many
    /// of them no entry of the package matches by file name.
    std::uint64_t mapsNamed = 0;
    std::uint64_t mapsMissing = 0;

  private:
    std::vector<CheckProblem> problems_;
    std::string notedName_;
    bool notedUtf8_ = true;
    std::uint64_t errors_ = 0;
    std::uint64_t warnings_ = 0;
};

}  // namespace vrk

#endif  // VRK_CHECK_CHECKREPORT_H
