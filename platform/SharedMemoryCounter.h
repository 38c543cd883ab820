#ifndef VANTOREL_PLATFORM_SHAREDMEMORYCOUNTER_H
#define VANTOREL_PLATFORM_SHAREDMEMORYCOUNTER_H

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Result.h"

namespace vantorel::platform {

// A 64-bit counter in a named shared-memory block of 8 bytes, shared by every process that opens
// the same name. The block is created zero-filled, readable and writable by its owner only, when
// it does not exist yet, and opened otherwise. The mapping is released by the destructor; the name
// itself is left in place (whether the count survives the last user is not relied on).
//
// Linux: a POSIX shared-memory object "/<name>" (mode 0600); it stays until removed, so the count
// goes on across runs. Windows: a named file mapping in the session's namespace whose access list
// lets only the current user in; Windows removes it with its last handle, so the count starts again
// at 0 whenever no process holds it.
class SharedMemoryCounter {
  public:
    // name: a plain name without "/". A SystemFailed status naming the step and the system's reason
    // when the block cannot be created, opened or mapped.
    static Result<std::unique_ptr<SharedMemoryCounter>> open(const std::string& name);
    ~SharedMemoryCounter();

    SharedMemoryCounter(const SharedMemoryCounter&) = delete;
    SharedMemoryCounter& operator=(const SharedMemoryCounter&) = delete;

    // Adds 1 in one atomic step across processes and returns the value held before.
    std::uint64_t fetchAndIncrement();

    // Removes the name (tests use it to start from a block that does not exist). Nothing on
    // Windows, where the name goes with the block's last handle.
    static void remove(const std::string& name);

  private:
    SharedMemoryCounter(std::uint64_t* value, void* mapping) : value(value), mapping(mapping) {}

    std::uint64_t* value = nullptr;
    [[maybe_unused]] void* mapping = nullptr;  // Windows: the mapping's handle, which keeps the name
};

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_SHAREDMEMORYCOUNTER_H
