#ifndef VANTOREL_APP_PACKAGEVERIFICATION_H
#define VANTOREL_APP_PACKAGEVERIFICATION_H
// The package is read once, whole, before any service is called: a damaged archive (an entry whose
// CRC-32 or sizes disagree with its data, a package cut off, a central directory that does not match
// its entries) ends the run before a job is made for a package the renderer could not open.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Status.h"

namespace vantorel {

// What verifyPackage found.
struct PackageVerification {
    Status status;               // success: fit to upload; else FileUnreadable (damaged or unreadable)
    std::uint64_t entries = 0;   // entries in the archive
    std::uint64_t cameras = 0;   // cameras of the task file, when it could be read
    std::uint64_t warnings = 0;  // findings that do not stop the upload (see below)
};

// Checks the zip archive at `packagePath` with the library's package check (vrk::checkPackage)
// and logs under "Main": one error line per problem that ends the run (at most a few, naming the
// entry and the problem, then how many more), else one line with what was checked. Only damage to
// the archive ends the run; what the check says about the files inside (a scene it finds odd, a task
// file it cannot read, no task at all) is left to the run as before, which reads the task itself,
// and is only counted as a warning. Scene and task files are held in memory up to 64 MiB each to be
// looked into; larger entries are checksummed only. The package is read in pieces of 1 MiB, and
// `interrupted` is asked before each: once it says true the check stops (a success, nothing
// logged; the caller ends the run as interrupted). Never throws.
PackageVerification verifyPackage(const std::string& packagePath, const std::function<bool()>& interrupted);

}  // namespace vantorel

#endif  // VANTOREL_APP_PACKAGEVERIFICATION_H
