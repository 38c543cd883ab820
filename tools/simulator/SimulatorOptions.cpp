#include "SimulatorOptions.h"

#include <stdexcept>

namespace kestrova_sim {
namespace {

// Accepts text only if std::stoi consumes it to the last character and the value lies between
// lowest and highest, both included. With the port range, "8080" passes, "80x" fails because 2 of
// 3 characters were used, and "70000" fails on the range. Leading blanks and a plus sign are part
// of what std::stoi reads, so "+80" is 80.
int parseNumber(const std::string& option, const std::string& text, int lowest, int highest) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        // Both exceptions of std::stoi end up in the one message below: no digits at all, or a
        // value too big for int. For "99999999999" used stays 0 against a size of 11, so the test
        // rejects it.
        used = 0;
    }
    // Empty text needs its own test, because there used and the size are both 0 and value is 0,
    // which the port range would let through.
    if (used != text.size() || text.empty() || value < lowest || value > highest) {
        throw std::invalid_argument(option + " needs a number from " + std::to_string(lowest) + " to " +
                                    std::to_string(highest));
    }
    return value;
}

}  // namespace

SimulatorOptions parseOptions(int argc, char** argv) {
    SimulatorOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(option + " needs a value");
            return argv[++i];
        };
        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--port") {
            options.port = parseNumber(option, value(), 0, 65535);
        } else if (option == "--state-dir") {
            options.stateDir = value();
        } else if (option == "--scenario") {
            options.scenarioFile = value();
        } else if (option == "--lifetime") {
            options.lifetimeSeconds = parseNumber(option, value(), 1, 7 * 24 * 3600);
        } else if (option == "--cert-host") {
            options.certificate.host = value();
        } else if (option == "--cert-expired") {
            options.certificate.expired = true;
        } else if (option == "--cert-untrusted") {
            options.certificate.untrusted = true;
        } else if (option == "--cert-not-yet-valid") {
            options.certificate.notYetValid = true;
        } else if (option == "--cert-self-signed") {
            options.certificate.selfSigned = true;
        } else {
            throw std::invalid_argument("unknown option " + option + " (see --help)");
        }
    }
    return options;
}

