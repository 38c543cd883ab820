// SceneCheck: strict reading of a scene file or task file held in memory.
#ifndef VRK_CHECK_SCENECHECK_H
#define VRK_CHECK_SCENECHECK_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "check/CheckReport.h"

namespace vrk {

/// The first thing wrong inside a scene or task file: what, and where (bytes from the file's start).
struct ContentProblem {
    CheckSeverity severity = CheckSeverity::Error;
    std::string code;
    std::string message;
    std::uint64_t offset = 0;
    /// About what the file holds (a material that does not exist, a zero resolution), not its format.
    bool content = false;
};

/// Reads `size` bytes at `data` as a scene file ("zcrm", versions 1 to 6) with the library's record
/// reader, section by section, and returns its first problem: a header cut off, an unknown version,
/// a section offset inside the header or past the end, a count larger than the bytes left could
/// hold, a record that runs past the end (or a node tree nested too deep), an unknown light tag, a
/// mesh whose material index names no material. `summary` receives the version and the counts of
/// what could be read (its `entry` is left alone). The bytes are not changed; nothing is allocated
/// beyond one record at a time and the node tree.
std::optional<ContentProblem> checkScene(const char* data, std::size_t size, SceneSummary& summary);

/// Reads `size` bytes at `data` as a task file ("zcrt") and returns its first problem: a header cut
/// off or another magic, a camera count larger than the bytes left could hold, a camera that runs
/// past the end, a camera with a zero width or height, bytes after the last camera (a warning).
/// `summary` receives the version and the resolutions read (its `entry` is left alone).
std::optional<ContentProblem> checkTask(const char* data, std::size_t size, TaskSummary& summary);

}  // namespace vrk

#endif  // VRK_CHECK_SCENECHECK_H
