/*
 * Counts problems and keeps the first of them in order. error and warning build a problem and send
 * it through add to insert, where the entry's readable name is filled in, the total goes up and
 * the list is held to its limit.
 */
#include "vrk/check/CheckReport.h"

#include <algorithm>

#include "vrk/check/EntryName.h"

namespace vrk {

void CheckReport::noteEntryName(std::string_view entry, bool utf8) {
    // Only the latest name is held, so after another is noted, an earlier one falls back to the
    // UTF-8 test in insert.
    notedName_.assign(entry.data(), entry.size());
    notedUtf8_ = utf8;
}

void CheckReport::add(CheckProblem problem) { insert(problems_.size(), std::move(problem)); }

void CheckReport::insert(std::size_t position, CheckProblem problem) {
    if (!problem.entry.empty() && problem.entryText.empty()) {
        problem.entryUtf8 = problem.entry == notedName_ ? notedUtf8_ : isUtf8Name(problem.entry);
        problem.entryText = entryNameText(problem.entry, problem.entryUtf8);
    }
    // Counted before the limit is looked at, so the totals include problems that are not kept.
    ++(problem.severity == CheckSeverity::Error ? errors_ : warnings_);
    if (position >= kMaxProblems) return;
    // The clamp turns a position past the end into an append. With 1000 kept, inserting at 3 makes
    // 1001 and the last one drops out.
    problems_.insert(problems_.begin() + static_cast<std::ptrdiff_t>(std::min(position, problems_.size())),
                     std::move(problem));
    // One found later than it would have been kept in its place.
    if (problems_.size() > kMaxProblems) problems_.pop_back();
}

namespace {

CheckProblem makeProblem(CheckSeverity severity, const std::string& code, const std::string& entry,
                         const std::string& message, CheckOffsetBase base, std::uint64_t offset) {
    CheckProblem problem;
    problem.severity = severity;
    problem.code = code;
    problem.entry = entry;
    problem.message = message;
    problem.base = base;
    problem.offset = offset;
    return problem;
}

}  // namespace

void CheckReport::error(const std::string& code, const std::string& entry, const std::string& message,
                        CheckOffsetBase base, std::uint64_t offset) {
    add(makeProblem(CheckSeverity::Error, code, entry, message, base, offset));
}

void CheckReport::warning(const std::string& code, const std::string& entry, const std::string& message,
                          CheckOffsetBase base, std::uint64_t offset) {
    add(makeProblem(CheckSeverity::Warning, code, entry, message, base, offset));
}

}  // namespace vrk
