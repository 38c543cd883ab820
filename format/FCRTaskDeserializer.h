#ifndef VRK_FORMAT_FCRTASKDESERIALIZER_H
#define VRK_FORMAT_FCRTASKDESERIALIZER_H

#include <istream>
#include <string>

#include "vrk/format/FCRTask.h"

namespace vrk {

/// Reads a task file into itself: after `deserialize` the object is the task, queried through the
/// accessors of `FCRTask`.
///
/// Task file layout (little-endian, no padding): magic "zcrt" (4 bytes), version (32-bit), camera
/// count (32-bit), then the cameras back to back (48 bytes each, 49 from version 2 on; see `FCamera`).
///
/// Failure: `deserialize` returns false only when the path cannot be opened or the magic is not
/// "zcrt" (a stream that ends inside the 8-byte header counts as a wrong magic). Damaged or short
/// camera data still gives true with the cameras that could be read; the stream's flags tell what
/// happened. Counts never reserve more than the stream can deliver.
class FCRTaskDeserializer : public FCRTask {
  public:
    FCRTaskDeserializer() = default;
    FCRTaskDeserializer(const FCRTaskDeserializer& other) = default;
    FCRTaskDeserializer& operator=(const FCRTaskDeserializer& other) = default;
    virtual ~FCRTaskDeserializer();

    /// Reads a task from the start of `stream` (whatever its position), replacing the header and
    /// appending the cameras to those already held.
    bool deserialize(std::istream& stream);
    /// Opens the file at `path` (a file path, not file contents) and reads it as above; false, with
    /// nothing changed, when it cannot be opened.
    bool deserialize(const std::string& path);
};

}  // namespace vrk

#endif  // VRK_FORMAT_FCRTASKDESERIALIZER_H
