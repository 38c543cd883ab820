/*
 * Sends requests over TLS to a simulator running as a separate process and checks both the answer
 * and the journal record it leaves. A Request holds the wire form; send passes it through an HTTPS
 * client, sendRaw writes bytes unchanged, and runProgram starts curl or the simulator binary
 * itself. SimulatorTest shares one process and loads an empty scenario before each test, while the
 * certificate cases start a process of their own. Since lastRecord reads the newest journal entry,
 * it has to follow directly after the request it is meant to describe.
 */
#include "tests/support/SimulatorProcess.h"

#include <Poco/Net/NetException.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/SHA2Engine.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>

namespace {

using Poco::JSON::Object;

struct Answer {
    int status = 0;
    std::string body;
};

// The helpers below fill this by position in braces, so a new member belongs at the end, with a
// default. Headers are a list and not a map, because order, spelling and repetition are part of
// what is tested.
struct Request {
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Has an effect only while chunked is false; send looks at chunked first. Setting it to false
    // leaves out the Content-Length header.
    bool sendLength = true;
    bool chunked = false;
};

Poco::Net::Context::Ptr trustingContext(const std::string& caFile) {
    Poco::Net::Context::Params params;
    params.caLocation = caFile;
    params.verificationMode = Poco::Net::Context::VERIFY_STRICT;
    // With the system's certificate store left out, only the given CA file can vouch for the
    // server. Otherwise the certificate tests would depend on the machine they run on.
    params.loadDefaultCAs = false;
    return new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params);
}

Answer send(const SimulatorProcess& sim, const Request& wire) {
    // Each call opens its own session, so a broken connection cannot affect the next request. The
    // host name given here is also the one the certificate is checked against.
    Poco::Net::HTTPSClientSession session("localhost", static_cast<Poco::UInt16>(sim.port()),
                                          trustingContext(sim.caFile()));
    // Turns a simulator that stops answering into an exception after 20 seconds instead of a
    // hanging test run.
    session.setTimeout(Poco::Timespan(20, 0));
    Poco::Net::HTTPRequest request(wire.method, wire.target, wire.version);
    // Adding keeps the name's spelling and allows repeats, which the strictness cases depend on.
    for (const auto& header : wire.headers) request.add(header.first, header.second);
    if (wire.chunked) {
        request.setChunkedTransferEncoding(true);
    } else if (wire.sendLength) {
        request.setContentLength(static_cast<std::streamsize>(wire.body.size()));
    }
    session.sendRequest(request) << wire.body;
    Poco::Net::HTTPResponse response;
    std::istream& stream = session.receiveResponse(response);
    Answer answer;
    answer.status = response.getStatus();
    // The body has to be read to its end here, because the stream belongs to the session, which is
    // destroyed on return.
    Poco::StreamCopier::copyToString(stream, answer.body);
    return answer;
}

