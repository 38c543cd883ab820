#include "platform/HeldFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace vantorel::platform {

// A path descriptor refers to the file without opening it: no read or write access is asked for and
// nothing is done to a device or pipe, yet the file lives on until the descriptor is closed.
HeldFile::HeldFile(const std::string& path) : handle(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)) {}

void HeldFile::letGo() {
    if (handle >= 0) ::close(static_cast<int>(handle));
    handle = -1;
}

}  // namespace vantorel::platform
