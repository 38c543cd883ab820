#ifndef VANTOREL_PACKAGE_TASKPACKAGEREADER_H
#define VANTOREL_PACKAGE_TASKPACKAGEREADER_H
// Reads the cameras of a render package: the zip entry "CRTask" is the task file, and its camera list
// becomes the JSON text that the render task carries as "cameras".

#include <istream>
#include <string>

namespace vantorel {

// Opens the package (a zip file) at `packagePath` (opened as given, the same way the package copy
// opens it), inflates the root entry named exactly "CRTask" and returns buildCamerasJson() of it.
// The package is only read.
// Returns an empty string when the package cannot be opened, the zip layer rejects it (not a zip,
// damaged headers, unsupported method, checksum failure, data that disagrees with the recorded size),
// there is no "CRTask" entry, the entry is larger than a task file can be (4 MiB; it is never
// inflated then), or the entry is not a complete task file. `cameraVersion` is written only when
// the task file was read. Never throws for damaged input.
std::string readCameras(const std::string& packagePath, int& cameraVersion);

// True when the file at `packagePath` (opened as given) is a zip archive: it ends in the archive's
// end record. False when it cannot be read or is other data (an empty file, text named .zip).
bool isZipArchive(const std::string& packagePath);

// The same for a package already open as a seekable binary stream.
std::string readCameras(std::istream& package, int& cameraVersion);

// Reads a task file from `taskStream` (from its beginning) and returns its cameras as a compact JSON
// array, one object {"resolution_x":W,"resolution_y":H} per camera in file order ("[]" for none).
// Returns an empty string, leaving `cameraVersion` unchanged, when the stream is not a complete task
// file (wrong magic, or a camera list cut short or counted beyond its data); otherwise sets
// `cameraVersion` to the task header's version.
std::string buildCamerasJson(std::istream& taskStream, int& cameraVersion);

}  // namespace vantorel

#endif  // VANTOREL_PACKAGE_TASKPACKAGEREADER_H
