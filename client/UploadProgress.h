#ifndef VANTOREL_CLIENT_UPLOADPROGRESS_H
#define VANTOREL_CLIENT_UPLOADPROGRESS_H
// The steps in which upload progress is reported to the render service.

#include "client/ServiceClient.h"

#include <cstdint>
#include <string>

namespace vantorel {

// For a progress call with (sent, total) and the last reported step (a twentieth of the total, kept
// by the caller across attempts and updated here), returns the percentage to report (5, 10, ..., 100)
// or -1 when nothing is to be reported. The step is sent / (total / 20) in single precision,
// truncated; a new step is reported as step * 5; completion in an already reported step reports 100
// again. Nothing is reported for a total of 0 or sent above total.
int progressToReport(std::uint64_t sent, std::uint64_t total, std::uint64_t& lastReportedStep);

// Reports are made on connections opened while the upload goes on, a few ahead, so on a long link a
// report takes one round trip instead of three; no more are opened than reports can follow.
// openFirstReportConnections is called once the job exists and when a transfer starts; makeProgressReport makes one report
// (from the reporter's worker) and opens the connection of a later one.
void openFirstReportConnections(ServiceClient& client);
void makeProgressReport(ServiceClient& client, const std::string& jobId, int percentage);

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_UPLOADPROGRESS_H
