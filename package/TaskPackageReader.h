#ifndef VANTOREL_PACKAGE_TASKPACKAGEREADER_H
#define VANTOREL_PACKAGE_TASKPACKAGEREADER_H
// Reads the cameras of a render package: the zip entry "CRTask" is the task file, and its camera list
// becomes the JSON text that the render task carries as "cameras".

#include <istream>
#include <string>

#include "platform/Result.h"

namespace vantorel {

// The cameras of a task file: the JSON text the render task carries as "cameras", and the task
// header's version.
struct TaskCameras {
    std::string json;  // a compact JSON array, one {"resolution_x":W,"resolution_y":H} per camera
    int version = 0;
};

// Opens the package (a zip file) at `packagePath` (opened as given, the same way the package copy
// opens it), inflates the root entry named exactly "CRTask" and returns buildCamerasJson() of it.
// The package is only read. A FileUnreadable status, saying why, when the package cannot be opened,
// the zip layer rejects it (not a zip, damaged headers, unsupported method, checksum failure, data
// that disagrees with the recorded size), there is no "CRTask" entry, the entry is larger than a
// task file can be (4 MiB; it is never inflated then), or the entry is not a complete task file.
// Never throws for damaged input.
Result<TaskCameras> readCameras(const std::string& packagePath);

// True when the file at `packagePath` (opened as given) is a zip archive: it ends in the archive's
// end record. False when it cannot be read or is other data (an empty file, text named .zip).
bool isZipArchive(const std::string& packagePath);

// The same for a package already open as a seekable binary stream.
Result<TaskCameras> readCameras(std::istream& package);

// Reads a task file from `taskStream` (from its beginning) and returns its cameras as a compact JSON
// array, one object {"resolution_x":W,"resolution_y":H} per camera in file order ("[]" for none),
// with the task header's version. A FileUnreadable status when the stream is not a complete task
// file (wrong magic, or a camera list cut short or counted beyond its data).
Result<TaskCameras> buildCamerasJson(std::istream& taskStream);

}  // namespace vantorel

#endif  // VANTOREL_PACKAGE_TASKPACKAGEREADER_H
