/*
 * Checks the reading of the two settings files and the helpers they rest on: the address check and
 * the search for JSON syntax errors. The installation settings are all or nothing, so one bad
 * member fails the load with a message naming the file and the member. The host configuration is
 * read member by member, and what is missing falls back to a default with a logged line, except
 * that a bad address fails it. Most tests are tables of file content and the exact message
 * expected, so rewording a message means changing its row here.
 */
#include "app/HostConfig.h"
#include "app/InstallSettings.h"
#include "client/JsonSyntax.h"
#include "app/SettingsDocument.h"
#include "client/ServiceAddress.h"
#include "platform/ExecutablePath.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/File.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(ServiceAddressTest, OnlyPlainHttpsAddressesAreUsable) {
    // The host ends at the last colon, which is why "a:b:8443" complains about the host "a:b" and
    // not about the port. Ports run from 1 to 65535 and may have leading zeros, so "00443" passes.
    // The scheme is matched without regard to case. An IPv6 address needs both brackets and may
    // not carry a zone such as "%25eth0".
    const struct {
        const char* address;
        const char* problem;  // "" when usable
    } cases[] = {
        {"https://render.example", ""},
        {"HTTPS://render.example:8443/base", ""},
        {"https://[::1]:8443", ""},
        {"https://h:00443", ""},
        {"http://render.example", "is not an https:// address"},
        {"render.example", "is not an https:// address"},
        {"https://", "has no host"},
        {"https://:443", "has no host"},
        {"https://:27.2.0.1:8443", "has a bad host (:27.2.0.1)"},
        {"https://a:b:8443", "has a bad host (a:b)"},
        {"https://h%2f:8443", "has a bad host (h%2f)"},
        {"https://[::1", "has a bad host ([::1)"},
        {"https://[fe80::1%25eth0]:8443", "has a bad host ([fe80::1%25eth0])"},
        {"https://[::ffff:127.0.0.1]:8443", ""},
        {"https://localhost:99999", "has a bad port (99999)"},
        {"https://localhost:0", "has a bad port (0)"},
        {"https://localhost:-1", "has a bad port (-1)"},
        {"https://localhost:", "has a bad port (none after \":\")"},
        {"https://user:pw@host", "holds user information (\"...@\")"},
        {"https://host/?x=1", "has a query (\"?...\")"},
        {"https://host/p#frag", "has a fragment (\"#...\")"},
        {"https://host name", "holds a blank or a control character"},
    };
    for (const auto& c : cases) {
        const Status checked = checkAddress(c.address);
        EXPECT_EQ(checked.message, c.problem) << c.address;
        EXPECT_EQ(checked.succeeded(), std::string(c.problem).empty()) << c.address;
    }
    // The second argument allows a query, which the table above shows being refused without it.
    EXPECT_TRUE(checkAddress("https://bucket.example/upload?x=1", true).succeeded());
}

TEST(JsonSyntaxTest, FindsWhereAndWhatIsWrong) {
    const struct {
        const char* text;
        std::size_t line;
        std::size_t column;
        const char* problem;
    } cases[] = {
        {"{\n  \"a\": 1\n  \"b\": 2\n}", 3, 3, "expected ',' or '}' after a member, found '\"'"},
        {"{\"a\": tru}", 1, 7, "expected a value; did you mean true?"},
        {"{\"a\": \"x", 1, 9, "the file ends inside text in double quotes"},
        {"{\"k\" 1}", 1, 6, "expected ':' after the member name, found '1'"},
        {"{\"caf\xC3\xA9\": 1,}", 1, 12, "expected a member name in double quotes, found '}'"},
        {"[1, 2] x", 1, 8, "unexpected 'x' after the end of the JSON value"},
        {"", 1, 1, "the file ends where a value should be"},
        {"{\"a\": 01}", 1, 8, "expected ',' or '}' after a member, found '1'"},
    };
    for (const auto& c : cases) {
        const std::optional<JsonSyntaxError> error = findJsonSyntaxError(c.text);
        // Stops the test here when no error was found, since the lines below read the optional's
        // value.
        ASSERT_TRUE(error) << c.text;
        EXPECT_EQ(error->line, c.line) << c.text;
        EXPECT_EQ(error->column, c.column) << c.text;
        EXPECT_EQ(error->problem, c.problem) << c.text;
    }
    // A bare number with blanks around it counts as a whole document too.
    for (const char* valid : {"{}", "[]", "{\"a\": [1, -2.5e3, true, false, null, \"\\u00e9\\n\"]}", " 7 "})
        EXPECT_FALSE(findJsonSyntaxError(valid)) << valid;
    EXPECT_TRUE(findJsonSyntaxError(std::string(100000, '[')));  // nested too deeply, without a crash
}

