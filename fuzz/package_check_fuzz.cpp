// Reads arbitrary bytes as a render package with vrktool's check: the zip records, every entry's
// data (inflated, never beyond its declared size), the task and scene files inside. The check never
// crashes and stays within the memory limit; its report is written in both forms, and a stream that
// was read to its end reports every byte it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "check/PackageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream package(std::string(reinterpret_cast<const char*>(data), size),
                               std::ios::in | std::ios::binary);
    vrktool::CheckLimits limits;
    limits.holdLimit = 16 << 20;
    limits.bufferBytes = 0;  // the smallest, so that records straddle refills more often
    vrktool::CheckReport report;
    if (!vrktool::checkPackage(package, report, limits)) std::abort();
    if (report.packageBytes != size) std::abort();
    if (report.problems().size() > vrktool::CheckReport::kMaxProblems) std::abort();
    std::ostringstream text;
    report.writeText(text, "package");
    report.writeJson(text, "package");
    return 0;
}
