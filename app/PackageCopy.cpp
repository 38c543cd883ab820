#include "app/PackageCopy.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>

#include "platform/FileCopy.h"
#include "platform/FileIdentity.h"
#include "platform/FileProbe.h"
#include "platform/PrivateFiles.h"

#include <chrono>
#include <exception>

namespace vantorel {

namespace {

// The longest a removal waits for a creation under way to settle.
const std::chrono::seconds creationSettling(1);

// A copy that failed: cancelled, the package missing, or any other reason.
// `firstTry` names the place tried before, and why it failed, when there was one.
Status copyFailure(const std::string& packagePath, const std::string& target, const Status& copied,
                   const std::string& firstTry = {}) {
    const bool missing = platform::probeReadableFile(packagePath) == platform::FileState::Missing;
    const Status::Kind kind = copied.kind == Status::Cancelled ? Status::Cancelled
                              : missing                        ? Status::FileMissing
                                                               : Status::FileUnreadable;
    return Status::failure(kind, "can't copy " + packagePath +
                                     (firstTry.empty() ? "" : " to " + firstTry + ", nor") + " to " + target +
                                     ": " + copied.message);
}

// Without the test of firstIdentity, two paths that both have no identity could compare equal.
bool isSameFile(const std::string& first, const std::string& second) {
    const auto firstIdentity = platform::identityOf(first);
    return firstIdentity && firstIdentity == platform::identityOf(second);
}

// A copy made beforehand is named `to`; one that cannot be (a name taken excepted) is made anew.
Status copyOrName(const std::string& from, const std::string& to, CopyTracker& tracker,
                  const std::function<bool()>& cancelled, platform::UnnamedCopy* prepared) {
    if (prepared && prepared->made()) {
        Status named = prepared->name(to);
        if (named.succeeded()) tracker.created();
        if (named.kind != Status::SystemFailed) return named;
        // Its room goes back before the package is copied again.
        prepared->discard();
    }
    return platform::copyToNewFile(from, to, cancelled, [&tracker] { tracker.created(); });
}

Status trackedCopy(const std::string& from, const std::string& to, CopyTracker& tracker,
                   const std::function<bool()>& cancelled, platform::UnnamedCopy* prepared) {
    if (!tracker.creating(to)) return Status::failure(Status::Cancelled, "cancelled");
    Status result;
    try {
        result = copyOrName(from, to, tracker, cancelled, prepared);
    } catch (...) {
        tracker.settled(false);
        throw;
    }
    tracker.settled(result.succeeded());
    return result;
}

// `firstTry`: the place beside the package and why the copy could not be made there.
Result<PackageCopy> copyIntoOwnFolder(const std::string& packagePath, const std::string& jobId,
                                      const std::string& workingFolder, CopyTracker& tracker,
                                      const std::function<bool()>& cancelled, const std::string& firstTry,
                                      platform::UnnamedCopy* prepared) {
    const Result<std::string> made = tracker.makeFolder(
        [&workingFolder] { return platform::createPrivateFolder(workingFolder, "upload-"); });
    if (made.status().kind == Status::Cancelled)
        return Status::failure(Status::Cancelled, "the copy was cancelled");
    if (!made.succeeded())
        return Status::failure(Status::FileUnreadable,
                               "can't copy " + packagePath + " to " + firstTry +
                                   ", nor make a folder for it: " + made.status().message);
    const std::string folder = *made;
    const std::string target = Poco::Path(Poco::Path::forDirectory(folder), jobId + ".zip").toString();
    const Status copied = trackedCopy(packagePath, target, tracker, cancelled, prepared);
    if (!copied.succeeded()) {
        // The copy's failure is what the run ends with.
        tracker.remove();
        return copyFailure(packagePath, target, copied, firstTry);
    }
    return PackageCopy{target, folder, true};
}

}  // namespace

// Compares with fixed ranges, so the locale plays no part: "job-7_a.1" passes, while "a/b", "a b"
// and bytes above 127 fail.
bool isPlainToken(const std::string& jobId) {
    if (jobId.empty() || jobId.size() > 128 || jobId == "." || jobId == "..") {
        return false;
    }
    for (char character : jobId) {
        const bool letterOrDigit = (character >= 'a' && character <= 'z') ||
                                   (character >= 'A' && character <= 'Z') ||
                                   (character >= '0' && character <= '9');
        if (!letterOrDigit && character != '-' && character != '_' && character != '.') {
            return false;
        }
    }
    return true;
}

// "/data/scene.zip" with the id "j7" gives "/data/j7.zip".
std::string copyPathFor(const std::string& packagePath, const std::string& jobId) {
    Poco::Path path(packagePath);
    path.setFileName(jobId + ".zip");
    return path.toString();
}

namespace {

// Removes `path` (recursively for the run's own folder); a file already gone is no problem.
Status removeIfPresent(const std::string& path, bool recursive) {
    try {
        Poco::File file(path);
        if (file.exists()) file.remove(recursive);
    } catch (const Poco::FileNotFoundException&) {
    } catch (const Poco::Exception& error) {
        return Status::failure(Status::SystemFailed, error.displayText());
    }
    return Status::success();
}

}  // namespace

Result<std::string> CopyTracker::makeFolder(const std::function<Result<std::string>()>& make) {
    // Made while the tracker is held, so a removal comes either before (and nothing is made) or after
    // (and knows the folder).
    std::lock_guard<std::mutex> lock(mutex);
    if (removed) return Status::failure(Status::Cancelled, "cancelled");
    Result<std::string> made = make();
    if (made.succeeded()) folder = *made;
    return made;
}

bool CopyTracker::creating(const std::string& announced) {
    std::lock_guard<std::mutex> lock(mutex);
    if (removed) return false;
    path = announced;
    state = FileState::Creating;
    return true;
}

void CopyTracker::created() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Removed while the creation took longer than a removal waits: what was just made goes too.
        if (removed) {
            removeIfPresent(path, false);
            state = FileState::None;
        } else {
            state = FileState::Exists;
        }
    }
    changed.notify_all();
}