// Each test writes its files in a folder of its own.
class SettingsFile : public ::testing::Test {
  protected:
    void TearDown() override {
        // A removal that fails is ignored, so it can't turn a passed test into a failed one.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // Writes over an earlier file of the same name, which lets the loops below reuse one path.
    // Binary mode keeps each byte as given; translated line ends would spoil the wide encodings.
    // The stream is closed before the path is returned, so the file is complete by then.
    std::string write(const std::string& content, const std::string& name = "install.json") const {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << content;
        return testfiles::text(path);
    }

    const fs::path folder = testfiles::makeTemporaryFolder("vantorel-settings-");
};

const char* const validInstall = R"({
  "renderServiceAddress": "https://render.example/",
  "fileServiceAddress": "https://files.example:8443",
  "apiServiceAddress": "https://api.example",
  "accountTokenUrls": {"production": "https://account.example/v3/api/oauth2/token",
                       "test": "https://account-test.example/v3/api/oauth2/token"},
  "appCredentials": {"production": {"key": "K1", "secret": "S1"}, "test": {"key": "K2", "secret": "S2"}}
})";

TEST_F(SettingsFile, InstallSettingsAreReadWithOrWithoutAByteOrderMark) {
    for (const std::string& content :
         {std::string(validInstall), "\xEF\xBB\xBF" + std::string(validInstall)}) {
        const Result<InstallSettings> loaded = InstallSettings::load(write(content));
        ASSERT_TRUE(loaded.succeeded()) << loaded.status().message;
        const InstallSettings& install = *loaded;
        // The "/" at the end of the address in the file is gone.
        EXPECT_EQ(install.renderServiceAddress, "https://render.example");
        // Environment 1 is the "test" member and 0 is "production".
        EXPECT_EQ(install.forAccountEnvironment(1).appSecret, "S2");
        EXPECT_EQ(install.forAccountEnvironment(0).tokenUrl, "https://account.example/v3/api/oauth2/token");
    }
}

// `ascii` as a wide encoding writes it: `mark`, then each character in `width` bytes.
std::string widened(const std::string& mark, const std::string& ascii, std::size_t width, bool bigEndian) {
    std::string wide = mark;
    for (char character : ascii) {
        std::string unit(width, '\0');
        // The character takes the unit's last byte in big-endian order and its first in
        // little-endian, and the others stay zero: "A" in two bytes is 41 00 or 00 41. This holds
        // for ASCII only.
        unit[bigEndian ? width - 1 : 0] = character;
        wide += unit;
    }
    return wide;
}

// Notepad's "Unicode" is UTF-16 with a byte-order mark; such a file is not misread as broken JSON.
TEST_F(SettingsFile, AFileSavedInAWideEncodingSaysToSaveItAsUtf8) {
    const std::string notepad = "UTF-16 (Notepad's \"Unicode\")";
    // Without a mark only the zero bytes give the encoding away, so the message names both
    // candidates. The UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so the longer one
    // has to be recognised first. Its string is given a length of 4, as it would otherwise end
    // before the first zero byte.
    const struct {
        std::string content;
        std::string encoding;
    } cases[] = {
        {widened("\xFF\xFE", validInstall, 2, false), notepad},
        {widened("\xFE\xFF", validInstall, 2, true), notepad},
        {widened("", validInstall, 2, false), "UTF-16 or UTF-32"},
        {widened("", validInstall, 2, true), "UTF-16 or UTF-32"},
        {widened(std::string("\xFF\xFE\0\0", 4), validInstall, 4, false), "UTF-32"},
    };
    for (const auto& c : cases) {
        const std::string path = write(c.content);
        const Result<InstallSettings> loaded = InstallSettings::load(path);
        ASSERT_FALSE(loaded.succeeded()) << c.encoding;
        EXPECT_EQ(loaded.status().kind, Status::SettingInvalid);
        EXPECT_EQ(loaded.status().message, path + " is saved as " + c.encoding +
                                               "; save it as UTF-8 (with or without a byte-order mark)");
    }
}

