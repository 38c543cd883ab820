#ifndef VANTOREL_CLIENT_CALLOUTCOME_H
#define VANTOREL_CLIENT_CALLOUTCOME_H

// What a client operation found out: the project's Status (platform/Status.h), under the name the
// client's operations give it. Its kind is what the caller decides by; its message is the failure
// line the operation logged about it (for a summary in the caller's own words; empty on success);
// worthRetrying is false when another attempt would meet the same answer.

#include "platform/Status.h"

namespace vantorel {

using CallOutcome = Status;

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_CALLOUTCOME_H