// Returns a string literal with static lifetime, so the caller must not free it. The defaults,
// limits and member names in it are typed by hand: a change to SimulatorOptions, Scenario or
// parseOptions has to be repeated here.
const char* helpText() {
    // In a raw string every character up to the closing parenthesis and quote is output, including
    // line breaks and the backslashes that continue the curl commands. The text must therefore not
    // contain a closing parenthesis directly followed by a double quote, and a comment placed
    // inside would be printed.
    return R"(kestrova-sim - local simulator of the Kestrova account, render, file and bucket services

Usage: kestrova-sim [--port N] [--state-dir DIR] [--scenario FILE] [--lifetime SECONDS]
                    [--cert-host NAME] [--cert-expired] [--cert-untrusted]
                    [--cert-not-yet-valid] [--cert-self-signed]

Serves every service over one HTTPS listener on 127.0.0.1, with a throwaway CA and server
certificate made at start. Strict: a request that differs from the described wire form
(method, target, protocol version, headers, exact Content-Length, JSON body, multipart
layout) is answered with status 400 and the reason goes into the journal.

Options
  --help              this text
  --port N            port to listen on; 0 (default) picks a free port
  --state-dir DIR     folder for ca.pem, server.pem, server.key, journal.jsonl and
                      ready.json = {"port":N,"caFile":"...","pid":P,"baseUrl":"..."}, written
                      once listening (default: a new folder under $TMPDIR or /tmp)
  --scenario FILE     scenario JSON (below); default: every call succeeds
  --lifetime SECONDS  stop by itself after this time (default 900); SIGTERM/SIGINT stop earlier
  --cert-host NAME    issue the server certificate for NAME instead of localhost/127.0.0.1
  --cert-expired      server certificate whose validity ended yesterday
  --cert-untrusted    server certificate signed by a second CA that is not in ca.pem
  --cert-not-yet-valid  server certificate whose validity begins tomorrow
  --cert-self-signed  server certificate signed by its own key

Trust the CA with SSL_CERT_FILE=DIR/ca.pem (or curl --cacert DIR/ca.pem). The base address
of every service is https://localhost:PORT.

Endpoints (render side HTTP/1.0, file side HTTP/1.1)
  POST /v3/api/oauth2/token                   account token (form: grant_type, username, password;
                                              optional "authorization: Basic" URL-safe Base64)
  GET  /kvx/aaa/oauth2/token?type=0&userToken=T   service token ("authorization: bearer T")
  POST /kvx/image/v2/jobs                     create job ({"name":...}, "Bearer" service token)
  PUT  /kvx/image/jobs/JOB/uploading?percentage=N   upload progress ("Content-Length: 0")
  PUT  /kvx/image/v2/jobs/JOB/uploaded?fileId=F     submit task (compact JSON of string members,
                                              ascending names, no "password")
  PUT  /upload?name=NAME                      direct upload ("Bearer" access token)
  GET  /upload/policy?name=NAME               upload policy ("Bearer" access token)
  POST /bucket                                multipart form under the policy
Control (not journaled)
  POST /_sim/scenario                         replace the scenario (body: scenario JSON)
  GET  /_sim/journal                          the journal, JSON lines

Journal (journal.jsonl): one object per request: seq, time, call, method, target, version,
headers, client ("curl" or "other"), relaxedForCurl, checks (derived facts), body (parsed JSON;
uploads as size + sha256), status, answer, reason (why 400), outcome ("answered", "reset",
"error"). Secrets never appear: the authorization header and userToken are "<redacted>";
checks carry booleans and SHA-256 fingerprints instead (appKey, appSecretSha256, passwordSha256,
passwordMatches, tokenValid, hasPassword, ...).

Scenario (every member optional; unknown members are refused; "{base}" = https://localhost:PORT)
  {
    "account": {"userToken": "sim-user-token",          issued by the account token call
                "username": "...", "password": "...",   when set, must match (else code 1001)
                "appKey": "...", "appSecret": "..."},   when set, must match (else code 1002)
    "service": {"token": "sim-jwt-token", "accessToken": "sim-access-token",
                "jobBaseUrl": "{base}", "fileBaseUrl": "{base}", "renderBaseUrl": "{base}"},
    "jobIds": [1001, "57", 0, -1],       "id" answered to successive job creations (any JSON
                                          value), then 1001, 1002, ...
    "fileIds": ["file-a"],                file ids of successive uploads, then file-1, file-2, ...
    "taskAnswers": ["12345", "{}"],       bodies of successive task answers, then the job id
    "policy": {"host": "{base}/bucket", "policy": "...", "accessId": "...", "signature": "...",
               "callbackBody": "...", "objectKey": "scenes/{name}"},
    "uploads": {"resetFirst": 0, "resetAfterBytes": 65536,  reset (RST) upload n when n < resetFirst
                "failFirst": 0, "failStatus": 500},         then fail n < resetFirst + failFirst
    "calls": {                            per endpoint: accountToken, serviceToken, createJob,
                                          progress, submitTask, upload, policy, bucket
      "createJob": {"status": 503, "reason": "Service Unavailable"},   object = every call
      "upload": [{}, {"code": "quota.exceeded", "message": "no space"}] array = successive calls
    }
  }
  A rule may hold: "status", "reason", "code" and "message" (replace those members of the
  default answer), "omit": ["data", "fileBaseUrl", ...] (drop members, also inside "data"),
  "answer" (the whole answer: a JSON value, or a string sent as raw text), "malformedJson": true
  (cut the answer), "delayMs" (wait before answering, after reading the request), "dripMs" (send the
  answer's body one byte every dripMs milliseconds), "floodBytes": N (a body of N filler bytes
  instead of the answer, e.g. 1073741824), "floodChunked": true (that body in chunked coding,
  without a Content-Length), "cutAnswer": true (announce the whole answer, send half, close),
  "headers": {"Location": "...", "Content-Length": ["5", "7"]} (set after the usual headers; a list
  sends the header once per value).
  Drip-fed and flooded answers stop when the client goes away.

curl recipes (curl may send its own User-Agent, Accept and Expect: 100-continue; those are
accepted for curl only and recorded under relaxedForCurl):
  direct upload:
    curl --cacert DIR/ca.pem -T FILE -H 'Content-Type: application/octet-stream' \
         -H 'authorization: Bearer sim-access-token' 'https://localhost:PORT/upload?name=FILE.zip'
  bucket form (field values from the scenario's policy; --form-string keeps ';' literal):
    curl --cacert DIR/ca.pem --form-string key=scenes/FILE.zip --form-string name=FILE.zip \
         --form-string 'Content-Disposition=attachment;filename=FILE.zip' \
         --form-string success_action_status=200 --form-string OSSAccessKeyId=SIMACCESSID0001 \
         --form-string policy=eyJleHBpcmF0aW9uIjoiMjA5OS0wMS0wMVQwMDowMDowMFoifQ== \
         --form-string Signature=c2ltdWxhdGVkLXNpZ25hdHVyZQ== \
         --form-string callback=eyJjYWxsYmFja1VybCI6Imh0dHBzOi8vbG9jYWxob3N0L2NhbGxiYWNrIn0= \
         -F 'file=@PATH;filename=FILE.zip;type=application/octet-stream' https://localhost:PORT/bucket
)";
}

}  // namespace kestrova_sim