// Sends bytes exactly as given (for forms an HTTP client library would not produce) and returns
// the status of the answer.
int sendRaw(const SimulatorProcess& sim, const std::string& bytes) {
    // The connection goes to the address, but the name "localhost" is handed over separately for
    // certificate checking.
    Poco::Net::SecureStreamSocket socket(
        Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(sim.port())), "localhost",
        trustingContext(sim.caFile()));
    socket.setReceiveTimeout(Poco::Timespan(20, 0));
    // A single call may accept only part of the data, so the loop advances by the number of bytes
    // actually taken.
    for (std::size_t sent = 0; sent < bytes.size();) {
        sent += static_cast<std::size_t>(
            socket.sendBytes(bytes.data() + sent, static_cast<int>(bytes.size() - sent)));
    }
    std::string answer;
    char buffer[4096];
    // Reading stops once the first line is complete or the peer closes. The search comes before
    // the receive, so no further read is started, and perhaps left waiting for the timeout, when
    // the status is already there.
    for (int got; answer.find("\r\n") == std::string::npos &&
                  (got = socket.receiveBytes(buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    // In "HTTP/1.0 200 OK" the version takes positions 0 to 7 and the blank position 8, so the
    // code starts at 9. Anything too short to hold a code gives -1, which matches no expected
    // status.
    return answer.size() > 12 ? std::stoi(answer.substr(9, 3)) : -1;
}

std::string sha256Hex(const std::string& bytes) {
    Poco::SHA2Engine engine(Poco::SHA2Engine::SHA_256);
    engine.update(bytes);
    return Poco::DigestEngine::digestToHex(engine.digest());
}

// The fixed seed gives the same content in each run, and a shorter result is a prefix of a longer
// one. Taking the low byte of each number also produces zeros and line breaks, so handling that
// treats the content as text would show up in the hash.
std::string randomBytes(std::size_t size) {
    std::mt19937 generator(42);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

Object::Ptr lastRecord(const SimulatorProcess& sim) {
    const auto records = sim.journal();
    // Calling back() on an empty list is undefined; the exception fails the test with a clear
    // message instead.
    if (records.empty()) throw std::runtime_error("journal is empty");
    return records.back();
}

// Follows a dotted path through nested objects: "body.file.sha256" enters body, then file, and
// reads sha256. A missing step gives "<no path>" with the full path in it, so a failed comparison
// names what was absent, and a test can also assert absence. Keys that contain a dot cannot be
// reached.
std::string text(const Object::Ptr& object, const std::string& path) {
    Object::Ptr current = object;
    std::string rest = path;
    for (std::size_t dot; (dot = rest.find('.')) != std::string::npos; rest = rest.substr(dot + 1)) {
        current = current->getObject(rest.substr(0, dot));
        if (!current) return "<no " + path + ">";
    }
    return current->has(rest) ? current->get(rest).toString() : "<no " + path + ">";
}

// Runs a program to completion (bounded by its own options) with its output in a file; returns
// the exit status, or -1 when it could not run.
int runProgram(std::vector<std::string> arguments, const std::string& outputFile) {
    std::vector<char*> argv;
    // The pointers lead into the strings of the by-value parameter, so that vector must not change
    // until the program has been started.
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    // The spawn call finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added. Standard output must point to the file before
    // standard error is duplicated from it, or error messages would go to the test's own output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // Released before the failure check so that both ways out free it.
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, not -1 with errno, hence the test against 0.
    if (failed != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status and also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened yields an empty string, not an error.
std::string readWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Wire forms as the client sends them, as a baseline for the strictness cases.
Request createJob() {
    // Tests edit this form by position: headers[0] is the content type and headers[1], the last
    // one, the authorization. The version, the lower-case header name and the JSON without blanks
    // are each broken by a case below.
    return {"POST",
            "/kvx/image/v2/jobs",
            "HTTP/1.0",
            {{"Content-Type", "application/json"}, {"authorization", "Bearer sim-jwt-token"}},
            "{\"name\":\"project\"}"};
}

Request upload(const std::string& body) {
    // The name decodes to "scene " followed by the UTF-8 bytes C3 A4 and ".zip". The blank is
    // written as %20 and the hex digits are upper case, as the strict check demands.
    return {"PUT",
            "/upload?name=scene%20%C3%A4.zip",
            "HTTP/1.1",
            {{"Content-Type", "application/octet-stream"}, {"authorization", "Bearer sim-access-token"}},
            body};
}

Request submitTask(const std::string& body) {
    return {"PUT",
            "/kvx/image/v2/jobs/1001/uploaded?fileId=file-1",
            "HTTP/1.0",
            {{"Content-Type", "application/json"}, {"authorization", "Bearer sim-jwt-token"}},
            body};
}

// The process is shared by the whole suite, so its journal grows from test to test and the port
// stays the same. Tests may therefore look at the newest record but must not count records from
// the start.
class SimulatorTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { sim_ = new SimulatorProcess(); }
    static void TearDownTestSuite() {
        delete sim_;
        sim_ = nullptr;
    }
    // Without this, failures or ids set up by one test would carry over into the next.
    void SetUp() override { sim_->setScenario("{}"); }

    // Static because the test framework builds a new fixture object for each test, while the
    // process has to outlive them.
    static SimulatorProcess* sim_;
};

SimulatorProcess* SimulatorTest::sim_ = nullptr;

TEST_F(SimulatorTest, DirectUploadIsHashedAndJournaledWithTheDecodedName) {
    // The extra 17 bytes keep the size from being a multiple of common buffer sizes, so a partly
    // filled last block has to be hashed too.
    const std::string content = randomBytes(3 * 1024 * 1024 + 17);
    const Answer answer = send(*sim_, upload(content));
    EXPECT_EQ(200, answer.status);
    EXPECT_EQ("{\"code\":\"success\",\"message\":\"ok\",\"data\":{\"fileId\":\"file-1\"}}", answer.body);

    const Object::Ptr record = lastRecord(*sim_);
    EXPECT_EQ("upload", text(record, "call"));
    EXPECT_EQ("HTTP/1.1", text(record, "version"));
    EXPECT_EQ(std::to_string(content.size()), text(record, "body.size"));
    EXPECT_EQ(sha256Hex(content), text(record, "body.sha256"));
    EXPECT_EQ("scene \xC3\xA4.zip", text(record, "checks.fileName"));
    EXPECT_EQ("true", text(record, "checks.tokenValid"));
    // The record shows that the header was present without revealing the token; checks.tokenValid
    // carries the result of comparing it.
    EXPECT_EQ("<redacted>", text(record, "headers.authorization"));
}

TEST_F(SimulatorTest, WireFormsThatDifferFromTheDescriptionGet400WithTheReason) {
    struct Case {
        const char* what;
        Request request;
        const char* reason;
    };
    // Each case starts from an accepted form and breaks one rule, so the reason in the journal can
    // be tied to that change.
    std::vector<Case> cases;
    Request request = createJob();
    request.version = "HTTP/1.1";
    cases.push_back({"render call in HTTP/1.1", request, "protocol version HTTP/1.1"});
    request = createJob();
    // Ordinary HTTP treats header names as case-insensitive; the simulator is stricter and must
    // object to the capital letter alone.
    request.headers[1] = {"Authorization", "Bearer sim-jwt-token"};
    cases.push_back({"header name not in lower case", request, "header name \"Authorization\""});
    request = createJob();
    request.headers[1] = {"authorization", "bearer sim-jwt-token"};
    cases.push_back({"lower-case scheme word", request, "does not start with \"Bearer \""});
    request = createJob();
    // The authorization header is last in the list, so this removes it and leaves the content
    // type.
    request.headers.pop_back();
    cases.push_back({"no authorization", request, "header \"authorization\" missing"});
    request = createJob();
    request.headers.push_back({"User-Agent", "test"});
    cases.push_back({"extra header", request, "unexpected header \"User-Agent\""});
    request = createJob();
    request.body = "{\"name\": \"project\"}";
    cases.push_back({"JSON with blanks", request, "not compact"});
    request = createJob();
    request.body = "{\"name\":\"project\",\"x\":\"y\"}";
    cases.push_back({"extra member", request, "single string member"});
    request = createJob();
    request.method = "PUT";
    cases.push_back({"wrong method", request, "method PUT where POST is described"});
    request = createJob();
    request.target = "/kvx/image/v3/jobs";
    cases.push_back({"unknown target", request, "no described endpoint"});
    cases.push_back({"task with password", submitTask("{\"password\":\"hunter2\",\"projectname\":\"p\"}"),
                     "carries the member \"password\""});
    // "projectname" stands before "camera_ver", but the byte for c (0x63) is lower than the one
    // for p (0x70), so the order is descending.
    cases.push_back({"task members unsorted", submitTask("{\"projectname\":\"p\",\"camera_ver\":\"0\"}"),
                     "ascending byte order"});
    cases.push_back({"task member not a string", submitTask("{\"camera_ver\":0}"), "not a JSON string"});
    request = upload("abc");
    // %2e stands for a dot, which is an unreserved URL character and so has to appear as itself.
    request.target = "/upload?name=a%2ezip";
    cases.push_back({"unreserved byte percent-encoded", request, "not percent-encoded byte by byte"});
    request = upload("abc");
    // The bytes are the same as with %C3%A4, so comparing decoded names would not notice the
    // difference; the check has to look at the encoded text.
    request.target = "/upload?name=%c3%a4.zip";
    cases.push_back({"lower-case hex digits", request, "not percent-encoded byte by byte"});
    request = upload("abc");
    request.chunked = true;
    cases.push_back({"chunked upload", request, "Transfer-Encoding \"chunked\""});
    request = upload("abc");
    request.headers[0].second = "application/zip";
    cases.push_back({"other content type", request, "header \"Content-Type\" is \"application/zip\""});
    // The final false turns sendLength off, so the empty body goes out with no Content-Length
    // header at all.
    request = {"PUT",      "/kvx/image/jobs/1001/uploading?percentage=5",
               "HTTP/1.0", {{"Content-Type", "application/json"}, {"authorization", "Bearer sim-jwt-token"}},
               "",         false};
    cases.push_back({"progress without Content-Length 0", request, "\"Content-Length: 0\" missing"});

    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        const Answer answer = send(*sim_, item.request);
        EXPECT_EQ(400, answer.status);
        // Refused requests are journaled too, so the newest record belongs to the request just
        // sent.
        const Object::Ptr record = lastRecord(*sim_);
        EXPECT_EQ(400, record->getValue<int>("status"));
        // Only a fragment is searched for, which leaves the rest of the message free to change;
        // the full reason is printed on failure.
        EXPECT_NE(std::string::npos, text(record, "reason").find(item.reason)) << text(record, "reason");
    }
    // The refused task carried a password, and refusing it must not echo the value into the
    // program's output.
    EXPECT_EQ(std::string::npos, sim_->output().find("hunter2"));
}

TEST_F(SimulatorTest, BodyLongerThanItsContentLengthIsRefused) {
    // The first body is exactly 15 bytes long. The second adds the 7 bytes of {"x":1} under the
    // same header, and only the raw sender can produce such a mismatch.
    const std::string head =
        "POST /kvx/image/v2/jobs HTTP/1.0\r\nHost: localhost\r\nContent-Type: application/json\r\n"
        "authorization: Bearer sim-jwt-token\r\nContent-Length: 15\r\n\r\n";
    EXPECT_EQ(200, sendRaw(*sim_, head + "{\"name\":\"proj\"}"));
    EXPECT_EQ(400, sendRaw(*sim_, head + "{\"name\":\"proj\"}{\"x\":1}"));
    EXPECT_NE(std::string::npos,
              text(lastRecord(*sim_), "reason").find("more bytes than the Content-Length"));
}

TEST_F(SimulatorTest, AccountTokenChecksTheUrlSafeBasicCredentialWithoutJournalingSecrets) {
    // These characters are chosen for their bits. The first three bytes, 6B 7E 7E, split into the
    // 6-bit values 26, 55, 57 and 62, giving "a35-" in the URL-safe alphabet and "a35+" in the
    // standard one.
    sim_->setScenario(R"({"account":{"appKey":"k~~","appSecret":"s?>","password":"p w"}})");
    // "k~~:s?>" gives "+" and "/" in standard Base64 and "-" and "_" in the URL-safe form.
    Request request{
        "POST",
        "/v3/api/oauth2/token",
        "HTTP/1.0",
        {{"Content-Type", "application/x-www-form-urlencoded"}, {"authorization", "Basic a35-OnM_Pg=="}},
        "grant_type=password&username=bob&password=p%20w"};
    Answer answer = send(*sim_, request);
    EXPECT_EQ(200, answer.status);
    EXPECT_EQ("{\"code\":0,\"message\":\"ok\",\"data\":{\"access_token\":\"sim-user-token\"}}", answer.body);
    Object::Ptr record = lastRecord(*sim_);
    EXPECT_EQ("k~~", text(record, "checks.appKey"));
    EXPECT_EQ("true", text(record, "checks.appSecretMatches"));
    EXPECT_EQ("true", text(record, "checks.passwordMatches"));
    EXPECT_EQ("<redacted>", text(record, "body.password"));

    // The same credential in the standard alphabet: it decodes to equal bytes, so the refusal
    // rests on the spelling alone.
    request.headers[1].second = "Basic a35+OnM/Pg==";
    answer = send(*sim_, request);
    EXPECT_EQ(400, answer.status);
    EXPECT_NE(std::string::npos, text(lastRecord(*sim_), "reason").find("URL-safe"));

    // Leaving out the authorization header is an accepted form, recorded as hasAuthorization
    // false. The failed login is reported by the code in the body, while the HTTP status stays
    // 200.
    request.headers.pop_back();
    request.body = "grant_type=password&username=bob&password=wrong";
    answer = send(*sim_, request);
    EXPECT_EQ(200, answer.status);
    EXPECT_NE(std::string::npos, answer.body.find("\"code\":1002"));
    EXPECT_EQ("false", text(lastRecord(*sim_), "checks.hasAuthorization"));

    // The raw file is searched, not the parsed records, so a secret would be found in whatever
    // member it ended up. The password is looked for both decoded and as sent.
    std::ifstream file(sim_->stateDir() + "/journal.jsonl");
    const std::string journal((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const char* secret : {"p w", "p%20w", "s?>", "a35-OnM_Pg==", "sim-user-token"}) {
        EXPECT_EQ(std::string::npos, journal.find(secret)) << secret;
    }
}

TEST_F(SimulatorTest, BucketTakesTheDescribedFormAndRefusesAnotherFieldOrder) {
    const std::string content = randomBytes(200000);
    // Builds the multipart body by hand, because the order of the parts and their exact bytes are
    // what is being tested.
    const auto post = [&](const std::vector<std::pair<std::string, std::string>>& fields) {
        const std::string boundary = "sim-test-boundary-0123";
        std::string body;
        // A part is a delimiter line, its header, an empty line and the value, with the line break
        // after the value belonging to the next delimiter.
        for (const auto& field : fields) {
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field.first +
                    "\"\r\n\r\n" + field.second + "\r\n";
        }
        // The file comes after all the fields, and the two hyphens behind the last boundary close
        // the body.
        body += "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a b.zip\"\r\n" +
                "Content-Type: application/octet-stream\r\n\r\n" + content + "\r\n--" + boundary + "--\r\n";
        return send(*sim_, {"POST",
                            "/bucket",
                            "HTTP/1.1",
                            {{"Content-Type", " multipart/form-data; boundary=" + boundary}},
                            body})
            .status;
    };
    std::vector<std::pair<std::string, std::string>> fields{
        {"key", "scenes/a b.zip"},
        {"name", "a b.zip"},
        {"Content-Disposition", "attachment;filename=a b.zip"},
        {"success_action_status", "200"},
        {"OSSAccessKeyId", "SIMACCESSID0001"},
        {"policy", "eyJleHBpcmF0aW9uIjoiMjA5OS0wMS0wMVQwMDowMDowMFoifQ=="},
        {"Signature", "c2ltdWxhdGVkLXNpZ25hdHVyZQ=="},
        {"callback", "eyJjYWxsYmFja1VybCI6Imh0dHBzOi8vbG9jYWxob3N0L2NhbGxiYWNrIn0="}};
    EXPECT_EQ(200, post(fields));
    Object::Ptr record = lastRecord(*sim_);
    // This is what text returns for a missing member, so the line asserts that an accepted upload
    // has no reason recorded.
    EXPECT_EQ("<no reason>", text(record, "reason"));
    EXPECT_EQ(sha256Hex(content), text(record, "body.file.sha256"));
    EXPECT_EQ("a b.zip", text(record, "body.file.name"));
    EXPECT_EQ("200", text(record, "body.fields.success_action_status"));

    // The same fields with the same values now begin with "name", so a refusal can come only from
    // the order.
    std::swap(fields[0], fields[1]);
    EXPECT_EQ(400, post(fields));
    EXPECT_NE(std::string::npos, text(lastRecord(*sim_), "reason").find("part for \"key\""));
}

TEST_F(SimulatorTest, ScenarioChoosesIdsAnswersAndFailures) {
    // Lists are used up call by call: the first createJob takes id "57" and the empty override,
    // the second takes -1 and its message. The string id is answered as a string and the number as
    // a number.
    sim_->setScenario(R"({"jobIds":["57",-1], "fileIds":["file-a"],
                          "calls":{"createJob":[{}, {"message":"quota exceeded"}],
                                   "upload":{"code":"quota.exceeded","message":"no space","delayMs":50},
                                   "submitTask":[{"answer":"42 and more"},{"malformedJson":true,"answer":"{}"}]},
                          "uploads":{"failFirst":1,"failStatus":503}})");
    EXPECT_EQ("{\"id\":\"57\",\"message\":\"ok\"}", send(*sim_, createJob()).body);
    EXPECT_EQ("{\"id\":-1,\"message\":\"quota exceeded\"}", send(*sim_, createJob()).body);

    // failFirst is 1, so this upload gets the 503 and the next one goes through. That one still
    // has HTTP status 200, as the configured quota error is carried in the body.
    Answer answer = send(*sim_, upload("first"));
    EXPECT_EQ(503, answer.status);
    answer = send(*sim_, upload("second"));
    EXPECT_EQ(200, answer.status);
    EXPECT_EQ("{\"code\":\"quota.exceeded\",\"message\":\"no space\",\"data\":{\"fileId\":\"file-a\"}}",
              answer.body);

    EXPECT_EQ("42 and more", send(*sim_, submitTask("{\"fileId\":\"file-1\"}")).body);
    // A malformed answer is checked only for its opening brace, so the way in which it is broken
    // stays open.
    EXPECT_EQ("{", send(*sim_, submitTask("{}")).body.substr(0, 1));

    // A misspelt key is refused like text that is not JSON. If it were ignored, a test could run
    // against the default behaviour without anyone noticing.
    EXPECT_THROW(sim_->setScenario(R"({"jobIdz":[1]})"), std::runtime_error);
    EXPECT_THROW(sim_->setScenario("not json"), std::runtime_error);
}

TEST_F(SimulatorTest, ResetMidUploadBreaksTheConnectionAndIsJournaled) {
    sim_->setScenario(R"({"uploads":{"resetFirst":1,"resetAfterBytes":100000}})");
    // The body is 8 MiB and the reset comes after 100000 bytes, so the client is still sending. It
    // may notice the break while writing or while waiting for the answer, hence no particular
    // exception type is asked for.
    EXPECT_ANY_THROW(send(*sim_, upload(randomBytes(8 * 1024 * 1024))));
    Object::Ptr record = lastRecord(*sim_);
    EXPECT_EQ("reset", text(record, "outcome"));
    // resetFirst covered one upload, so this one has to succeed, which also shows that the process
    // survived the reset.
    EXPECT_EQ(200, send(*sim_, upload("after the reset")).status);
}

TEST_F(SimulatorTest, CurlUploadsOfTheSameFormsAreAcceptedAndMarked) {
    const std::string content = randomBytes(3 * 1024 * 1024);
    const std::string file = sim_->stateDir() + "/curl upload.bin";
    // The temporary stream is closed at the end of this statement, so the data is on disk before
    // curl opens the file.
    std::ofstream(file, std::ios::binary) << content;
    const std::string output = sim_->stateDir() + "/curl.out";
    const std::string url = sim_->baseUrl();
    // With --fail, curl exits with an error for HTTP statuses of 400 and above, so exit status 0
    // stands for acceptance. The time limit matters because runProgram waits without one of its
    // own.
    const std::vector<std::string> curl{"curl", "-sS",      "--fail",      "--max-time",
                                        "60",   "--cacert", sim_->caFile()};

    std::vector<std::string> direct = curl;
    // The -T option makes curl send the file as the body of a PUT request.
    direct.insert(direct.end(), {"-T", file, "-H", "Content-Type: application/octet-stream", "-H",
                                 "authorization: Bearer sim-access-token", url + "/upload?name=curl.zip"});
    ASSERT_EQ(0, runProgram(direct, output)) << readWhole(output);
    Object::Ptr record = lastRecord(*sim_);
    EXPECT_EQ("curl", text(record, "client"));
    EXPECT_EQ(sha256Hex(content), text(record, "body.sha256"));
    // curl adds a User-Agent header, which the strict rules refuse from other clients; the record
    // has to name what was let through.
    EXPECT_NE(std::string::npos, text(record, "relaxedForCurl").find("User-Agent"));

    std::vector<std::string> form = curl;
    // --form-string takes its value literally. With -F, the semicolon in the Content-Disposition
    // value would be read as the start of a part option, whereas the file part needs -F for its @
    // and ;type= syntax. The parts are sent in the order given.
    form.insert(form.end(),
                {"--form-string", "key=scenes/curl.zip", "--form-string", "name=curl.zip", "--form-string",
                 "Content-Disposition=attachment;filename=curl.zip", "--form-string",
                 "success_action_status=200", "--form-string", "OSSAccessKeyId=SIMACCESSID0001",
                 "--form-string", "policy=eyJleHBpcmF0aW9uIjoiMjA5OS0wMS0wMVQwMDowMDowMFoifQ==",
                 "--form-string", "Signature=c2ltdWxhdGVkLXNpZ25hdHVyZQ==", "--form-string",
                 "callback=eyJjYWxsYmFja1VybCI6Imh0dHBzOi8vbG9jYWxob3N0L2NhbGxiYWNrIn0=", "-F",
                 "file=@" + file + ";filename=curl.zip;type=application/octet-stream", url + "/bucket"});
    ASSERT_EQ(0, runProgram(form, output)) << readWhole(output);
    record = lastRecord(*sim_);
    EXPECT_EQ("bucket", text(record, "call"));
    EXPECT_EQ(sha256Hex(content), text(record, "body.file.sha256"));

    // curl's own headers are accepted from curl only.
    Request request = upload("x");
    request.headers.push_back({"Accept", "*/*"});
    EXPECT_EQ(400, send(*sim_, request).status);
}

TEST(SimulatorProgram, HelpDocumentsTheScenarioAndBadOptionsAreRefused) {
    const std::string output = ::testing::TempDir() + "/kestrova-sim-help.out";
    // No fixture is needed: the program is expected to print its help and exit without serving
    // anything.
    ASSERT_EQ(0, runProgram({SimulatorProcess::binaryPath(), "--help"}, output));
    const std::string help = readWhole(output);
    for (const char* topic :
         {"--scenario", "--cert-untrusted", "resetFirst", "malformedJson", "jobIds", "curl"}) {
        EXPECT_NE(std::string::npos, help.find(topic)) << topic;
    }
    // Exit status 2 stands for bad usage, here first a port that is not a number and then an
    // unknown option.
    EXPECT_EQ(2, runProgram({SimulatorProcess::binaryPath(), "--port", "http"}, output));
    EXPECT_EQ(2, runProgram({SimulatorProcess::binaryPath(), "--verbose"}, output));
    std::remove(output.c_str());
}

struct CertificateCase {
    const char* what;
    std::vector<std::string> arguments;
    bool accepted;
};

class SimulatorCertificateTest : public ::testing::TestWithParam<CertificateCase> {};

TEST_P(SimulatorCertificateTest, StrictClientAcceptsOnlyTheNormalCertificate) {
    SimulatorProcess::Options options;
    // The certificate is chosen by start arguments, so each variant needs its own process and
    // cannot use the shared one.
    options.arguments = GetParam().arguments;
    options.lifetimeSeconds = 120;
    SimulatorProcess sim(options);
    // Wrapped in a lambda so that the exchange runs inside the expectation that checks its result
    // or its exception.
    const auto attempt = [&] { return send(sim, upload("x")).status; };
    if (GetParam().accepted) {
        EXPECT_EQ(200, attempt());
    } else {
        EXPECT_THROW(attempt(), Poco::Exception);
        // An empty journal shows that the client gave up during the TLS handshake, before any
        // request reached the simulator.
        EXPECT_TRUE(sim.journal().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, SimulatorCertificateTest,
                         ::testing::Values(CertificateCase{"normal", {}, true},
                                           CertificateCase{
                                               "other host", {"--cert-host", "example.test"}, false},
                                           CertificateCase{"expired", {"--cert-expired"}, false},
                                           CertificateCase{"untrusted", {"--cert-untrusted"}, false}),
                         [](const ::testing::TestParamInfo<CertificateCase>& info) {
                             std::string name = info.param.what;
                             // Test names may hold only letters, digits and underscores, so "other
                             // host" becomes "other_host". The cast is needed because isalnum is
                             // undefined for negative char values.
                             for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
