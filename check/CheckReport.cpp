#include "check/CheckReport.h"

namespace vrk {

void CheckReport::add(CheckProblem problem) {
    ++(problem.severity == CheckSeverity::Error ? errors_ : warnings_);
    if (problems_.size() < kMaxProblems) problems_.push_back(std::move(problem));
}

void CheckReport::error(const std::string& code, const std::string& entry, const std::string& message,
                        CheckOffsetBase base, std::uint64_t offset) {
    add({CheckSeverity::Error, code, entry, message, base, offset});
}

void CheckReport::warning(const std::string& code, const std::string& entry, const std::string& message,
                          CheckOffsetBase base, std::uint64_t offset) {
    add({CheckSeverity::Warning, code, entry, message, base, offset});
}

}  // namespace vrk
