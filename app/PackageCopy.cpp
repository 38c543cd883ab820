#include "app/PackageCopy.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>

#include "app/ExitCode.h"
#include "platform/FileCopy.h"
#include "platform/FileIdentity.h"
#include "platform/FileProbe.h"
#include "platform/PrivateFiles.h"

#include <chrono>
#include <system_error>

namespace vantorel {

namespace {

// The longest a removal waits for a creation under way to settle.
const std::chrono::seconds creationSettling(1);

// The exit code of a copy that failed: the package missing, or any other reason.
// `firstTry` names the place tried before, and why it failed, when there was one.
[[noreturn]] void throwCopyFailure(const std::string& packagePath, const std::string& target,
                                   const platform::CopyResult& result, const std::string& firstTry = {}) {
    const bool missing = platform::probeReadableFile(packagePath) == platform::FileState::Missing;
    PackageCopyError error(missing ? ExitCode::FileNotExists : ExitCode::FileCannotOpen,
                           "can't copy " + packagePath +
                               (firstTry.empty() ? "" : " to " + firstTry + ", nor") + " to " + target +
                               ": " + result.reason);
    error.cancelled = result.outcome == platform::CopyOutcome::Cancelled;
    throw error;
}

bool isSameFile(const std::string& first, const std::string& second) {
    const auto firstIdentity = platform::identityOf(first);
    return firstIdentity && firstIdentity == platform::identityOf(second);
}

// A copy made beforehand is named `to`; one that cannot be (a name taken excepted) is made anew.
platform::CopyResult copyOrName(const std::string& from, const std::string& to, CopyTracker& tracker,
                                const std::function<bool()>& cancelled, platform::UnnamedCopy* prepared) {
    if (prepared && prepared->made()) {
        platform::CopyResult named = prepared->name(to);
        if (named.outcome == platform::CopyOutcome::Copied) tracker.created();
        if (named.outcome != platform::CopyOutcome::Failed) return named;
        // Its room goes back before the package is copied again.
        prepared->discard();
    }
    return platform::copyToNewFile(from, to, cancelled, [&tracker] { tracker.created(); });
}

platform::CopyResult trackedCopy(const std::string& from, const std::string& to, CopyTracker& tracker,
                                 const std::function<bool()>& cancelled, platform::UnnamedCopy* prepared) {
    if (!tracker.creating(to)) return {platform::CopyOutcome::Cancelled, "cancelled"};
    platform::CopyResult result;
    try {
        result = copyOrName(from, to, tracker, cancelled, prepared);
    } catch (...) {
        tracker.settled(false);
        throw;
    }
    tracker.settled(result.outcome == platform::CopyOutcome::Copied);
    return result;
}

// `firstTry`: the place beside the package and why the copy could not be made there.
PackageCopy copyIntoOwnFolder(const std::string& packagePath, const std::string& jobId,
                              const std::string& workingFolder, CopyTracker& tracker,
                              const std::function<bool()>& cancelled, const std::string& firstTry,
                              platform::UnnamedCopy* prepared) {
    std::optional<std::string> made;
    try {
        made = tracker.makeFolder(
            [&workingFolder] { return platform::createPrivateFolder(workingFolder, "upload-"); });
    } catch (const std::system_error& error) {
        throw PackageCopyError(ExitCode::FileCannotOpen, "can't copy " + packagePath + " to " + firstTry +
                                                             ", nor make a folder for it: " + error.what());
    }
    if (!made) {
        PackageCopyError error(ExitCode::FileCannotOpen, "the copy was cancelled");
        error.cancelled = true;
        throw error;
    }
    const std::string folder = *made;
    const std::string target = Poco::Path(Poco::Path::forDirectory(folder), jobId + ".zip").toString();
    const platform::CopyResult result = trackedCopy(packagePath, target, tracker, cancelled, prepared);
    if (result.outcome != platform::CopyOutcome::Copied) {
        // The copy's failure is what the run ends with.
        tracker.remove();
        throwCopyFailure(packagePath, target, result, firstTry);
    }
    return PackageCopy{target, folder, true};
}

}  // namespace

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

std::string copyPathFor(const std::string& packagePath, const std::string& jobId) {
    Poco::Path path(packagePath);
    path.setFileName(jobId + ".zip");
    return path.toString();
}

namespace {

// Removes `path` (recursively for the run's own folder); a file already gone is no problem.
std::string removeIfPresent(const std::string& path, bool recursive) {
    try {
        Poco::File file(path);
        if (file.exists()) file.remove(recursive);
    } catch (const Poco::FileNotFoundException&) {
    } catch (const Poco::Exception& error) {
        return error.displayText();
    }
    return {};
}

}  // namespace

std::optional<std::string> CopyTracker::makeFolder(const std::function<std::string()>& make) {
    // Made while the tracker is held, so a removal comes either before (and nothing is made) or after
    // (and knows the folder).
    std::lock_guard<std::mutex> lock(mutex);
    if (removed) return std::nullopt;
    folder = make();
    return folder;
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

std::string CopyTracker::remove() {
    std::unique_lock<std::mutex> lock(mutex);
    // A name being created may already be the run's own: only its creation's outcome tells.
    changed.wait_for(lock, creationSettling, [this] { return state != FileState::Creating; });
    removed = true;
    std::string problem;
    if (state == FileState::Exists) problem = removeIfPresent(path, false);
    state = FileState::None;
    // The folder is the run's own: whatever is in it (a copy still being created) goes with it.
    if (!folder.empty()) {
        const std::string folderProblem = removeIfPresent(folder, true);
        if (problem.empty()) problem = folderProblem;
    }
    folder.clear();
    return problem;
}

PackageCopy copyPackageForUpload(const std::string& packagePath, const std::string& jobId,
                                 const std::string& workingFolder, CopyTracker& tracker,
                                 const std::function<bool()>& cancelled, platform::UnnamedCopy* prepared) {
    const std::string beside = copyPathFor(packagePath, jobId);
    if (isSameFile(beside, packagePath)) return PackageCopy{beside, {}, false};
    const platform::CopyResult result = trackedCopy(packagePath, beside, tracker, cancelled, prepared);
    switch (result.outcome) {
        case platform::CopyOutcome::Copied:
            return PackageCopy{beside, {}, true};
        case platform::CopyOutcome::TargetTaken:
        case platform::CopyOutcome::TargetFolderNotWritable:
        case platform::CopyOutcome::TargetFolderFull:
            return copyIntoOwnFolder(packagePath, jobId, workingFolder, tracker, cancelled,
                                     beside + " (" + result.reason + ")", prepared);
        default:
            throwCopyFailure(packagePath, beside, result);
    }
}

}  // namespace vantorel