void CopyTracker::settled(bool exists) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        state = exists && !removed ? FileState::Exists : FileState::None;
    }
    changed.notify_all();
}

CopyTracker::~CopyTracker() {
    if (freeing.joinable()) freeing.join();
}

// The copy is held while its name is removed: freeing the blocks of a large copy takes milliseconds
// that the run would otherwise wait for between the upload and the task.
Status CopyTracker::removeFile() {
    platform::HeldFile held(path);
    const Status removal = removeIfPresent(path, false);
    if (held.holds()) letGoLater(std::move(held));
    return removal;
}

void CopyTracker::letGoLater(platform::HeldFile held) {
    if (freeing.joinable()) freeing.join();
    try {
        freeing = std::thread([held = std::move(held)]() mutable { held.letGo(); });
    } catch (const std::exception&) {
        // No thread to be had: the hold went with the thread's function, so the room went back here.
    }
}

Status CopyTracker::remove() {
    std::unique_lock<std::mutex> lock(mutex);
    // A name being created may already be the run's own: only its creation's outcome tells.
    changed.wait_for(lock, creationSettling, [this] { return state != FileState::Creating; });
    removed = true;
    Status removal;
    if (state == FileState::Exists) removal = removeFile();
    state = FileState::None;
    // The folder is the run's own: whatever is in it (a copy still being created) goes with it.
    if (!folder.empty()) {
        const Status folderRemoval = removeIfPresent(folder, true);
        if (removal.succeeded()) removal = folderRemoval;
    }
    folder.clear();
    return removal;
}

Result<PackageCopy> copyPackageForUpload(const std::string& packagePath, const std::string& jobId,
                                         const std::string& workingFolder, CopyTracker& tracker,
                                         const std::function<bool()>& cancelled, platform::UnnamedCopy* prepared) {
    const std::string beside = copyPathFor(packagePath, jobId);
    if (isSameFile(beside, packagePath)) return PackageCopy{beside, {}, false};
    const Status copied = trackedCopy(packagePath, beside, tracker, cancelled, prepared);
    switch (copied.kind) {
        case Status::Success:
            return PackageCopy{beside, {}, true};
        case Status::TargetTaken:
        case Status::TargetFolderNotWritable:
        case Status::TargetFolderFull:
            return copyIntoOwnFolder(packagePath, jobId, workingFolder, tracker, cancelled,
                                     beside + " (" + copied.message + ")", prepared);
        default:
            return copyFailure(packagePath, beside, copied);
    }
}

}  // namespace vantorel
