// Reads arbitrary bytes as a render package with the library's package check: the zip records, every entry's
// data (inflated, never beyond its declared size), the task and scene files inside. The check never
// crashes and stays within the memory limit; its report is written in both forms, and a stream that
// was read to its end reports every byte it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "CheckReportOutput.h"
#include "check/PackageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream package(std::string(reinterpret_cast<const char*>(data), size),
                               std::ios::in | std::ios::binary);
    vrk::CheckLimits limits;
    limits.holdLimit = 16 << 20;
    limits.bufferBytes = 0;  // the smallest, so that records straddle refills more often
    vrk::CheckReport report;
    if (!vrk::checkPackage(package, report, limits)) std::abort();
    if (report.packageBytes != size) std::abort();
    if (report.problems().size() > vrk::CheckReport::kMaxProblems) std::abort();
    std::ostringstream text;
    vrktool::writeCheckText(report, text, "package");
    vrktool::writeCheckJson(report, text, "package");
    return 0;
}
