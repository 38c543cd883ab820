#ifndef VRK_FORMAT_FCRTASK_H
#define VRK_FORMAT_FCRTASK_H

#include <vector>

#include "vrk/format/FCamera.h"
#include "vrk/format/FTaskHeader.h"

namespace vrk {

/// A render task: its header and its cameras in file order. A plain value (copies are deep).
class FCRTask {
  public:
    FTaskHeader Header;
    std::vector<FCamera> Cameras;

    const FTaskHeader& GetHeader() const { return Header; }
    const std::vector<FCamera>& GetCameraList() const { return Cameras; }
    /// Camera `index`; it must lie between 0 and the camera count minus 1, nothing checks it.
    const FCamera& GetCamera(int index) const { return Cameras[index]; }
};

}  // namespace vrk

#endif  // VRK_FORMAT_FCRTASK_H
