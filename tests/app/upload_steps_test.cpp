#include "app/PackageCopy.h"
#include "app/UploadProgress.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <vector>

namespace vantorel {
namespace {

TEST(UploadStepsTest, JobIdMustBeAPlainToken) {
    const std::string longest(128, 'x');
    const std::string tooLong(129, 'x');
    for (const std::string& id : {std::string("57"), std::string("0"), std::string("-1"),
                                  std::string("job_2020.12-a"), std::string("..a"), longest}) {
        EXPECT_TRUE(isPlainToken(id)) << id;
    }
    for (const std::string& id :
         {std::string(), std::string("."), std::string(".."), std::string("a/b"), std::string("..\\x"),
          std::string("a b"), std::string("a\nb"), tooLong, std::string("\xE4\xB8\xAD")}) {
        EXPECT_FALSE(isPlainToken(id)) << id;
    }
}

TEST(UploadStepsTest, ProgressIsReportedInStepsOfFivePercent) {
    std::uint64_t last = 0;
    std::vector<int> reports;
    for (std::uint64_t sent : {0, 49, 50, 99, 100, 1000}) {
        reports.push_back(progressToReport(sent, 1000, last));
    }
    EXPECT_EQ(reports, (std::vector<int>{-1, -1, 5, -1, 10, 100}));
    // Completion in the step already reported is announced again.
    EXPECT_EQ(progressToReport(1000, 1000, last), 100);
    // The last step carries over into the next attempt: its reports start again from the bottom.
    EXPECT_EQ(progressToReport(50, 1000, last), 5);
}

TEST(UploadStepsTest, ProgressOfAFourGigabytePackageReachesEveryStep) {
    const std::uint64_t total = 5ull << 30;
    std::uint64_t last = 0;
    std::vector<int> reports;
    for (std::uint64_t sent = 4096; sent <= total; sent += total / 40) {
        const int report = progressToReport(sent, total, last);
        if (report >= 0) {
            reports.push_back(report);
        }
    }
    reports.push_back(progressToReport(total, total, last));
    ASSERT_EQ(reports.size(), 20u);
    EXPECT_EQ(reports.front(), 5);
    EXPECT_EQ(reports.back(), 100);
}

TEST(UploadStepsTest, CopyLiesBesideThePackage) {
    EXPECT_EQ(copyPathFor("/data/exports/scene.zip", "57"), "/data/exports/57.zip");
    EXPECT_EQ(copyPathFor("scene.zip", "57"), "57.zip");
    EXPECT_EQ(copyPathFor("/tmp/CloudRender/CRFiles.zip", "a.b"), "/tmp/CloudRender/a.b.zip");
}

TEST(UploadStepsTest, CopyReplacesTheTargetWithTheSameBytes) {
    const std::string folder = Poco::TemporaryFile::tempName();
    Poco::File(folder).createDirectories();
    const std::string from = folder + "/scene.zip";
    const std::string to = folder + "/57.zip";
    std::string bytes;
    for (int index = 0; bytes.size() < 3 * 1024 * 1024 + 17; ++index)
        bytes += static_cast<char>(index * 31 % 251);
    std::ofstream(from, std::ios::binary) << bytes;
    std::ofstream(to, std::ios::binary) << std::string(5 * 1024 * 1024, 'x');  // an older, longer copy

    copyPackageFile(from, to);
    std::ifstream copy(to, std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(copy), {}) == bytes);

    EXPECT_THROW(copyPackageFile(folder + "/missing.zip", to), Poco::FileException);
    EXPECT_THROW(copyPackageFile(from, folder + "/no/such/folder/57.zip"), Poco::FileException);
    EXPECT_THROW(copyPackageFile(folder, to), Poco::FileException);  // a folder is no package
    Poco::File(folder).remove(true);
}

}  // namespace
}  // namespace vantorel