// Every problem names the file and the member and says what is wrong, in words, never a value.
TEST_F(SettingsFile, InstallSettingsProblemsSayWhereAndWhat) {
    // Changes the first place where `from` occurs. If it no longer occurs, replace throws because
    // the position is out of range, so a row can't quietly test the unaltered file.
    const auto with = [](const std::string& from, const std::string& to) {
        std::string content = validInstall;
        content.replace(content.find(from), from.size(), to);
        return content;
    };
    // Apart from the first row the content stays valid JSON, so it is the check of the members
    // that has to object. In the row with "x" and "y" the real credentials move under "y", which
    // leaves "appCredentials" an object without "production". The text `oauth2/token",` occurs
    // only in the production address, as the test address is followed by a brace.
    const struct {
        std::string content;
        std::string message;  // after the path
    } cases[] = {
        {with("\"K1\"", "\"K1\" \"x\""),
         ": line 7, column 49: expected ',' or '}' after a member, found '\"'"},
        {"[1]", " holds an array where a JSON object ({ ... }) belongs"},
        {with("\"S1\"", "7"), ": \"appCredentials.production.secret\" must be text, not a number"},
        {with("\"accountTokenUrls\"", "\"tokenUrls\""),
         ": \"accountTokenUrls\" is missing (an object is expected)"},
        {with("\"appCredentials\": {", "\"appCredentials\": {\"x\": 1}, \"y\": {"),
         ": \"appCredentials.production\" is missing (an object is expected)"},
        {with("https://files.example:8443", "https://files.example:99999"),
         ": \"fileServiceAddress\" has a bad port (99999)"},
        {with("https://api.example", "http://api.example"),
         ": \"apiServiceAddress\" is not an https:// address"},
        {with("oauth2/token\",", "oauth2/token?x=1\","),
         ": \"accountTokenUrls.production\" has a query (\"?...\")"},
    };
    for (const auto& c : cases) {
        const std::string path = write(c.content);
        const Result<InstallSettings> loaded = InstallSettings::load(path);
        ASSERT_FALSE(loaded.succeeded()) << c.content;
        EXPECT_EQ(loaded.status().kind, Status::SettingInvalid);
        EXPECT_EQ(loaded.status().message, path + c.message);
        // The wording of the library's own exceptions must not show through to the user.
        EXPECT_THAT(loaded.status().message, Not(HasSubstr("Poco")));
    }
}

