#include "app/PackageVerification.h"

#include <Poco/Format.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <istream>

#include "app/MainLog.h"
#include "vrk/check/EntryName.h"
#include "vrk/check/PackageCheck.h"
#include "platform/PositionalFileBuffer.h"

namespace vantorel {
namespace {

// The status of a package that is damaged or cannot be read; the lines that say why are logged.
Status unreadable(const std::string& packagePath) {
    return Status::failure(Status::FileUnreadable,
                           "the scene file " + packagePath + " is damaged or cannot be read");
}

// The most problems named one by one; a badly damaged archive can hold one per entry.
const std::size_t problemsNamed = 5;

// Damage to the archive itself, as opposed to findings about the scene and task files it carries
// (those are measured from the entry's start) and a package without a task, which the run has always
// uploaded without cameras. Running out of memory while inflating is the machine's problem, not the
// package's.
bool endsTheRun(const vrk::CheckProblem& problem) {
    if (problem.severity != vrk::CheckSeverity::Error) return false;
    if (problem.base == vrk::CheckOffsetBase::Entry || problem.content) return false;
    return problem.code != "task-missing" && problem.code != "memory";
}

std::string problemLine(const vrk::CheckProblem& problem) {
    const std::string where =
        problem.entry.empty()
            ? std::string("the archive")
            : "the entry \"" + vrk::printableEntryName(problem.entry, problem.entryUtf8) + "\"";
    std::string line = where + ": " + problem.message;
    if (problem.base == vrk::CheckOffsetBase::Package)
        line += " (at byte " + std::to_string(problem.offset) + " of the package)";
    return line;
}

// The package file, read on behalf of the check (from its reading thread, and at any offset from
// the threads that checksum long entries) until the run is interrupted: then a read fails, and the
// check ends at once instead of reading the rest of a large package.
class InterruptibleFileBuffer : public platform::PositionalFileBuffer {
  public:
    explicit InterruptibleFileBuffer(const std::function<bool()>& interrupted) : interrupted(interrupted) {}
    std::int64_t readAt(std::uint64_t offset, unsigned char* into, std::size_t count) const override {
        if (interrupted && interrupted()) return -1;
        return PositionalFileBuffer::readAt(offset, into, count);
    }

    struct Interrupted : std::exception {};

  protected:
    void beforeRead() const override {
        if (interrupted && interrupted()) throw Interrupted();
    }

  private:
    const std::function<bool()>& interrupted;
};

}  // namespace

PackageVerification verifyPackage(const std::string& packagePath, const std::function<bool()>& interrupted) {
    PackageVerification result;
    vrk::CheckReport report;
    vrk::CheckLimits limits;
    limits.holdLimit = std::uint64_t(64) << 20;
    int readError = 0;
    bool read = false;
    InterruptibleFileBuffer file(interrupted);
    errno = 0;
    if (!file.open(packagePath)) {
        mainLog().error("can't open the scene file %s to check it: %s", packagePath,
                        std::string(errno != 0 ? std::strerror(errno) : "it does not open"));
        result.status = unreadable(packagePath);
        return result;
    }
    try {
        std::istream input(&file);
        read = vrk::checkPackage(input, report, limits, &readError,
                                 [&file](std::uint64_t offset, unsigned char* into, std::size_t count) {
                                     return file.readAt(offset, into, count);
                                 });
    } catch (const std::exception& error) {
        mainLog().error("can't check the scene file %s: %s", packagePath, std::string(error.what()));
        result.status = unreadable(packagePath);
        return result;
    }
    if (interrupted && interrupted()) return result;
    if (!read) {
        mainLog().error("can't read the scene file %s to check it: %s", packagePath,
                        std::string(readError != 0 ? std::strerror(readError) : "a read failed"));
        result.status = unreadable(packagePath);
        return result;
    }
    result.entries = report.entryCount;
    if (!report.tasks.empty()) result.cameras = report.tasks.front().resolutions.size();
    std::size_t damage = 0;
    for (const vrk::CheckProblem& problem : report.problems()) {
        if (!endsTheRun(problem)) {
            ++result.warnings;
            continue;
        }
        if (++damage <= problemsNamed) mainLog().error("the scene file is damaged: %s", problemLine(problem));
    }
    // Problems past the report's own limit are counted, not kept: all of those are damage too.
    const std::uint64_t unkept = report.errorCount() + report.warningCount() - report.problems().size();
    if (damage > 0) {
        const std::uint64_t more = damage - std::min(damage, problemsNamed) + unkept;
        if (more > 0)
            mainLog().error("the scene file has %?d more problems (vrktool check lists them)", more);
        mainLog().error("the scene file %s is damaged; nothing is sent", packagePath);
        result.status = unreadable(packagePath);
        return result;
    }
    const std::string findings =
        result.warnings > 0
            ? Poco::format(" (%?d findings that do not stop the upload; vrktool check lists them)",
                           result.warnings)
            : std::string();
    mainLog().information("the scene file was checked: %?d entries, every checksum right%s", result.entries,
                          findings);
    return result;
}

}  // namespace vantorel
