#include "client/HttpExchange.h"
#include "client/InstallSettings.h"
#include "client/JsonMembers.h"
#include "client/PasswordDecoding.h"
#include "client/ServiceAddress.h"
#include "client/ServiceEndpoints.h"
#include "client/UploadFileName.h"

#include <Poco/Exception.h>
#include <Poco/TemporaryFile.h>

#include <gtest/gtest.h>

#include <fstream>

namespace vantorel {
namespace {

TEST(DecodePassword, DecodesGroupsAndSkipsBlanksAndLineBreaks) {
    EXPECT_EQ(decodePassword(""), "");
    EXPECT_EQ(decodePassword("c2VjcmV0"), "secret");
    EXPECT_EQ(decodePassword("c2Vj\r\ncmV0"), "secret");
    EXPECT_EQ(decodePassword(" c 2 V j\tcmV0 "), "secret");
    EXPECT_EQ(decodePassword("YQ=="), "a");
    EXPECT_EQ(decodePassword("YWI="), "ab");
    EXPECT_EQ(decodePassword("YQ==YWI="), "aab");  // decoding goes on after a padded group
    EXPECT_EQ(decodePassword("+/+/"), "\xFB\xFF\xBF");
}

TEST(DecodePassword, MalformedTextIsADataFormatError) {
    for (const char* text : {"YWJ", "YWJjZ", "YW*j", "=WJj", "YWJj-A=="})
        EXPECT_THROW(decodePassword(text), Poco::DataFormatException) << text;
}

TEST(JsonMembers, ReadTextAndIntegersByTheSharedRules) {
    auto object =
        json::parseObject(R"({"s":"57","n":42,"big":-9000000000,"bad":"abc","nil":null,"o":{"x":"y"}})");
    EXPECT_EQ(json::readText(object, "s"), "57");
    EXPECT_EQ(json::readText(object, "n"), "42");
    EXPECT_EQ(json::readInt32(object, "s"), 57);
    EXPECT_EQ(json::readInt64(object, "big"), -9000000000LL);
    EXPECT_THROW(json::readInt32(object, "bad"), Poco::Exception);
    try {
        json::readText(object, "absent");
        ADD_FAILURE();
    } catch (const Poco::Exception& error) {
        EXPECT_EQ(error.message(), "Can not convert empty value.");
    }
    EXPECT_THROW(json::readText(object, "nil"), Poco::Exception);
    EXPECT_EQ(json::readText(json::readObject(object, "o"), "x"), "y");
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
    EXPECT_EQ(HttpExchange::requestTarget("HTTP://host/kvx/jobs/a%2Fb/uploaded?fileId=x%20y"),
              "/kvx/jobs/a%2Fb/uploaded?fileId=x%20y");
    EXPECT_EQ(HttpExchange::requestTarget("https://host/p#fragment"), "/p");
}

TEST(UploadFileName, LastComponentAsUtf8WithInvalidBytesReplaced) {
    EXPECT_EQ(lastPathComponent("C:\\work\\job 1.zip"), "job 1.zip");
    EXPECT_EQ(lastPathComponent("/tmp/a\\b/c.zip"), "c.zip");
    EXPECT_EQ(lastPathComponent("plain.zip"), "plain.zip");
    // On Linux the tests run in a UTF-8 (or "C", taken as UTF-8) locale; on Windows the command
    // line's text is UTF-8.
    EXPECT_EQ(uploadNameOf("/data/job 1\xC3\xA9.zip"), "job 1\xC3\xA9.zip");
    EXPECT_EQ(uploadNameOf("/caf\xE9/57.zip"), "57.zip");
    EXPECT_EQ(uploadNameOf("/data/caf\xE9.zip"), "caf\xEF\xBF\xBD.zip");
    EXPECT_EQ(uploadNameOf("/data/\xFF\xFE"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(ServiceEndpoints, EveryPathIsBuiltFromItsBaseWithEncodedIds) {
    EXPECT_EQ(serviceTokenUrl("https://h", "t+k/n"),
              "https://h/kvx/aaa/oauth2/token?type=0&userToken=t%2Bk%2Fn");
    EXPECT_EQ(createJobUrl("https://j"), "https://j/kvx/image/v2/jobs");
    EXPECT_EQ(uploadProgressUrl("https://j", "a/b", 35),
              "https://j/kvx/image/jobs/a%2Fb/uploading?percentage=35");
    EXPECT_EQ(submitTaskUrl("https://j", "57", "f 1"),
              "https://j/kvx/image/v2/jobs/57/uploaded?fileId=f%201");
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

const char* const completeInstall = R"({
  "renderServiceAddress": "https://render:1", "fileServiceAddress": "https://file:2",
  "apiServiceAddress": "https://api:3",
  "accountTokenUrls": {"production": "https://p/v3/api/oauth2/token", "test": "https://t/v3/api/oauth2/token"},
  "appCredentials": {"production": {"key": "pk", "secret": "prod-secret-value"}, "test": {"key": "tk", "secret": "ts"}}
})";

TEST(InstallSettings, ReadsEveryMember) {
    Poco::TemporaryFile file;
    std::ofstream(file.path()) << completeInstall;
    InstallSettings settings = InstallSettings::load(file.path());
    EXPECT_EQ(settings.renderServiceAddress, "https://render:1");
    EXPECT_EQ(settings.fileServiceAddress, "https://file:2");
    EXPECT_EQ(settings.apiServiceAddress, "https://api:3");
    EXPECT_EQ(settings.forAccountEnvironment(0).tokenUrl, "https://p/v3/api/oauth2/token");
    EXPECT_EQ(settings.forAccountEnvironment(0).appKey, "pk");
    EXPECT_EQ(settings.forAccountEnvironment(0).appSecret, "prod-secret-value");
    EXPECT_EQ(settings.forAccountEnvironment(7).appSecret, "ts");
}

TEST(InstallSettings, MissingOrMalformedFileIsAnErrorThatNamesNoSecret) {
    EXPECT_THROW(InstallSettings::load("/nonexistent/install.json"), Poco::Exception);
    std::string withoutSecret = completeInstall;
    withoutSecret.replace(withoutSecret.find("\"secret\": \"ts\""), 14, "\"secrets\": \"ts\"");
    std::string plainHttp = completeInstall;
    plainHttp.replace(plainHttp.find("https://file:2"), 14, "http://file:2");
    std::string plainTokenUrl = completeInstall;
    plainTokenUrl.replace(plainTokenUrl.find("https://t/"), 10, "ftp://t/");
    for (const std::string& text :
         {std::string("{"), std::string("[]"), withoutSecret, plainHttp, plainTokenUrl}) {
        Poco::TemporaryFile file;
        std::ofstream(file.path()) << text;
        try {
            InstallSettings::load(file.path());
            ADD_FAILURE() << text;
        } catch (const Poco::Exception& error) {
            EXPECT_EQ(error.displayText().find("prod-secret-value"), std::string::npos)
                << error.displayText();
        }
    }
}

}  // namespace
}  // namespace vantorel
