#ifndef VANTOREL_APP_EARLYPACKAGECOPY_H
#define VANTOREL_APP_EARLYPACKAGECOPY_H
// The package's copy, begun on a thread of its own as the run starts, before the render job's id
// (the copy's name) is known: the bytes are copied while the service is logged in to and the job is
// made, and the copy step then only names the copy. Until then the copy is a file without a name in
// the package's folder (platform::UnnamedCopy), so a run that ends before, in any way, leaves nothing
// behind. Where no such copy can be had (the system, the file system or the folder has none, the
// package changed since), the copy step copies as it always did.

#include "platform/FileCopy.h"
#include "platform/FileIdentity.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace vantorel {

class EarlyPackageCopy {
  public:
    // Starts copying `packagePath` (only read) into its folder; `interrupted` is asked between blocks.
    EarlyPackageCopy(const std::string& packagePath, std::function<bool()> interrupted);
    // Stops a copy under way at its next block and waits for it; a copy not taken goes with it.
    ~EarlyPackageCopy();
    EarlyPackageCopy(const EarlyPackageCopy&) = delete;
    EarlyPackageCopy& operator=(const EarlyPackageCopy&) = delete;

    // Waits for the copy to end. The copy, when one was made and the package is still the file it was
    // made of (neither replaced nor rewritten since); else null. Called once.
    std::unique_ptr<platform::UnnamedCopy> take();

  private:
    void copy();

    const std::string packagePath;
    const std::function<bool()> interrupted;
    std::atomic<bool> stopping{false};
    std::unique_ptr<platform::UnnamedCopy> made;
    std::optional<platform::FileVersion> madeOf;  // the package's version during the whole copy
    std::thread worker;
};

}  // namespace vantorel

#endif  // VANTOREL_APP_EARLYPACKAGECOPY_H
