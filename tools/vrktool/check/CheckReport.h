// CheckReport: what `vrktool check` found in a render package, and its two printed forms.
#ifndef VRKTOOL_CHECK_CHECKREPORT_H
#define VRKTOOL_CHECK_CHECKREPORT_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vrktool {

enum class Severity { Warning, Error };

/// Where a problem's offset counts from.
enum class OffsetBase { None, Package, Entry };

/// One thing wrong with the package. `code` is a short stable word for tools ("crc", "cut-off", ...);
/// `entry` is the entry's name as stored (empty for the archive as a whole).
struct Problem {
    Severity severity = Severity::Error;
    std::string code;
    std::string entry;
    std::string message;
    OffsetBase base = OffsetBase::None;
    std::uint64_t offset = 0;
};

/// What a scene entry holds (as far as it could be read).
struct SceneSummary {
    std::string entry;
    std::uint32_t version = 0;
    std::uint64_t meshes = 0;
    std::uint64_t materials = 0;
    std::uint64_t lights = 0;
};

/// What a task entry holds: its version and each camera's resolution (width, height).
struct TaskSummary {
    std::string entry;
    std::uint32_t version = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resolutions;
};

/// Collects problems and summaries while a package is checked. At most `kMaxProblems` problems are
/// kept (a badly damaged archive could otherwise yield one per byte); the rest are only counted.
class CheckReport {
  public:
    static constexpr std::size_t kMaxProblems = 1000;

    void add(Problem problem);
    void error(const std::string& code, const std::string& entry, const std::string& message,
               OffsetBase base = OffsetBase::None, std::uint64_t offset = 0);
    void warning(const std::string& code, const std::string& entry, const std::string& message,
                 OffsetBase base = OffsetBase::None, std::uint64_t offset = 0);

    bool hasErrors() const { return errors_ > 0; }
    std::uint64_t errorCount() const { return errors_; }
    std::uint64_t warningCount() const { return warnings_; }
    const std::vector<Problem>& problems() const { return problems_; }

    std::vector<SceneSummary> scenes;
    std::vector<TaskSummary> tasks;
    std::uint64_t entryCount = 0;
    std::uint64_t packageBytes = 0;  // bytes read from the package
    std::uint64_t contentBytes = 0;  // uncompressed bytes of all entries

    /// One line per problem, "entry: what is wrong (offset)" (warnings start with "warning: "; the
    /// archive's own problems carry `packageName`), then the summary lines.
    void writeText(std::ostream& out, const std::string& packageName) const;
    /// One JSON document: package, ok, counts, problems (severity, code, message, entry, offset,
    /// offsetIn), scenes and tasks.
    void writeJson(std::ostream& out, const std::string& packageName) const;

  private:
    std::vector<Problem> problems_;
    std::uint64_t errors_ = 0;
    std::uint64_t warnings_ = 0;
};

}  // namespace vrktool

#endif  // VRKTOOL_CHECK_CHECKREPORT_H
