#include "app/PackageCopy.h"
#include "app/UploadProgress.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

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

class PackageCopyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = Poco::TemporaryFile::tempName();
        for (const char* sub : {"/packages", "/work"}) Poco::File(root + sub).createDirectories();
        package = root + "/packages/scene.zip";
        std::ofstream(package, std::ios::binary) << std::string(100000, 'p');
    }
    void TearDown() override { Poco::File(root).remove(true); }

    static std::string contentOf(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::string root;
    std::string package;
};

TEST_F(PackageCopyTest, CopyGoesBesideThePackageOrIntoAFolderOfItsOwn) {
    const PackageCopy beside = copyPackageForUpload(package, "57", root + "/work");
    EXPECT_EQ(beside.path, root + "/packages/57.zip");
    EXPECT_TRUE(beside.madeByRun);
    EXPECT_TRUE(beside.ownFolder.empty());
    EXPECT_EQ(contentOf(beside.path), contentOf(package));
    removePackageCopy(beside);
    EXPECT_FALSE(Poco::File(beside.path).exists());

    // A file of another package, or a link to the package, holds the name: neither is touched.
    std::ofstream(root + "/packages/1002.zip", std::ios::binary) << "another package";
    Poco::File(root + "/elsewhere.txt").createFile();
    ASSERT_EQ(::symlink((root + "/elsewhere.txt").c_str(), (root + "/packages/1003.zip").c_str()), 0);
    for (const char* jobId : {"1002", "1003"}) {
        const PackageCopy own = copyPackageForUpload(package, jobId, root + "/work");
        EXPECT_TRUE(own.madeByRun);
        EXPECT_EQ(own.ownFolder.rfind(root + "/work/upload-", 0), 0u) << own.ownFolder;
        EXPECT_EQ(Poco::Path(own.path).getFileName(), std::string(jobId) + ".zip");
        EXPECT_EQ(contentOf(own.path), contentOf(package));
        removePackageCopy(own);
        EXPECT_FALSE(Poco::File(own.ownFolder).exists());
    }
    EXPECT_EQ(contentOf(root + "/packages/1002.zip"), "another package");
    EXPECT_EQ(contentOf(root + "/elsewhere.txt"), "");
    EXPECT_EQ(contentOf(package), std::string(100000, 'p'));
}

TEST_F(PackageCopyTest, ThePackageItselfIsUploadedAsItIsAndNeverRemoved) {
    // The same file by identity: its own name, a hard link or a symbolic link holding the job's name.
    const std::string named = root + "/packages/1001.zip";
    Poco::File(package).renameTo(named);
    ASSERT_EQ(::link(named.c_str(), (root + "/packages/1002.zip").c_str()), 0);
    ASSERT_EQ(::symlink(named.c_str(), (root + "/packages/1003.zip").c_str()), 0);
    for (const char* jobId : {"1001", "1002", "1003"}) {
        const PackageCopy copy = copyPackageForUpload(root + "/packages/./1001.zip", jobId, root + "/work");
        EXPECT_FALSE(copy.madeByRun) << jobId;
        EXPECT_EQ(Poco::Path(copy.path).getFileName(), std::string(jobId) + ".zip");
        removePackageCopy(copy);
    }
    EXPECT_EQ(contentOf(named), std::string(100000, 'p'));
    EXPECT_EQ(contentOf(root + "/packages/1003.zip"), std::string(100000, 'p'));
}

TEST_F(PackageCopyTest, FailuresNameTheirExitCodeAndLeaveNothing) {
    struct Case {
        std::string package;
        int exitCode;
    };
    const Case cases[] = {
        {root + "/packages/missing.zip", 102}, {root + "/packages", 103},  // a folder is no package
    };
    for (const Case& c : cases) {
        try {
            copyPackageForUpload(c.package, "57", root + "/work");
            ADD_FAILURE() << c.package;
        } catch (const PackageCopyError& error) {
            EXPECT_EQ(error.exitCode(), c.exitCode) << c.package;
            EXPECT_FALSE(error.cancelled);
        }
    }
    try {
        copyPackageForUpload(package, "57", root + "/work", [] { return true; });
        ADD_FAILURE();
    } catch (const PackageCopyError& error) {
        EXPECT_TRUE(error.cancelled);
    }
    std::vector<std::string> left;
    Poco::File(root + "/packages").list(left);
    EXPECT_EQ(left, std::vector<std::string>{"scene.zip"});
    std::vector<std::string> inWorkingFolder;
    Poco::File(root + "/work").list(inWorkingFolder);
    EXPECT_TRUE(inWorkingFolder.empty());
}

}  // namespace
}  // namespace vantorel
