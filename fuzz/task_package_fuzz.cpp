// Reads arbitrary bytes as a render package: the central directory lookup of "CRTask", its local
// header, the inflation of the entry (at most 4 MiB) and the task file inside. readCameras never
// throws; it gives either nothing (and leaves the version alone) or a JSON array of cameras.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "package/TaskPackageReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream package(std::string(reinterpret_cast<const char*>(data), size),
                               std::ios::in | std::ios::binary);
    const int untouched = 0x5eed;
    int cameraVersion = untouched;
    const std::string cameras = vantorel::readCameras(package, cameraVersion);
    if (cameras.empty() && cameraVersion != untouched) std::abort();
    if (!cameras.empty() && (cameras.front() != '[' || cameras.back() != ']')) std::abort();
    return 0;
}
