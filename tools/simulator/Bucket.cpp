/*
 * Plays the storage bucket that takes a file as a multipart form. handleBucket() reads the body as
 * a stream: first the text fields in a fixed order, then the file part, which is hashed and
 * counted as it passes and not collected here. What arrived is recorded, then compared with the
 * scenario's policy, and at last a planned failure or a success is answered. The parts can only be
 * read in the order they arrive, so the order of the reading steps is the order the form must
 * have.
 */
#include "Endpoints.h"
#include "FileAnswers.h"
#include "MultipartStream.h"
#include "HashingPipeline.h"
#include "UploadBody.h"
#include "WireForm.h"

#include <Poco/JSON/Object.h>

namespace kestrova_sim {
namespace {

using Poco::JSON::Object;

// Limits one text field, since its value is collected in memory. The file part is read without
// such a limit.
constexpr std::uint64_t kMaxFieldSize = 64 * 1024;

// The text fields a form must have, in the order they must arrive. checkAgainstPolicy() looks up
// these same names, so one removed here would be missing there.
const std::vector<std::string>& formFieldOrder() {
    static const std::vector<std::string> names{
        "key",       "name",    "Content-Disposition", "success_action_status", "OSSAccessKeyId", "policy",
        "Signature", "callback"};
    return names;
}

std::string boundaryOf(const std::string& contentType) {
    const std::string prefix = "multipart/form-data; boundary=";
    require(contentType.compare(0, prefix.size(), prefix) == 0,
            "Content-Type \"" + contentType + "\" where \"multipart/form-data; boundary=...\" is described");
    const std::string boundary = contentType.substr(prefix.size());
    // 70 characters is the limit RFC 2046 sets for a boundary.
    require(!boundary.empty() && boundary.size() <= 70, "boundary must have 1 to 70 characters");
    // A quote would also fail the character test below; this check comes first to give a clearer
    // message.
    require(boundary.front() != '"', "boundary is put in quotes");
    for (char c : boundary) {
        // The cast matters because std::isalnum is undefined for negative values, which a plain
        // char can hold for bytes above 127.
        require(std::isalnum(static_cast<unsigned char>(c)) ||
                    std::string("'()+_,-./:=?").find(c) != std::string::npos,
                std::string("boundary has the character '") + c + "'");
    }
    return boundary;
}

// The header name may be in any case, but its value must match to the letter, including the one
// blank after the semicolon.
void expectFieldHeaders(const std::vector<MultipartStream::Header>& headers, const std::string& field) {
    require(headers.size() == 1 && toLower(headers[0].first) == "content-disposition" &&
                headers[0].second == "form-data; name=\"" + field + "\"",
            "part for \"" + field + "\" must carry only \"Content-Disposition: form-data; name=\\\"" + field +
                "\\\"\"");
}

std::string fileNameOfFilePart(const std::vector<MultipartStream::Header>& headers) {
    // With exactly two headers, a repeated or foreign one leaves disposition or type empty, and
    // the checks below refuse it.
    require(headers.size() == 2, "file part must carry Content-Disposition and Content-Type only");
    std::string disposition, type;
    for (const auto& header : headers) {
        const std::string name = toLower(header.first);
        if (name == "content-disposition") disposition = header.second;
        if (name == "content-type") type = header.second;
    }
    require(type == "application/octet-stream", "file part Content-Type is not \"application/octet-stream\"");
    const std::string prefix = "form-data; name=\"file\"; filename=\"";
    // The prefix itself ends in a quote, so the closing quote counts only if the text is longer
    // than the prefix. Without that test the length computed below would wrap around when nothing
    // follows the prefix. For a.txt the rest is six characters with the quote, and five are
    // returned.
    require(disposition.size() > prefix.size() && disposition.compare(0, prefix.size(), prefix) == 0 &&
                disposition.back() == '"',
            "file part Content-Disposition \"" + disposition +
                "\" is not form-data; name=\"file\"; filename=\"...\"");
    return disposition.substr(prefix.size(), disposition.size() - prefix.size() - 1);
}

// The bucket accepts the form only with the values of the policy the file service issued.
void checkAgainstPolicy(Exchange& exchange, const Object& fields, const std::string& fileName) {
    const Scenario::Policy& policy = exchange.scenario().policy;
    const auto field = [&](const char* name) { return fields.getValue<std::string>(name); };
    // Ties the name field to the file part first, as the key and Content-Disposition checks below
    // build their expected values from the same file name.
    require(field("name") == fileName, "field \"name\" differs from the file part's file name");
    require(field("key") == objectKeyFor(policy, fileName), "field \"key\" is not the policy's objectKey");
    require(field("Content-Disposition") == "attachment;filename=" + fileName,
            "field \"Content-Disposition\" is not \"attachment;filename=\" and the file name");
    require(field("success_action_status") == "200", "field \"success_action_status\" is not \"200\"");
    require(field("OSSAccessKeyId") == policy.accessId,
            "field \"OSSAccessKeyId\" is not the policy's accessId");
    require(field("policy") == policy.policy, "field \"policy\" is not the issued policy");
    require(field("Signature") == policy.signature, "field \"Signature\" is not the policy's signature");
    require(field("callback") == policy.callbackBody, "field \"callback\" is not the policy's callbackBody");
}

}  // namespace

void handleBucket(Exchange& exchange) {
    exchange.expectVersion("HTTP/1.1");
    exchange.expectHeaders({{"Content-Type", std::nullopt}}, BodyRule::Sized);
    const std::string boundary = boundaryOf(exchange.header("Content-Type"));
    // The plan is needed before the body is touched, because the source takes its reset point from
    // it.
    const UploadPlan plan = planUpload(exchange);

    BodySource source(exchange.bodyStream(), exchange.contentLength(), plan.resetAfterBytes);
    MultipartStream form(source, boundary);
    form.readOpening();
    Object::Ptr fields(new Object(Poco::JSON_PRESERVE_KEY_ORDER));
    for (const std::string& name : formFieldOrder()) {
        expectFieldHeaders(form.readPartHeaders(), name);
        std::string value;
        // readPartContent() tells whether another part follows. After a text field one must, since
        // the file part comes last; after the file part none may.
        require(form.readPartContent([&](const char* data, std::size_t size) { value.append(data, size); },
                                     kMaxFieldSize),
                "form ends after the field \"" + name + "\"; the file part is missing");
        fields->set(name, value);
    }
    const std::string fileName = fileNameOfFilePart(form.readPartHeaders());
    HashingPipeline digest(kUploadBlockSize, 4);
    std::uint64_t fileSize = 0;
    const bool more = form.readPartContent(
        [&](const char* data, std::size_t size) {
            digest.write(data, size);
            fileSize += size;
        },
        UINT64_MAX);
    require(!more, "parts after the file part");
    exchange.requireNothingBeyondBody();

    Object::Ptr file(new Object(Poco::JSON_PRESERVE_KEY_ORDER));
    file->set("name", fileName);
    file->set("size", static_cast<Poco::UInt64>(fileSize));
    file->set("sha256", digest.hexDigest());
    Object::Ptr body(new Object(Poco::JSON_PRESERVE_KEY_ORDER));
    // This size counts the body bytes consumed, with boundaries, part headers and fields, so it is
    // larger than the file's own size above.
    body->set("size", static_cast<Poco::UInt64>(source.consumed()));
    body->set("fields", fields);
    body->set("file", file);
    // Recorded before the policy check, so that a form with a wrong field can still be looked at
    // afterwards.
    exchange.recordBody(body);
    checkAgainstPolicy(exchange, *fields, fileName);

    // A planned failure is answered only after the form was read in full and passed the checks. It
    // takes no rule and issues no file id.
    if (plan.fail) return answerPlannedFailure(exchange, plan);
    const CallRule rule = exchange.nextRule();
    answerUploaded(exchange, rule, issueFileId(exchange));
}

}  // namespace kestrova_sim
