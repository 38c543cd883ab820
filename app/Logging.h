#ifndef VANTOREL_APP_LOGGING_H
#define VANTOREL_APP_LOGGING_H

#include <cstdint>
#include <memory>
#include <string>

#include "app/ConsoleOutput.h"
#include "platform/Status.h"

namespace vantorel {

// Sets up logging for the run, once, before anything is logged: every line goes to `console`
// (standard error; the channels keep it) and to the file <folder>/log/<name>_<YYYY_mm_dd_HH_MM_SS>_<run number>.log (folder created when
// missing), laid out as "[2020/Dec/10|11:36:26] [Main] text" in local time. The root logger keeps
// the information level, so debug and trace lines are dropped. The log file is opened here: a log
// folder that cannot be made or that another user owns or may write into fails as makePrivateFolder
// does (app/WorkingFolder.h), a log file that cannot be made with SystemFailed, each naming it;
// nothing is changed in the logging then. A write that fails later is reported once on standard
// error and never ends the process. Only the newest 100 log files of `name` are kept: older ones are
// removed at start.
Status initLogging(const std::string& folder, const std::string& name, std::shared_ptr<ConsoleOutput> console);

// The run number: the value of the cross-process counter in the shared-memory block
// "__UNIQUE_LOG_ID__" before this call's atomic increment. When the block cannot be used the
// process id stands in, which still keeps concurrent runs apart.
std::uint64_t nextUniqueLogId();

}  // namespace vantorel

#endif  // VANTOREL_APP_LOGGING_H
