#include "app/PackageCopy.h"

#include <Poco/File.h>
#include <Poco/Path.h>

#include "client/KestrovaClient.h"
#include "platform/FileCopy.h"
#include "platform/FileIdentity.h"
#include "platform/FileProbe.h"
#include "platform/PrivateFiles.h"

#include <system_error>

namespace vantorel {

namespace {

// The exit code of a copy that failed: the package missing, or any other reason.
[[noreturn]] void throwCopyFailure(const std::string& packagePath, const std::string& target,
                                   const platform::CopyResult& result) {
    const bool missing = platform::probeReadableFile(packagePath) == platform::FileState::Missing;
    PackageCopyError error(missing ? KestrovaClient::FileNotExists : KestrovaClient::FileCannotOpen,
                           "can't copy " + packagePath + " to " + target + ": " + result.reason);
    error.cancelled = result.outcome == platform::CopyOutcome::Cancelled;
    throw error;
}

bool isSameFile(const std::string& first, const std::string& second) {
    const auto firstIdentity = platform::identityOf(first);
    return firstIdentity && firstIdentity == platform::identityOf(second);
}

PackageCopy copyIntoOwnFolder(const std::string& packagePath, const std::string& jobId,
                              const std::string& workingFolder, const std::function<bool()>& cancelled) {
    std::string folder;
    try {
        folder = platform::createPrivateFolder(workingFolder, "upload-");
    } catch (const std::system_error& error) {
        throw PackageCopyError(KestrovaClient::FileCannotOpen, error.what());
    }
    const std::string target = Poco::Path(Poco::Path::forDirectory(folder), jobId + ".zip").toString();
    const platform::CopyResult result = platform::copyToNewFile(packagePath, target, cancelled);
    if (result.outcome != platform::CopyOutcome::Copied) {
        try {
            Poco::File(folder).remove();
        } catch (const Poco::Exception&) {
            // The copy's failure is what the run ends with.
        }
        throwCopyFailure(packagePath, target, result);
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

PackageCopy copyPackageForUpload(const std::string& packagePath, const std::string& jobId,
                                 const std::string& workingFolder, const std::function<bool()>& cancelled) {
    const std::string beside = copyPathFor(packagePath, jobId);
    if (isSameFile(beside, packagePath)) return PackageCopy{beside, {}, false};
    const platform::CopyResult result = platform::copyToNewFile(packagePath, beside, cancelled);
    switch (result.outcome) {
        case platform::CopyOutcome::Copied:
            return PackageCopy{beside, {}, true};
        case platform::CopyOutcome::TargetTaken:
        case platform::CopyOutcome::TargetFolderNotWritable:
            return copyIntoOwnFolder(packagePath, jobId, workingFolder, cancelled);
        default:
            throwCopyFailure(packagePath, beside, result);
    }
}

void removePackageCopy(const PackageCopy& copy) {
    if (!copy.madeByRun) return;
    Poco::File file(copy.path);
    if (file.exists()) file.remove();
    if (!copy.ownFolder.empty() && Poco::File(copy.ownFolder).exists()) Poco::File(copy.ownFolder).remove();
}

}  // namespace vantorel
