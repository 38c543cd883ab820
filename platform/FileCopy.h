#ifndef VANTOREL_PLATFORM_FILECOPY_H
#define VANTOREL_PLATFORM_FILECOPY_H

#include <functional>
#include <string>

#include "platform/Status.h"

namespace vantorel::platform {

// Copies the regular file `from` into a new file `to`, created exclusively: an existing name is
// never opened and a link at `to` is never followed. On Linux the system moves the bytes itself
// where it can (instant on copy-on-write file systems); on Windows they are copied in 1 MiB blocks.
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

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_FILECOPY_H
