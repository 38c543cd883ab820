#include "client/ExchangeError.h"
#include "client/HttpExchange.h"
#include "client/JsonMembers.h"
#include "client/OperationGuard.h"
#include "client/PasswordDecoding.h"
#include "client/ServiceAddress.h"
#include "client/ServiceAnswers.h"
#include "client/ServiceEndpoints.h"

#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <Poco/NullChannel.h>
#include <Poco/TemporaryFile.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>

namespace vantorel {
namespace {

TEST(DecodePassword, DecodesGroupsAndSkipsBlanksAndLineBreaks) {
    EXPECT_EQ(decodePassword(""), "");
    EXPECT_EQ(decodePassword("c2VjcmV0"), "secret");
    // Blanks and line breaks may fall between groups or, as in the next case, inside one; they
    // don't count towards its four characters.
    EXPECT_EQ(decodePassword("c2Vj\r\ncmV0"), "secret");
    EXPECT_EQ(decodePassword(" c 2 V j\tcmV0 "), "secret");
    EXPECT_EQ(decodePassword("YQ=="), "a");
    EXPECT_EQ(decodePassword("YWI="), "ab");
    EXPECT_EQ(decodePassword("YQ==YWI="), "aab");  // decoding goes on after a padded group
    // The bytes are above 0x7F on purpose: the six-bit values 62, 63, 62, 63 join to FB FF BF, so
    // the result must be treated as bytes, not as text.
    EXPECT_EQ(decodePassword("+/+/"), "\xFB\xFF\xBF");
}

TEST(DecodePassword, MalformedTextIsADataFormatError) {
    // In order: an incomplete group, one character left over after a full group, a character
    // outside the alphabet, padding at the start of a group, and a bad second group after a good
    // one, which must not yield a partial result.
    for (const char* text : {"YWJ", "YWJjZ", "YW*j", "=WJj", "YWJj-A=="})
        EXPECT_THROW(decodePassword(text), Poco::DataFormatException) << text;
}

TEST(JsonMembers, ReadTextAndIntegersByTheSharedRules) {
    auto object =
        json::parseObject(R"({"s":"57","n":42,"big":-9000000000,"bad":"abc","nil":null,"o":{"x":"y"}})");
    EXPECT_EQ(json::readText(object, "s"), "57");
    EXPECT_EQ(json::readText(object, "n"), "42");
    EXPECT_EQ(json::readInt32(object, "s"), 57);
    // The value doesn't fit 32 bits, so it shows that readInt64 doesn't pass through a narrower
    // type.
    EXPECT_EQ(json::readInt64(object, "big"), -9000000000LL);
    EXPECT_THROW(json::readInt32(object, "bad"), Poco::Exception);
    // EXPECT_THROW checks only the type; the try block is needed to compare the message too, and
    // ADD_FAILURE is reached only if nothing was thrown.
    try {
        json::readText(object, "absent");
        ADD_FAILURE();
    } catch (const Poco::Exception& error) {
        EXPECT_EQ(error.message(), "Can not convert empty value.");
    }
    EXPECT_THROW(json::readText(object, "nil"), Poco::Exception);
    EXPECT_EQ(json::readText(json::readObject(object, "o"), "x"), "y");
    // A member that is absent or not an object gives a null pointer instead of an exception.
    // Reading text through that null pointer then throws, so nested reads can be chained without a
    // check in between.
    EXPECT_TRUE(json::readObject(object, "s").isNull());
    EXPECT_TRUE(json::readObject(object, "absent").isNull());
    EXPECT_THROW(json::readText(json::readObject(object, "absent"), "x"), Poco::Exception);
}

TEST(JsonMembers, TopLevelMustBeAnObject) {
    EXPECT_THROW(json::parseObject("[1,2]"), Poco::Exception);
    EXPECT_THROW(json::parseObject("not json"), Poco::Exception);
    EXPECT_THROW(json::parseObject(""), Poco::Exception);
}

TEST(HttpExchange, RequestTargetKeepsPathAndQueryAsWritten) {
    EXPECT_EQ(HttpExchange::requestTarget("https://host:8443"), "/");
    EXPECT_EQ(HttpExchange::requestTarget("https://host:8443/"), "/");
    EXPECT_EQ(HttpExchange::requestTarget("https://host?a=1"), "/?a=1");
    // The escapes must survive: decoding %2F would split the id "a/b" into two path segments.
    EXPECT_EQ(HttpExchange::requestTarget("HTTP://host/kvx/jobs/a%2Fb/uploaded?fileId=x%20y"),
              "/kvx/jobs/a%2Fb/uploaded?fileId=x%20y");
    EXPECT_EQ(HttpExchange::requestTarget("https://host/p#fragment"), "/p");
}

TEST(ServiceEndpoints, EveryPathIsBuiltFromItsBaseWithEncodedIds) {
    // In a query, a raw plus sign may be read as a blank, hence %2B.
    EXPECT_EQ(serviceTokenUrl("https://h", "t+k/n"),
              "https://h/kvx/aaa/oauth2/token?type=0&userToken=t%2Bk%2Fn");
    EXPECT_EQ(createJobUrl("https://j"), "https://j/kvx/image/v2/jobs");
    EXPECT_EQ(uploadProgressUrl("https://j", "a/b", 35),
              "https://j/kvx/image/jobs/a%2Fb/uploading?percentage=35");
    EXPECT_EQ(submitTaskUrl("https://j", "57", "f 1"),
              "https://j/kvx/image/v2/jobs/57/uploaded?fileId=f%201");
    // The accented letter is two UTF-8 bytes, and each is escaped separately.
    EXPECT_EQ(directUploadUrl("https://f", "job 1\xC3\xA9.zip"), "https://f/upload?name=job%201%C3%A9.zip");
    EXPECT_EQ(uploadPolicyUrl("https://f", "a&b.zip"), "https://f/upload/policy?name=a%26b.zip");
}

TEST(ServiceAddress, OnlyHttpsAddressesAndNoTrailingSlash) {
    for (const char* address : {"https://h", "HTTPS://h:8443", "Https://h/base", "https://127.0.0.1:1"})
        EXPECT_TRUE(isHttpsAddress(address)) << address;
    for (const char* address : {"", "http://h", "HTTP://h", "ftp://h", "h", "//h", "https:/h", "https://",
                                "https:///p", "httpsx://h", " https://h"})
        EXPECT_FALSE(isHttpsAddress(address)) << address;
    EXPECT_EQ(withoutTrailingSlash("https://h/"), "https://h");
    EXPECT_EQ(withoutTrailingSlash("https://h//"), "https://h");
    EXPECT_EQ(withoutTrailingSlash("https://h/base"), "https://h/base");
    EXPECT_EQ(withoutTrailingSlash(""), "");
}

// An error's text in a failure line: an exchange's message says it all; others keep their kind.
TEST(OperationGuard, FailureTextOfEachKindOfError) {
    struct Case {
        std::function<void()> fail;
        const char* text;
    };
    const Case cases[] = {
        {[] { throw ExchangeError("could not reach h:1: the connection was refused"); },
         "could not reach h:1: the connection was refused"},
        {[] { throw Poco::FileNotFoundException("/x"); }, "File not found: /x"},
        {[] { throw std::bad_alloc(); }, "out of memory"},
        {[] { throw std::runtime_error("plain"); }, "plain"},
    };
    for (const Case& c : cases) {
        // Both lambdas return a string, so the handler's text becomes the result. If a case didn't
        // throw, "no failure" would come back and the comparison would show it.
        const std::string text = guardOperation(
            [&] {
                c.fail();
                return std::string("no failure");
            },
            [](const std::string& failure) { return failure; });
        EXPECT_EQ(text, c.text);
    }
}

// The line of an HTTP error: status, reason, and the service's own words when it has any, from the
// first of "message", "msg", "error" or else the first text line; at most 200 characters, control
// characters escaped, the run's secrets hidden.
// A job id is read as text (for URLs and the copy's name) and as a 64-bit number (the success test):
// only a whole number written in digits reads the same both ways.
TEST(ServiceAnswers, AJobIdIsAWholeNumberFrom0To2To63Minus1) {
    Poco::Logger& logger = Poco::Logger::get("jobAnswerTest");
    logger.setChannel(Poco::AutoPtr<Poco::Channel>(new Poco::NullChannel));
    const SecretList secrets;
    const std::string range = "; a job id is a whole number from 0 to 9223372036854775807";
    const struct {
        const char* id;       // as the answer writes it
        const char* refusal;  // the reason, after the quoted id; "" when the id is used
        const char* usedAs;
    } cases[] = {
        {"57", "", "57"},
        {"\"58\"", "", "58"},
        {"0", "", "0"},
        {"9223372036854775807", "", "9223372036854775807"},
        {"\"9223372036854775807\"", "", "9223372036854775807"},
        {"9223372036854775808", "is larger than 9223372036854775807", "9223372036854775808"},
        {"18446744073709551615", "is larger than 9223372036854775807", "18446744073709551615"},
        {"18446744073709551616", "is larger than 9223372036854775807", "18446744073709551616"},
        {"\"18446744073709551616\"", "is larger than 9223372036854775807", "18446744073709551616"},
        {"true", "is not a number", "true"},
        {"4711.5", "is not a whole number written in digits (it has a fraction or an exponent)", "4711.5"},
        {"1e3", "is not a whole number written in digits (it has a fraction or an exponent)", "1e3"},
        {"\"abc\"", "is not a string of digits", "abc"},
        {"\"4711.5\"", "is not a string of digits", "4711.5"},
        {"\" 57\"", "is not a string of digits", " 57"},
        {"\"\"", "is not a string of digits", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::string jobId;
        const std::string body = std::string(R"({"id":)") + c.id + R"(,"message":"ok"})";
        if (*c.refusal == '\0') {
            EXPECT_TRUE(readJobAnswer(body, logger, secrets, jobId).succeeded());
        } else {
            try {
                readJobAnswer(body, logger, secrets, jobId);
                ADD_FAILURE() << "accepted";
            } catch (const Poco::DataFormatException& error) {
                EXPECT_EQ(error.message(),
                          std::string("the job id \"") + c.usedAs + "\" " + c.refusal + range);
            }
        }
        EXPECT_EQ(jobId, c.usedAs);
    }
    // A member name written with escapes is the same member.
    std::string jobId;
    EXPECT_THROW(readJobAnswer(R"({"\u0069d":18446744073709551616,"message":"ok"})", logger, secrets, jobId),
                 Poco::DataFormatException);
    EXPECT_EQ(jobId, "18446744073709551616");
    // Below 0 is the service's refusal, as before.
    EXPECT_EQ(readJobAnswer(R"({"id":-1,"message":"quota exceeded"})", logger, secrets, jobId).kind,
              CallOutcome::Refused);
}

// Tokens and ids from an answer go into headers and URLs: a control character makes the answer
// malformed before anything is stored.
TEST(ServiceAnswers, ATokenOrIdWithAControlCharacterIsMalformed) {
    Poco::Logger& logger = Poco::Logger::get("tokenAnswerTest");
    logger.setChannel(Poco::AutoPtr<Poco::Channel>(new Poco::NullChannel));
    const SecretList secrets;
    const std::string addresses =
        R"("jobBaseUrl":"https://a.example","fileBaseUrl":"https://a.example","renderBaseUrl":"https://a.example")";
    const struct {
        const char* member;
        std::function<void()> read;
    } cases[] = {
        {"access_token",
         [&] {
             std::string token;
             readUserTokenAnswer(R"({"code":0,"message":"","data":{"access_token":"u\r\nX-Injected: yes"}})",
                                 logger, secrets, token);
         }},
        {"token",
         [&] {
             ServiceSession session;
             readServiceTokenAnswer(
                 R"({"code":0,"message":"","token":"t\r","accessToken":"a",)" + addresses + "}", logger,
                 secrets, session);
         }},
        {"accessToken",
         [&] {
             ServiceSession session;
             readServiceTokenAnswer(
                 R"({"code":0,"message":"","token":"t","accessToken":"a\nX-Injected: yes",)" + addresses +
                     "}",
                 logger, secrets, session);
         }},
        {"fileId",
         [&] {
             std::string fileId;
             readUploadAnswer(R"({"code":"success","message":"","data":{"fileId":"f\u0000"}})", logger,
                              secrets, fileId);
         }},
    };
    for (const auto& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.member;
        } catch (const Poco::DataFormatException& error) {
            EXPECT_EQ(error.message(),
                      std::string("the answer's \"") + c.member + "\" holds a control character");
        }
    }
}

// The line of an HTTP error: status, reason, and the service's own words when it has any, from the
// first of "message", "msg", "error" or else the first text line; at most 200 characters, control
// characters escaped, the run's secrets hidden.
TEST(StatusOutcome, HttpErrorLineQuotesTheServicesOwnWords) {
    Poco::Logger& logger = Poco::Logger::get("statusOutcomeTest");
    // The logger takes its own reference to the channel, so the temporary AutoPtr may release its
    // one at the end of the statement.
    logger.setChannel(Poco::AutoPtr<Poco::Channel>(new Poco::NullChannel));
    SecretList secrets;
    secrets.add("TOPSECRET1");
    const std::string head = "http status failed: status=503 reason=Service Unavailable";
    std::string twoHundredAccents;
    for (int i = 0; i < 200; ++i) twoHundredAccents += "\xC3\xA9";
    struct Case {
        std::string body;
        std::string words;  // empty: the line ends after the reason
    };
    const Case cases[] = {
        {R"({"code":"busy","message":"MAINTENANCE-UNTIL-18h"})", "MAINTENANCE-UNTIL-18h"},
        {R"({"msg":"from msg","error":"from error"})", "from msg"},
        {R"({"error":"from error"})", "from error"},
        {R"({"code":"busy"})", ""},
        {"", ""},
        {" \r\n\nDisk quota exceeded\r\nsecond line", "Disk quota exceeded"},
        {R"({"message":"key TOPSECRET1 refused\n\u0007\tend"})", "key *** refused\\n\\x07\\tend"},
        {std::string(201, 'x'), std::string(200, 'x') + "..."},
        {std::string(200, 'x'), std::string(200, 'x')},
        {twoHundredAccents + "\xC3\xA9", twoHundredAccents + "..."},
    };
    Poco::Net::HTTPResponse response(Poco::Net::HTTPResponse::HTTP_SERVICE_UNAVAILABLE);
    for (const Case& c : cases) {
        const CallOutcome outcome = statusOutcome(response, c.body, logger, secrets);
        EXPECT_EQ(outcome.kind, CallOutcome::HttpError);
        EXPECT_EQ(outcome.message, c.words.empty() ? head : head + " message=" + c.words) << c.body;
    }
    EXPECT_TRUE(statusOutcome(Poco::Net::HTTPResponse(Poco::Net::HTTPResponse::HTTP_OK),
                              "{\"message\":\"x\"}", logger, secrets)
                    .succeeded());
    // A caller's format replaces the start of the line, yet the service's words are still appended
    // and secrets are hidden in the reason as well.
    const CallOutcome policy =
        statusOutcome(Poco::Net::HTTPResponse(Poco::Net::HTTPResponse::HTTP_BAD_GATEWAY, "Bad TOPSECRET1"),
                      "words", logger, secrets, "get policy failed: status=%d reason=%s");
    EXPECT_EQ(policy.message, "get policy failed: status=502 reason=Bad *** message=words");
}

}  // namespace
}  // namespace vantorel
