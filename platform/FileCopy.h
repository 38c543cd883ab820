#ifndef VANTOREL_PLATFORM_FILECOPY_H
#define VANTOREL_PLATFORM_FILECOPY_H

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Status.h"

namespace vantorel::platform {

// Copies the regular file `from` into a new file `to`, created exclusively: an existing name is
// never opened and a link at `to` is never followed. On Linux the system moves the bytes itself
// where it can (a clone sharing the blocks on copy-on-write file systems, else an in-kernel copy); on
// Windows they are copied in 1 MiB blocks.
// Nothing is forced to disk. The copy counts only when its size equals the size of `from` at the
// start, so a file system that ends the kernel copy early never yields a short copy. `cancelled` is
// asked between blocks; `created` is called as soon as `to` was created, before any byte is copied
// (from then on the name is this call's own: another thread may remove it, also on Windows). On
// every failure nothing named `to` is left behind by this call. `from` is only read.
// The status's kind: Success (`to` holds every byte of `from`); TargetTaken (a file, folder or link
// of that name exists already; nothing was touched); TargetFolderNotWritable (the folder of `to`
// refuses new files: permissions, read-only media); TargetFolderFull (the copy does not fit there:
// no space, quota, file size limit); Cancelled (`cancelled` said so between blocks); SystemFailed
// (any other failure). Its message is the system's reason, for the log; empty on success.
Status copyToNewFile(const std::string& from, const std::string& to,
                     const std::function<bool()>& cancelled = {}, const std::function<void()>& created = {});

// A copy of a regular file made in a folder before the name it is to have is known, so that the
// copying can go on while that name is still awaited. On Linux the copy is a file without a name
// (O_TMPFILE) until name() gives it one: whatever ends the process before that, nothing is left
// behind. Where the system or the file system has no such files (Windows, some file systems),
// make() returns false and the caller copies under the name with copyToNewFile once it is known.
// One thread at a time uses it; it can be handed to another between calls.
class UnnamedCopy {
  public:
    UnnamedCopy() = default;
    ~UnnamedCopy();  // a copy never named goes with it
    UnnamedCopy(const UnnamedCopy&) = delete;
    UnnamedCopy& operator=(const UnnamedCopy&) = delete;

    // Copies `from` (only read) into a new unnamed file in `folder`, as copyToNewFile does (the same
    // size check, `cancelled` asked between blocks). False, holding nothing, when unnamed files are
    // not to be had there or the copy failed or was cancelled. Called once.
    bool make(const std::string& from, const std::string& folder,
              const std::function<bool()>& cancelled = {});

    bool made() const { return handle >= 0; }

    // Gives the copy made the name `to` (in the folder it was made in), never replacing nor following
    // what may be there: Copied, after which this object holds nothing more; TargetTaken when the name
    // exists (the copy stays unnamed, and can be given another name); Failed when the system refuses
    // (the caller then copies with copyToNewFile). Nothing named `to` is made on any outcome but Copied.
    Status name(const std::string& to);

    // Lets go of a copy not named (its room on the disk is given back at once).
    void discard();

  private:
    std::intptr_t handle = -1;
};

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_FILECOPY_H
