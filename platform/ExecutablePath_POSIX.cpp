/*
 * Resolves the running program through the /proc/self/exe link and cuts its folder from that path.
 */
#include "platform/ExecutablePath.h"

#include <climits>
#include <unistd.h>

namespace vantorel::platform {

std::string executablePath() {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink truncates silently, so a completely filled buffer is treated as failure.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<size_t>(length));
}

std::string executableFolder() {
    std::string path = executablePath();
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace vantorel::platform
