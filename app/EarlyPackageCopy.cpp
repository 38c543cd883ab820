#include "app/EarlyPackageCopy.h"

#include <Poco/Path.h>

#include <system_error>

namespace vantorel {
namespace {

// The folder that holds the package, as the copy beside it is named (copyPathFor).
std::string folderOf(const std::string& packagePath) {
    Poco::Path path(packagePath);
    path.setFileName("");
    const std::string folder = path.toString();
    return folder.empty() ? std::string(".") : folder;
}

}  // namespace

EarlyPackageCopy::EarlyPackageCopy(const std::string& packagePath, std::function<bool()> interrupted)
    : packagePath(packagePath), interrupted(std::move(interrupted)) {
    try {
        worker = std::thread([this] { copy(); });
    } catch (const std::system_error&) {
        // No thread to be had: the copy step copies as always.
    }
}

EarlyPackageCopy::~EarlyPackageCopy() {
    stopping = true;
    if (worker.joinable()) worker.join();
}

void EarlyPackageCopy::copy() {
    try {
        const std::optional<platform::FileVersion> before = platform::versionOf(packagePath);
        if (!before) return;
        auto copy = std::make_unique<platform::UnnamedCopy>();
        const bool copied = copy->make(packagePath, folderOf(packagePath),
                                       [this] { return stopping.load() || (interrupted && interrupted()); });
        // A package written to while it was copied may have been caught half old, half new.
        if (!copied || platform::versionOf(packagePath) != before) return;
        made = std::move(copy);
        madeOf = before;
    } catch (const std::exception&) {
        // No early copy (out of memory for a name, say): the copy step copies as always.
        made.reset();
    }
}

std::unique_ptr<platform::UnnamedCopy> EarlyPackageCopy::take() {
    if (worker.joinable()) worker.join();
    // A copy of a package changed since gives its room on the disk back before the package is copied again.
    if (made && platform::versionOf(packagePath) != madeOf) made.reset();
    return std::move(made);
}

}  // namespace vantorel
