#include "platform/SharedMemoryCounter.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vantorel::platform {

namespace {

constexpr size_t blockSize = sizeof(std::uint64_t);

std::string posixName(const std::string& name) { return "/" + name; }

// The failure of the step `what`, with errno's reason.
Status systemFailure(const std::string& what) {
    return Status::failure(Status::SystemFailed, what + ": " + std::generic_category().message(errno));
}

}  // namespace

Result<std::unique_ptr<SharedMemoryCounter>> SharedMemoryCounter::open(const std::string& name) {
    int descriptor = ::shm_open(posixName(name).c_str(), O_RDWR | O_CREAT, S_IRUSR | S_IWUSR);
    if (descriptor < 0) return systemFailure("shm_open " + name);
    // Growing to 8 bytes zero-fills a new block; for an existing one of that size it changes nothing,
    // so a creator and an opener racing here both end with the same zero-started block.
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 ||
        (static_cast<size_t>(status.st_size) < blockSize && ::ftruncate(descriptor, blockSize) != 0)) {
        int savedError = errno;
        ::close(descriptor);
        errno = savedError;
        return systemFailure("size shared memory " + name);
    }
    void* address = ::mmap(nullptr, blockSize, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    int savedError = errno;
    ::close(descriptor);
    if (address == MAP_FAILED) {
        errno = savedError;
        return systemFailure("mmap " + name);
    }
    return std::unique_ptr<SharedMemoryCounter>(
        new SharedMemoryCounter(static_cast<std::uint64_t*>(address), nullptr));
}

SharedMemoryCounter::~SharedMemoryCounter() { ::munmap(value, blockSize); }

std::uint64_t SharedMemoryCounter::fetchAndIncrement() {
    return __atomic_fetch_add(value, 1, __ATOMIC_SEQ_CST);
}

void SharedMemoryCounter::remove(const std::string& name) { ::shm_unlink(posixName(name).c_str()); }

}  // namespace vantorel::platform
