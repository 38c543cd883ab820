// What callers of the program give it besides the classic options: a rate, settings from a file or
// the environment, and the events they read.

#include "app/ConfigSource.h"
#include "app/PackageVerification.h"
#include "app/ExitCode.h"
#include "app/RunEvents.h"
#include "app/TransferRate.h"

#include <Poco/File.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace vantorel {
namespace {

// K, M and G are powers of 1024 in either case, and a fraction is scaled before it becomes bytes:
// 1.5M is 1.5 * 1048576 = 1572864. Blank text succeeds with 0, while a written "0" is refused
// below.
TEST(TransferRateTest, ReadsBytesPerSecondWithCurlsUnits) {
    for (const auto& [value, bytes] : std::vector<std::pair<std::string, std::uint64_t>>{{"", 0},
                                                                                         {"  ", 0},
                                                                                         {"1000", 1000},
                                                                                         {"2M", 2097152},
                                                                                         {"2m", 2097152},
                                                                                         {"500K", 512000},
                                                                                         {"1.5M", 1572864},
                                                                                         {"1G", 1073741824},
                                                                                         {" 3k ", 3072}}) {
        const Result<std::uint64_t> rate = readTransferRate(value);
        ASSERT_TRUE(rate.succeeded()) << value << ": " << rate.status().message;
        EXPECT_EQ(*rate, bytes) << value;
    }
    // Refused are values under one byte, signs, unknown or longer units, a unit without a number,
    // inner spaces and exponents. 2000G would fit in 64 bits, so its refusal shows an upper bound
    // of the reader's own. The message must repeat the value as given.
    for (const std::string value : {"0", "0.5", "-2M", "2X", "2MB", "M", ".", "2 M", "1e6", "2000G"}) {
        const Result<std::uint64_t> rate = readTransferRate(value);
        EXPECT_EQ(rate.status().kind, Status::SettingInvalid) << value;
        EXPECT_NE(rate.status().message.find("the value of -limit-rate (" + value + ")"), std::string::npos)
            << rate.status().message;
    }
}

// An empty option falls through to the environment, and an empty or unset environment value gives
// empty text. The origin names the source that was used, so both parts of the result are checked.
TEST(ConfigSourceTest, TheOptionComesFirstThenTheEnvironmentThenNothing) {
    EXPECT_EQ(readConfigText("a=1", std::string("b=2"))->text, "a=1");
    EXPECT_EQ(readConfigText("a=1", std::string("b=2"))->origin, "-config");
    EXPECT_EQ(readConfigText("", std::string("b=2"))->text, "b=2");
    EXPECT_EQ(readConfigText("", std::string("b=2"))->origin, "VANTOREL_CONFIG");
    EXPECT_EQ(readConfigText("", std::string())->origin, "");
    EXPECT_EQ(readConfigText("", std::nullopt)->text, "");

    Poco::TemporaryFile file;
    // The file starts with a UTF-8 byte order mark and ends with mixed line breaks, and the text
    // expected below has neither. The temporary stream is destroyed at the end of the statement,
    // so the bytes are written before the file is read.
    std::ofstream(file.path(), std::ios::binary) << "\xEF\xBB\xBFusername=u;password=cGFzcw==\r\n\n";
#if !defined(_WIN32)
    Poco::File(file.path()).setReadOnly(false);
    ASSERT_EQ(::chmod(file.path().c_str(), 0600), 0);
#endif
    // A leading "@" names a file in the option and in the environment value alike, so both routes
    // must give the same text.
    for (const Result<ConfigText>& config :
         {readConfigText("@" + file.path(), std::nullopt), readConfigText("", "@" + file.path())}) {
        ASSERT_TRUE(config.succeeded()) << config.status().message;
        EXPECT_EQ(config->text, "username=u;password=cGFzcw==");
    }
    // A problem never quotes the file's text.
    std::ofstream(file.path(), std::ios::binary) << std::string(configFileLimit + 1, 'x');
    // One byte over the limit is enough to be refused. The content is a run of x, so finding "xx"
    // in the message would show that file text leaked into it.
    const Result<ConfigText> large = readConfigText("@" + file.path(), std::nullopt);
    EXPECT_EQ(large.status().kind, Status::SettingInvalid);
    EXPECT_NE(large.status().message.find("is larger than"), std::string::npos);
    EXPECT_EQ(large.status().message.find("xx"), std::string::npos);
}

// Reads an event file as one JSON object per line, in file order. A line that is not a complete
// JSON object makes the parser or the extraction throw, which fails the calling test.
std::vector<Poco::JSON::Object::Ptr> eventsIn(const std::string& path) {
    std::vector<Poco::JSON::Object::Ptr> events;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        events.push_back(Poco::JSON::Parser().parse(line).extract<Poco::JSON::Object::Ptr>());
    return events;
}

TEST(RunEventsTest, ProgressComesAtEveryFivePercentStepAndEndsTheAttemptAtItsTotal) {
    Poco::TemporaryFile file;
    {
        // The inner block destroys the writer before the file is read back. Each of the 1000 calls
        // adds 0.1 percent, so a 5 percent step is crossed every 50 calls.
        RunEvents events(file.path());
        events.transferStarted(1, 1000 * 4096);
        for (std::uint64_t sent = 4096; sent <= 1000 * 4096; sent += 4096) events.progress(sent, 1000 * 4096);
        events.ended(100, exitCodeMeaning(100));
    }
    const auto all = eventsIn(file.path());
    // The steps 0, 5, ... 100 are 21 progress events, and the end event makes 22. This is an
    // ASSERT because the checks below index from the back of the list.
    ASSERT_GE(all.size(), 22u);
    std::set<int> steps;
    // The bound leaves out the last event, which is the end event and has its own check.
    for (std::size_t index = 0; index + 1 < all.size(); ++index) {
        EXPECT_EQ(all[index]->getValue<std::string>("event"), "progress");
        // Integer division groups the percentages by step: 47 gives 9 and 100 gives 20, so full
        // coverage is the 21 values 0 to 20.
        steps.insert(all[index]->getValue<int>("percent") / 5);
    }
    // A tight loop takes far less than a tenth of a second, so the steps are all there is.
    EXPECT_EQ(steps.size(), 21u);
    // Allows 8 events beyond the expected 22, still far below the 1000 calls made.
    EXPECT_LE(all.size(), 30u);
    EXPECT_EQ(all[all.size() - 2]->getValue<int>("percent"), 100);
    EXPECT_EQ(all.back()->getValue<std::string>("event"), "end");
}

TEST(RunEventsTest, TextIsEscapedSoEveryLineIsAscii) {
    Poco::TemporaryFile file;
    {
        RunEvents events(file.path());
        // The path holds backslashes, quotes and the three UTF-8 bytes of U+5F20, so both the JSON
        // escapes and the non-ASCII escape are exercised. Reading it back below must restore the
        // same bytes.
        events.started("1.0", "api", "C:\\\\Users\\\\\xE5\xBC\xA0\\\\scene \"1\".zip", 10, 3);
        events.attemptFailed(1, "line\nbreak", true, std::chrono::milliseconds(2000));
    }
    std::ifstream in(file.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without the cast, a byte such as 0xE5 is negative where char is signed and would pass the
    // test.
    for (char c : text) EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80) << text;
    const auto all = eventsIn(file.path());
    // Exactly two lines also proves that the line break inside the reason was escaped, as a raw
    // one would split its event.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->getValue<std::string>("package"), "C:\\\\Users\\\\\xE5\xBC\xA0\\\\scene \"1\".zip");
    EXPECT_EQ(all[1]->getValue<std::string>("reason"), "line\nbreak");
}

TEST(RunEventsTest, WithoutATargetNothingHappens) {
    // Built without a path, the object is disabled, and its calls must still be harmless so that
    // callers need not test for it first.
    RunEvents events;
    EXPECT_FALSE(events.enabled());
    events.stepBegun("login");
    events.ended(108, exitCodeMeaning(108));
    EXPECT_EQ(exitCodeMeaning(130, "SIGINT"), "interrupted by SIGINT");
}

}  // namespace
}  // namespace vantorel

