#ifndef VANTOREL_PLATFORM_POSITIONALFILE_H
#define VANTOREL_PLATFORM_POSITIONALFILE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantorel::platform {

// A file opened for reading at any offset, by several threads at once (each read names its offset,
// so none moves a position another relies on). Errors are the system's error numbers (errno values;
// on Windows the nearest of them).
class PositionalFile {
  public:
    PositionalFile() = default;
    ~PositionalFile();
    PositionalFile(const PositionalFile&) = delete;
    PositionalFile& operator=(const PositionalFile&) = delete;

    // Opens `path` (text as nativePath takes it) for reading, without waiting for a FIFO's writer.
    // False, with the error number in `error`, when it does not open.
    bool open(const std::string& path, int& error);
    // Reads up to `count` bytes at `offset` into `into`: the number read, fewer than `count` only at
    // the file's end, or -1 on a read error (its number in `error`).
    std::int64_t read(std::uint64_t offset, void* into, std::size_t count, int& error) const;
    // The file's size now, or -1 (with the error number) when the system does not tell.
    std::int64_t size(int& error) const;

  private:
    std::intptr_t handle_ = -1;  // a descriptor, or a Windows HANDLE
};

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_POSITIONALFILE_H
