#ifndef VANTOREL_PLATFORM_HELDFILE_H
#define VANTOREL_PLATFORM_HELDFILE_H

#include <cstdint>
#include <string>
#include <utility>

namespace vantorel::platform {

// A file kept in being while its name is removed, so that the removal of a large file is quick. On
// Linux, removing the last name of a file nothing holds frees its blocks and drops its cached pages
// before the call returns (milliseconds for hundreds of MiB); while the file is held, the removal
// only takes the name away, and the room goes back when the hold is let go of, which can be done
// where no one waits for it. Windows holds nothing: a file held open there without delete sharing
// cannot be removed, and with it the name may stay until the hold ends.
class HeldFile {
  public:
    HeldFile() = default;
    // Holds the file that `path` names itself, never what a link there points to; holds nothing when
    // nothing is there or the system offers no such hold. The file is neither opened for reading or
    // writing nor changed (a device or a pipe there is not opened either), and the hold is not
    // inherited by child processes.
    explicit HeldFile(const std::string& path);
    ~HeldFile() { letGo(); }
    HeldFile(HeldFile&& other) noexcept : handle(std::exchange(other.handle, -1)) {}
    HeldFile& operator=(HeldFile&& other) noexcept {
        if (this != &other) {
            letGo();
            handle = std::exchange(other.handle, -1);
        }
        return *this;
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool holds() const { return handle >= 0; }

    // Lets go of the file, on the calling thread: when its last name was removed meanwhile, this is
    // when its room on the disk is given back.
    void letGo();

  private:
    std::intptr_t handle = -1;
};

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_HELDFILE_H