#if !defined(_WIN32)
// What is not a small regular file is refused with the reason, at once: a link to a device that
// never ends, a FIFO nobody writes, a folder, a file beyond the size limit.
TEST_F(SettingsFile, OnlyASmallRegularFileIsRead) {
    const std::string path = testfiles::text(folder / "install.json");
    // Blanks after the closing brace are valid JSON, so the size is the only reason left to refuse
    // this file.
    const std::string padded = std::string(validInstall) + std::string(1024 * 1024, ' ');
    // Each `make` puts something else at the same path. The one for the missing file does nothing,
    // as the loop has already cleared the path.
    const struct {
        const char* what;
        std::function<void()> make;
        std::string reason;
    } cases[] = {
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", path); },
         " is not a regular file (a device)"},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, " is not a regular file (a FIFO)"},
        {"folder", [&] { fs::create_directory(path); }, " is not a regular file (a folder)"},
        {"over 1 MiB", [&] { write(padded); }, " is larger than 1048576 bytes"},
        {"missing", [] {}, " does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        // Removes whatever the case before left, be it a folder or a FIFO. A link is removed
        // itself and not followed, so /dev/zero is not touched.
        fs::remove_all(path, ignored);
        c.make();
        // This has to return by itself: a plain open of a FIFO for reading waits for a writer, and
        // reading /dev/zero never comes to an end.
        const Result<InstallSettings> loaded = InstallSettings::load(path);
        ASSERT_FALSE(loaded.succeeded()) << "read";
        EXPECT_EQ(loaded.status().kind, Status::SettingInvalid);
        EXPECT_EQ(loaded.status().message, path + c.reason);
    }
    // At the limit it is still read.
    fs::remove_all(path);
    // Fills the file up to exactly 1048576 bytes, the largest size accepted; the limit itself is
    // included.
    write(std::string(validInstall) + std::string(1024 * 1024 - std::string(validInstall).size(), ' '));
    const Result<InstallSettings> atTheLimit = InstallSettings::load(path);
    ASSERT_TRUE(atTheLimit.succeeded()) << atTheLimit.status().message;
    EXPECT_EQ(atTheLimit->renderServiceAddress, "https://render.example");
}
#endif

TEST_F(SettingsFile, TheInstalledTemplateMustBeFilledIn) {
    // Copies the template from the source tree into the test's folder, so the real file is checked
    // and a member added to it has to be added to the message below. The placeholders are all
    // reported in one message, the production ones before the test ones.
    const std::string path = write([] {
        std::ifstream file(std::string(VANTOREL_SOURCE_DIR) + "/app/install.template.json", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }());
    const Result<InstallSettings> loaded = InstallSettings::load(path);
    ASSERT_FALSE(loaded.succeeded());
    EXPECT_EQ(loaded.status().kind, Status::SettingInvalid);
    EXPECT_EQ(loaded.status().message,
              path +
                  " still holds the installed template's placeholders (renderServiceAddress, "
                  "fileServiceAddress, apiServiceAddress, accountTokenUrls.production, "
                  "appCredentials.production.key, appCredentials.production.secret, accountTokenUrls.test, "
                  "appCredentials.test.key, appCredentials.test.secret); fill it in with your installation's "
                  "service addresses and application keys and secrets");
}

// Collects the lines of one logger.
class LoggerLines : public Poco::Channel {
  public:
    // Keeps the bare text without level or source. The lock is there because loggers may be used
    // from several threads.
    void log(const Poco::Message& message) override {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(message.getText());
    }
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(mutex);
        // Hands over the lines and leaves the list empty, so each case sees only what it logged
        // itself.
        return std::exchange(lines, {});
    }

  private:
    std::mutex mutex;
    std::vector<std::string> lines;
};