namespace vantorel {
namespace {

#if !defined(_WIN32)
// Each byte depends only on its index, so a second call with the same size gives the same data;
// the damage test relies on this to find the data inside the package. Index 1 gives 2654435761 >>
// 13 = 324027, whose low byte is 187.
std::string storedData(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t index = 0; index < data.size(); ++index)
        data[index] = static_cast<char>(index * 2654435761u >> 13);
    return data;
}

// A package of `size` bytes of stored data (8 MiB unless told), made with the zip command.
std::string makeLargePackage(const std::string& folder, std::size_t size = 8u << 20) {
    std::ofstream(folder + "/scene.bin", std::ios::binary) << storedData(size);
    // The option -0 stores the entry uncompressed, so the package contains the bytes of scene.bin
    // unchanged and is at least as large as they are.
    const std::string command = "cd '" + folder + "' && zip -q -0 package.zip scene.bin";
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(std::system(command.c_str()), 0);
    return folder + "/package.zip";
}

TEST(PackageVerificationTest, AnInterruptionStopsTheCheckWithinAPiece) {
    Poco::TemporaryFile folder;
    folder.createDirectories();
    const std::string package = makeLargePackage(folder.path());
    // Whole and not interrupted: checked, asked before every read (a piece of 1 MiB at most).
    int readsOfAWholeCheck = 0;
    // The counter is at least 1 after the increment, so the callback returns false each time: it
    // counts the reads without stopping them.
    const PackageVerification whole = verifyPackage(package, [&] { return ++readsOfAWholeCheck < 0; });
    EXPECT_TRUE(whole.status.succeeded()) << whole.status.message;
    EXPECT_EQ(whole.entries, 1u);
    // 8 MiB in pieces of at most 1 MiB takes at least 8 reads.
    EXPECT_GE(readsOfAWholeCheck, 8);
    // Told to stop after two reads, every read after fails at once: the rest is never read, and
    // the check says nothing of damage.
    int asked = 0;
    // The first two questions are answered with false and the third with true.
    const PackageVerification stopped = verifyPackage(package, [&asked] { return ++asked > 2; });
    EXPECT_TRUE(stopped.status.succeeded()) << stopped.status.message;
    // An entry counts only once it has been checked to its end, so the stopped check reports none.
    EXPECT_EQ(stopped.entries, 0u);
    EXPECT_LT(asked, readsOfAWholeCheck);
}

TEST(PackageVerificationTest, ALongStoredEntryCheckedInPiecesAtOnceIsJudgedAsInOrder) {
    // 40 MiB of stored data are read by several threads at any offset: a whole package passes, a
    // flipped byte in the middle is damage, and an interruption still stops the check at once.
    Poco::TemporaryFile folder;
    folder.createDirectories();
    const std::size_t size = 40u << 20;
    const std::string package = makeLargePackage(folder.path(), size);
    int readsOfAWholeCheck = 0;
    const PackageVerification whole = verifyPackage(package, [&] { return ++readsOfAWholeCheck < 0; });
    EXPECT_TRUE(whole.status.succeeded()) << whole.status.message;
    EXPECT_EQ(whole.entries, 1u);

    std::string bytes;
    {
        std::ifstream in(package, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The search works because the data is stored uncompressed; 64 bytes are enough to locate a
    // stretch of it in the archive.
    const std::size_t middle = bytes.find(storedData(size).substr(size / 2, 64));
    ASSERT_NE(middle, std::string::npos);
    // Flipping one bit keeps every length and offset of the archive, so only the data disagrees
    // with the CRC-32 that the ZIP format records for it.
    bytes[middle + 3] ^= 1;
    std::ofstream(package, std::ios::binary | std::ios::trunc) << bytes;
    const PackageVerification damaged = verifyPackage(package, [] { return false; });
    EXPECT_EQ(damaged.status.kind, Status::FileUnreadable) << damaged.status.message;

    int asked = 0;
    const PackageVerification stopped = verifyPackage(package, [&asked] { return ++asked > 2; });
    EXPECT_TRUE(stopped.status.succeeded()) << stopped.status.message;
    EXPECT_EQ(stopped.entries, 0u);
    // Work shared among threads may ask a few more times after the stop, so the count is only
    // required to stay below that of a whole check.
    EXPECT_LT(asked, readsOfAWholeCheck);
}
#endif

}  // namespace
}  // namespace vantorel
