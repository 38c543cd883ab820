// Reads arbitrary bytes as a render package: the central directory lookup of "CRTask", its local
// header, the inflation of the entry (at most 4 MiB) and the task file inside. readCameras never
// throws; it gives either a failure that says why or a JSON array of cameras.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "package/TaskPackageReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream package(std::string(reinterpret_cast<const char*>(data), size),
                               std::ios::in | std::ios::binary);
    const vantorel::Result<vantorel::TaskCameras> cameras = vantorel::readCameras(package);
    if (!cameras.succeeded() && cameras.status().message.empty()) std::abort();
    if (cameras.succeeded() &&
        (cameras->json.size() < 2 || cameras->json.front() != '[' || cameras->json.back() != ']'))
        std::abort();
    return 0;
}
