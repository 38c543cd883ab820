#ifndef VANTOREL_PLATFORM_PRIVATEFILES_H
#define VANTOREL_PLATFORM_PRIVATEFILES_H

#include <string>

#include "platform/Result.h"
#include "platform/Status.h"

namespace vantorel::platform {

// From now on, files and folders this process creates are readable and writable by its user only
// (0600 files, 0700 folders): logs hold user names and application keys, and the working folder
// lies in the shared temporary folder. Nothing to do on Windows, where new files take the access
// list of their folder and the temporary folder is in the user's own profile.
void restrictNewFilesToOwner();

// Creates a new folder, private to the user, inside `parent`, named `prefix` followed by a unique
// suffix, and returns its path. Never reuses an existing name. When the folder cannot be made, a
// SystemFailed status whose message names the parent and the system's reason.
Result<std::string> createPrivateFolder(const std::string& parent, const std::string& prefix);

// Success when `folder` belongs to this user and no other user may write into it; otherwise
// NotPrivate (or SystemFailed when it cannot be looked at) with the reason it is not safe to keep
// this user's files there (another user could replace them). On Windows the owner is checked (this
// user, or the owner this process gives what it creates), not the access list.
Status checkFolderIsPrivate(const std::string& folder);

// Success when the file `path` (links followed) belongs to this user and no other user may read or
// write it; otherwise NotPrivate (or SystemFailed when it cannot be looked at) with the reason it
// is not private (it may hold a password). On POSIX the owner and
// the mode's group and other bits are checked; on Windows the owner only (this user, or the owner
// this process gives what it creates), not the access list, as for folders above.
Status checkFileIsPrivate(const std::string& path);

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_PRIVATEFILES_H
