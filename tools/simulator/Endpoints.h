#ifndef VANTOREL_TOOLS_SIMULATOR_ENDPOINTS_H
#define VANTOREL_TOOLS_SIMULATOR_ENDPOINTS_H

#include "Exchange.h"

namespace kestrova_sim {

/// One function per described endpoint. Each checks the wire form (throwing WireFormError),
/// records what it received and answers under the scenario's rule for the call.

/// POST /v3/api/oauth2/token (account service, OAuth2 password grant).
void handleAccountToken(Exchange& exchange);
/// GET /kvx/aaa/oauth2/token?type=0&userToken=... (render service token).
void handleServiceToken(Exchange& exchange);
/// POST /kvx/image/v2/jobs (create a render job).
void handleCreateJob(Exchange& exchange);
/// PUT /kvx/image/jobs/{job}/uploading?percentage=N (upload progress).
void handleProgress(Exchange& exchange);
/// PUT /kvx/image/v2/jobs/{job}/uploaded?fileId=... (submit the render task).
void handleSubmitTask(Exchange& exchange);
/// PUT /upload?name=... (file service, direct upload).
void handleUpload(Exchange& exchange);
/// GET /upload/policy?name=... (file service, object-storage upload policy).
void handlePolicy(Exchange& exchange);
/// POST /bucket (object-storage bucket, multipart form under a policy).
void handleBucket(Exchange& exchange);

}  // namespace kestrova_sim

#endif  // VANTOREL_TOOLS_SIMULATOR_ENDPOINTS_H
