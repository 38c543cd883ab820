#ifndef VANTOREL_APP_PACKAGECOPY_H
#define VANTOREL_APP_PACKAGECOPY_H
// The copy of the render package that is uploaded under the render job's id.
//
// The copy is `<job id>.zip` beside the package, created exclusively: an existing file of that name
// is never opened and a link there is never followed. When that name is taken, the package's folder
// refuses new files (read-only media) or the copy does not fit there (no space, quota, file size
// limit), the copy goes into a folder of its own that the run makes under the working folder, with
// the same name, so the service sees the same upload name; when that fails too, the error names
// both places.
// A package that already is `<job id>.zip` (the same file, by identity) is uploaded as it is and
// never removed.

#include "platform/FileCopy.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/HeldFile.h"
#include "platform/Result.h"
#include "platform/Status.h"

namespace vantorel {

// True when `jobId` can safely be part of a file name: 1 to 128 ASCII letters, digits, '-', '_' or
// '.', and neither "." nor "..". An id from the service that fails this cannot reach another folder.
bool isPlainToken(const std::string& jobId);

// The copy's path beside the package: the folder that holds the package, then jobId and ".zip".
std::string copyPathFor(const std::string& packagePath, const std::string& jobId);

struct PackageCopy {
    std::string path;        // what is uploaded
    std::string ownFolder;   // the folder the run made for the copy, removed with it; or empty
    bool madeByRun = false;  // false: `path` is the package itself
};

// What of a copy exists and is the run's own, from before the copy is created until it is
// removed, so that whatever ends the run, at whatever moment, removes it. Thread-safe: a run that
// must end at once removes the copy from another thread while the copy may still be in the making.
class CopyTracker {
  public:
    CopyTracker() = default;
    ~CopyTracker();  // waits until the room of a removed copy has been given back
    CopyTracker(const CopyTracker&) = delete;
    CopyTracker& operator=(const CopyTracker&) = delete;

    // Removes the copy and its own folder, as far as the run made them; a creation under way is
    // waited for (at most a second) so that its outcome is known. Once called, nothing more is
    // created through the tracker: a run that must end at once may remove the copy at any moment,
    // and what the copying thread would make after that moment must not be left behind. Safe to call
    // more than once and from any thread. A copy already gone is not an error. Returns a success, or
    // a SystemFailed status that says why something could not be removed. When it returns, the names
    // are gone; where the system lets the copy be held (HeldFile), its room on the disk is given back
    // just after, on a thread of its own, so that the run goes on without waiting for it.
    Status remove();

    // For copyPackageForUpload: the steps of making the copy.
    // Makes the copy's own folder with `make` (which returns its path) and returns its path, or why
    // it could not be made; a Cancelled status, with nothing made, when removed already.
    Result<std::string> makeFolder(const std::function<Result<std::string>()>& make);
    // About to create `path` exclusively; false when removed already (then it must not be created).
    bool creating(const std::string& path);
    void created();             // the announced path was created: it is the run's own
    void settled(bool exists);  // the creation has ended; the copy exists or not

  private:
    enum class FileState { None, Creating, Exists };
    Status removeFile();
    void letGoLater(platform::HeldFile held);

    std::mutex mutex;
    std::condition_variable changed;
    FileState state = FileState::None;
    bool removed = false;
    std::string path;
    std::string folder;
    std::thread freeing;  // lets go of the removed copy, which gives its room back
};

// Makes the copy for the job (see above), telling `tracker` every step, so that it can remove what
// was made at any moment. `cancelled` is asked while copying; a copy that fails or is cancelled
// leaves nothing behind. The package is only read. A copy that cannot be made gives FileMissing when
// the package is missing, FileUnreadable when it cannot be read or copied (a short copy included),
// Cancelled when `cancelled` or a removal through `tracker` stopped it; the message says why, for
// the log. `prepared`, when given and made, is a copy of the package made beforehand
// (EarlyPackageCopy): it is named instead of copying anew wherever the system lets it be (else the
// package is copied as without it).
Result<PackageCopy> copyPackageForUpload(const std::string& packagePath, const std::string& jobId,
                                         const std::string& workingFolder, CopyTracker& tracker,
                                         const std::function<bool()>& cancelled = {},
                                         platform::UnnamedCopy* prepared = nullptr);

}  // namespace vantorel

#endif  // VANTOREL_APP_PACKAGECOPY_H
