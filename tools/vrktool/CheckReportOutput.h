// CheckReportOutput: the two printed forms of a package check's report, as `vrktool check` prints them.
#ifndef VRKTOOL_CHECKREPORTOUTPUT_H
#define VRKTOOL_CHECKREPORTOUTPUT_H

#include <ostream>
#include <string>

#include "check/CheckReport.h"

namespace vrktool {

/// One line per problem, "entry: what is wrong (offset)" (warnings start with "warning: "; the
/// archive's own problems carry `packageName`), then the summary lines. The stream's state tells
/// whether the writes succeeded.
void writeCheckText(const vrk::CheckReport& report, std::ostream& out, const std::string& packageName);

/// One JSON document: package, ok, counts, problems (severity, code, message, entry, offset,
/// offsetIn), scenes and tasks.
void writeCheckJson(const vrk::CheckReport& report, std::ostream& out, const std::string& packageName);

}  // namespace vrktool

#endif  // VRKTOOL_CHECKREPORTOUTPUT_H