// config.json is looked for beside the executable first, so this is the one test that writes one there.
TEST(HostConfigTest, ReadsEachMemberOnItsOwnAndSaysWhatIsWrong) {
    Poco::AutoPtr<LoggerLines> lines(new LoggerLines);
    // Has to be the name of the logger that the function writes to, or no line would be collected.
    Poco::Logger& logger = Poco::Logger::get("readHostConfig");
    const Poco::Channel::Ptr earlier = logger.getChannel();
    logger.setChannel(lines);
    // The folder comes with its separator at the end, so the name is simply appended.
    const std::string path = platform::executableFolder() + "config.json";
    // Cleans up in a destructor so that it also happens when an ASSERT leaves the test early. A
    // config.json left beside the executable would be found by later runs, and the logger would go
    // on feeding this test's channel.
    struct Restore {
        std::string path;
        Poco::Logger& logger;
        Poco::Channel::Ptr channel;
        ~Restore() {
            Poco::File(path).remove();
            logger.setChannel(channel);
        }
    } restore{path, logger, earlier};
    const std::string fallback = "https://render.default:1";

    // Makes sure that no file is there. Removing a missing file throws, so it is created first,
    // which does no harm if one is left from an earlier run.
    Poco::File(path).createFile();
    Poco::File(path).remove();
    const Result<HostConfig> none = readHostConfig(fallback, 5);
    ASSERT_TRUE(none.succeeded());
    EXPECT_EQ(none->hostAddress, fallback);
    // 5 is neither of the two environments, so seeing it again proves that the caller's number was
    // passed through.
    EXPECT_EQ(none->accountEnv, 5);
    EXPECT_EQ(lines->take(), std::vector<std::string>{path + " message= can't open"});

    // What can't be read as a JSON object leaves both of the caller's values in place. Inside an
    // object the members are judged apart: a missing or bad "accountEnv" becomes 0 and not the
    // caller's 5, and a missing "hostAddress" or one that isn't text becomes the fallback. An
    // address that is given but not usable fails the whole reading, so that nothing goes to a
    // server the user didn't mean. The number may also be written as text, as "1" in the first row
    // shows.
    const struct {
        std::string content;
        bool usable;
        const char* address;
        int environment;      // 5: left as the caller passed it
        std::string problem;  // the error line, or "" for none
    } cases[] = {
        {R"({"hostAddress": "https://render.example:8443/", "accountEnv": "1", "other": []})", true,
         "https://render.example:8443", 1, ""},
        {"\xEF\xBB\xBF{\"hostAddress\": \"HTTPS://h\", \"accountEnv\": 0}", true, "HTTPS://h", 0, ""},
        {"{", true, fallback.c_str(), 5,
         path + ": line 1, column 2: expected a member name in double quotes, found the end of the file; "
                "using the "
                "installed settings"},
        {"[1]", true, fallback.c_str(), 5,
         path + " holds an array where a JSON object ({ ... }) belongs; using the installed settings"},
        {R"({"hostAddress": "https://h"})", true, "https://h", 0,
         path + " message= no \"accountEnv\"; using 0 (production)"},
        {R"({"hostAddress": "https://h", "accountEnv": "x"})", true, "https://h", 0,
         path + " message= \"accountEnv\" is not a whole number; using 0 (production)"},
        {R"({"hostAddress": "https://h", "accountEnv": {}})", true, "https://h", 0,
         path + " message= \"accountEnv\" must be a number, not an object; using 0 (production)"},
        {R"({"accountEnv": 1})", true, fallback.c_str(), 1,
         path + " message= no \"hostAddress\"; using the installed render service address"},
        {R"({"hostAddress": [1], "accountEnv": 1})", true, fallback.c_str(), 1,
         path + " message= \"hostAddress\" must be text, not an array; using the installed render service "
                "address"},
        {R"({"hostAddress": "http://h", "accountEnv": 1})", false, "", 5,
         path + " message= \"hostAddress\" is not an https:// address; nothing is sent to it"},
        {R"({"hostAddress": "https://h:99999", "accountEnv": 1})", false, "", 5,
         path + " message= \"hostAddress\" has a bad port (99999); nothing is sent to it"},
    };
    for (const auto& c : cases) {
        std::ofstream(path, std::ios::trunc | std::ios::binary) << c.content;
        const Result<HostConfig> config = readHostConfig(fallback, 5);
        EXPECT_EQ(config.succeeded(), c.usable) << c.content;
        // A result that failed against expectation was reported above; its value must not be read.
        if (c.usable && config.succeeded()) {
            EXPECT_EQ(config->hostAddress, c.address) << c.content;
            EXPECT_EQ(config->accountEnv, c.environment) << c.content;
        } else if (!c.usable) {
            EXPECT_EQ(config.status().kind, Status::SettingInvalid) << c.content;
        }
        std::vector<std::string> logged = lines->take();
        // A file without problems logs exactly one line, naming the file. With a problem other
        // lines may stand beside the expected one.
        if (c.problem.empty())
            EXPECT_EQ(logged, std::vector<std::string>{"host configuration: " + path}) << c.content;
        else
            EXPECT_THAT(logged, ::testing::Contains(c.problem)) << c.content;
        for (const std::string& line : logged) EXPECT_THAT(line, Not(HasSubstr("Poco"))) << line;
    }
}

}  // namespace
}  // namespace vantorel
