#include "app/EarlyPackageCopy.h"
#include "app/ExitCode.h"
#include "app/PackageCopy.h"
#include "client/UploadProgress.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "tests/support/TestFiles.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vantorel {
namespace {

// The id ends up in a file name, so separators, blanks, line breaks and non-ASCII bytes are
// refused. Only the exact names "." and ".." are special, which is why "..a" passes. The limit is
// 128 characters.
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
        // `last` is carried from call to call, so the order of the amounts matters, and -1 means
        // nothing to report. Of 1000 bytes, 49 is still below the first step, 50 reaches 5, 99
        // adds nothing new, and the jump from 100 to 1000 gives a single report of 100.
        reports.push_back(progressToReport(sent, 1000, last));
    }
    EXPECT_EQ(reports, (std::vector<int>{-1, -1, 5, -1, 10, 100}));
    // Completion in the step already reported is announced again.
    EXPECT_EQ(progressToReport(1000, 1000, last), 100);
    // The last step carries over into the next attempt: its reports start again from the bottom.
    EXPECT_EQ(progressToReport(50, 1000, last), 5);
}

TEST(UploadStepsTest, ProgressOfAFourGigabytePackageReachesEveryStep) {
    // This is 5368709120 bytes, more than 32 bits can count, so a byte count cut to that width
    // would give wrong steps.
    const std::uint64_t total = 5ull << 30;
    std::uint64_t last = 0;
    std::vector<int> reports;
    // Each round adds 2.5 percent, so every second one reaches a new step. The loop ends just
    // above 97.5 percent with 19 reports, 5 to 95; the call after it adds the 100 that makes 20.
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

// A path written with "/" in the system's own form (Poco writes "\\" on Windows).
std::string native(const std::string& path) { return Poco::Path(path).toString(); }

TEST(UploadStepsTest, CopyLiesBesideThePackage) {
    EXPECT_EQ(copyPathFor("/data/exports/scene.zip", "57"), native("/data/exports/57.zip"));
    EXPECT_EQ(copyPathFor("scene.zip", "57"), "57.zip");
    // The dot in the job id is kept: "a.b" becomes "a.b.zip", with nothing cut off as an
    // extension.
    EXPECT_EQ(copyPathFor("/tmp/CloudRender/CRFiles.zip", "a.b"), native("/tmp/CloudRender/a.b.zip"));
}

class PackageCopyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // tempName only makes up a name; the root folder comes into being along with its two
        // subfolders on the next line.
        root = Poco::TemporaryFile::tempName();
        for (const char* sub : {"/packages", "/work"}) Poco::File(root + sub).createDirectories();
        package = in("/packages/scene.zip");
        std::ofstream(package, std::ios::binary) << std::string(100000, 'p');
    }
    void TearDown() override { Poco::File(root).remove(true); }

    // A path below the test's folder, in the system's form.
    std::string in(const std::string& relative) const { return native(root + relative); }

    static std::string contentOf(const std::string& path) {
        // A file that can't be opened reads as empty, so a match with text that isn't empty also
        // shows that the file exists.
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // Copies for each job whose name is taken: each goes into a folder of its own.
    void expectCopiesInOwnFolders(std::initializer_list<const char*> jobIds) const {
        for (const char* jobId : jobIds) {
            CopyTracker tracker;
            const PackageCopy own = *copyPackageForUpload(package, jobId, in("/work"), tracker);
            EXPECT_TRUE(own.madeByRun);
            EXPECT_EQ(own.ownFolder.rfind(in("/work/upload-"), 0), 0u) << own.ownFolder;
            EXPECT_EQ(Poco::Path(own.path).getFileName(), std::string(jobId) + ".zip");
            EXPECT_EQ(contentOf(own.path), contentOf(package));
            EXPECT_TRUE(tracker.remove().succeeded());
            EXPECT_FALSE(Poco::File(own.ownFolder).exists());
        }
    }

    std::string root;
    std::string package;
};

TEST_F(PackageCopyTest, CopyGoesBesideThePackageOrIntoAFolderOfItsOwn) {
    CopyTracker tracker;
    const PackageCopy beside = *copyPackageForUpload(package, "57", in("/work"), tracker);
    EXPECT_EQ(beside.path, in("/packages/57.zip"));
    EXPECT_TRUE(beside.madeByRun);
    EXPECT_TRUE(beside.ownFolder.empty());
    EXPECT_EQ(contentOf(beside.path), contentOf(package));
    EXPECT_TRUE(tracker.remove().succeeded());
    EXPECT_FALSE(Poco::File(beside.path).exists());

    // A file of another package holds the name: it is not touched.
    std::ofstream(in("/packages/1002.zip"), std::ios::binary) << "another package";
    expectCopiesInOwnFolders({"1002"});
    EXPECT_EQ(contentOf(in("/packages/1002.zip")), "another package");
    EXPECT_EQ(contentOf(package), std::string(100000, 'p'));
}

// The copy begun before the job's id was known is the one named for the job, beside the package or
// in a folder of its own; a package changed after it began is copied as it is then.
TEST_F(PackageCopyTest, ACopyMadeBeforeTheJobIsNamedForIt) {
    std::ofstream(in("/packages/1002.zip"), std::ios::binary) << "another package";
    for (const char* jobId : {"57", "1002"}) {
        EarlyPackageCopy early(package, {});
        const std::unique_ptr<platform::UnnamedCopy> prepared = early.take();
        CopyTracker tracker;
        const PackageCopy copy =
            *copyPackageForUpload(package, jobId, in("/work"), tracker, {}, prepared.get());
        EXPECT_TRUE(copy.madeByRun);
        EXPECT_EQ(Poco::Path(copy.path).getFileName(), std::string(jobId) + ".zip");
        EXPECT_EQ(contentOf(copy.path), contentOf(package)) << jobId;
        std::ofstream(copy.path, std::ios::binary | std::ios::in) << "changed";
        EXPECT_EQ(contentOf(package), std::string(100000, 'p'));
        EXPECT_TRUE(tracker.remove().succeeded());
        EXPECT_FALSE(Poco::File(copy.path).exists());
    }
    EXPECT_EQ(contentOf(in("/packages/1002.zip")), "another package");

    EarlyPackageCopy early(package, {});
    std::ofstream(package, std::ios::binary) << std::string(100000, 'q');
    const std::unique_ptr<platform::UnnamedCopy> prepared = early.take();
    CopyTracker tracker;
    const PackageCopy copy = *copyPackageForUpload(package, "58", in("/work"), tracker, {}, prepared.get());
    EXPECT_EQ(contentOf(copy.path), std::string(100000, 'q'));
    EXPECT_TRUE(tracker.remove().succeeded());

    // An early copy never taken (the run ended before its job was made) leaves nothing.
    { EarlyPackageCopy dropped(package, {}); }
    std::vector<std::string> left;
    Poco::File(in("/packages")).list(left);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"1002.zip", "scene.zip"}));
}

TEST_F(PackageCopyTest, ALinkHoldingTheNameIsNeverFollowed) {
    // The file is left empty so that any byte written through the link would show.
    Poco::File(in("/elsewhere.txt")).createFile();
    if (!testfiles::makeSymbolicLink(std::filesystem::u8path(in("/elsewhere.txt")),
                                     std::filesystem::u8path(in("/packages/1003.zip"))))
        GTEST_SKIP() << testfiles::noSymbolicLinks;
    expectCopiesInOwnFolders({"1003"});
    EXPECT_EQ(contentOf(in("/elsewhere.txt")), "");
    EXPECT_EQ(contentOf(package), std::string(100000, 'p'));
}

TEST_F(PackageCopyTest, ThePackageItselfIsUploadedAsItIsAndNeverRemoved) {
    // The same file by identity: its own name, or a hard link holding the job's name.
    const std::string named = in("/packages/1001.zip");
    Poco::File(package).renameTo(named);
    std::filesystem::create_hard_link(std::filesystem::u8path(named),
                                      std::filesystem::u8path(in("/packages/1002.zip")));
    for (const char* jobId : {"1001", "1002"}) {
        CopyTracker tracker;
        const PackageCopy copy =
            *copyPackageForUpload(root + "/packages/./1001.zip", jobId, in("/work"), tracker);
        EXPECT_FALSE(copy.madeByRun) << jobId;
        EXPECT_EQ(Poco::Path(copy.path).getFileName(), std::string(jobId) + ".zip");
        EXPECT_TRUE(tracker.remove().succeeded());
    }
    EXPECT_EQ(contentOf(named), std::string(100000, 'p'));
    EXPECT_EQ(contentOf(in("/packages/1002.zip")), std::string(100000, 'p'));
}

TEST_F(PackageCopyTest, APackageReachedThroughASymbolicLinkIsUploadedAsItIs) {
    const std::string named = in("/packages/1001.zip");
    Poco::File(package).renameTo(named);
    if (!testfiles::makeSymbolicLink(std::filesystem::u8path(named),
                                     std::filesystem::u8path(in("/packages/1003.zip"))))
        GTEST_SKIP() << testfiles::noSymbolicLinks;
    CopyTracker tracker;
    const PackageCopy copy =
        *copyPackageForUpload(root + "/packages/./1001.zip", "1003", in("/work"), tracker);
    EXPECT_FALSE(copy.madeByRun);
    EXPECT_EQ(Poco::Path(copy.path).getFileName(), "1003.zip");
    EXPECT_TRUE(tracker.remove().succeeded());
    EXPECT_EQ(contentOf(named), std::string(100000, 'p'));
    EXPECT_EQ(contentOf(in("/packages/1003.zip")), std::string(100000, 'p'));
}

TEST_F(PackageCopyTest, FailuresNameTheirExitCodeAndLeaveNothing) {
    struct Case {
        std::string package;
        int exitCode;
    };
    const Case cases[] = {
        {in("/packages/missing.zip"), 102}, {in("/packages"), 103},  // a folder is no package
    };
    CopyTracker tracker;
    for (const Case& c : cases) {
        const Result<PackageCopy> copy = copyPackageForUpload(c.package, "57", in("/work"), tracker);
        ASSERT_FALSE(copy.succeeded()) << c.package;
        EXPECT_EQ(exitCodeFor(copy.status()), c.exitCode) << c.package;
        EXPECT_NE(copy.status().kind, Status::Cancelled);
        EXPECT_EQ(copy.status().message.rfind("can't copy " + c.package + " to ", 0), 0u) << copy.status().message;
    }
    EXPECT_EQ(copyPackageForUpload(package, "57", in("/work"), tracker, [] { return true; }).status().kind,
              Status::Cancelled);
    std::vector<std::string> left;
    Poco::File(in("/packages")).list(left);
    EXPECT_EQ(left, std::vector<std::string>{"scene.zip"});
    std::vector<std::string> inWorkingFolder;
    Poco::File(in("/work")).list(inWorkingFolder);
    EXPECT_TRUE(inWorkingFolder.empty());
}

// A run that must end at once removes the copy from another thread, at whatever moment of the copy;
// here while its bytes are being written, beside the package and in a folder of its own.
TEST_F(PackageCopyTest, ARemovalFromAnotherThreadDuringTheCopyLeavesNothing) {
    std::ofstream(in("/packages/1002.zip"), std::ios::binary) << "another package";
    for (const char* jobId : {"57", "1002"}) {
        CopyTracker tracker;
        bool removed = false;
        const auto removeOnce = [&] {
            if (!removed) std::thread([&] { tracker.remove(); }).join();
            removed = true;
            return false;
        };
        // Some systems refuse to go on writing a removed file; what is left is what counts.
        (void)copyPackageForUpload(package, jobId, in("/work"), tracker, removeOnce);
        EXPECT_TRUE(removed) << jobId;
        std::vector<std::string> left;
        Poco::File(in("/packages")).list(left);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"1002.zip", "scene.zip"})) << jobId;
#ifndef _WIN32
        // Windows removes a file still open for writing only when it is closed (at the process's end),
        // so its folder stays until then.
        std::vector<std::string> inWorkingFolder;
        Poco::File(in("/work")).list(inWorkingFolder);
        EXPECT_TRUE(inWorkingFolder.empty()) << jobId;
#endif
    }
    EXPECT_EQ(contentOf(in("/packages/1002.zip")), "another package");
}

// A second request to stop may remove the copy before the copying thread has made anything, or after
// the copy is gone already: nothing is made after the removal, and a copy already gone is no failure.
TEST_F(PackageCopyTest, ARemovalAtAnyMomentLeavesNothingAndNoFailure) {
    std::ofstream(in("/packages/1002.zip"), std::ios::binary) << "another package";
    for (const char* jobId : {"57", "1002"}) {
        SCOPED_TRACE(jobId);
        CopyTracker before;
        EXPECT_TRUE(before.remove().succeeded());
        EXPECT_EQ(copyPackageForUpload(package, jobId, in("/work"), before).status().kind, Status::Cancelled)
            << "copied after the removal";
        CopyTracker gone;
        const PackageCopy copy = *copyPackageForUpload(package, jobId, in("/work"), gone);
        Poco::File(copy.path).remove();
        EXPECT_TRUE(gone.remove().succeeded());
        std::vector<std::string> left;
        Poco::File(in("/packages")).list(left);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"1002.zip", "scene.zip"}));
        std::vector<std::string> inWorkingFolder;
        Poco::File(in("/work")).list(inWorkingFolder);
        EXPECT_TRUE(inWorkingFolder.empty());
    }
}

// When the removal returns, the copy's name is gone, though its room on the disk may be given back
// just after. Only the name is removed: a link or a pipe put in the copy's place goes itself, never
// followed nor opened; what cannot be removed is a failure that says why, and stays.
TEST_F(PackageCopyTest, TheRemovalTakesTheNameAtOnceAndReportsAFailure) {
    std::ofstream(in("/packages/1002.zip"), std::ios::binary) << "another package";
    const auto expectOnly = [this](const std::vector<std::string>& expected) {
        std::vector<std::string> left;
        Poco::File(in("/packages")).list(left);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, expected);
        std::vector<std::string> inWorkingFolder;
        Poco::File(in("/work")).list(inWorkingFolder);
        EXPECT_TRUE(inWorkingFolder.empty());
    };
    for (const char* jobId : {"57", "1002"}) {
        SCOPED_TRACE(jobId);
        CopyTracker tracker;
        const PackageCopy copy = *copyPackageForUpload(package, jobId, in("/work"), tracker);
        EXPECT_TRUE(tracker.remove().succeeded());
        EXPECT_FALSE(
            std::filesystem::exists(std::filesystem::symlink_status(std::filesystem::u8path(copy.path))));
        expectOnly({"1002.zip", "scene.zip"});
    }

    const std::string elsewhere = in("/elsewhere.zip");
    std::ofstream(elsewhere, std::ios::binary) << "elsewhere";
    const std::function<bool(const std::string&)> replacements[] = {
        [&](const std::string& at) {
            return testfiles::makeSymbolicLink(std::filesystem::u8path(elsewhere),
                                               std::filesystem::u8path(at));
        },
#ifndef _WIN32
        // Opening a pipe nobody writes to would wait for ever.
        [](const std::string& at) { return ::mkfifo(at.c_str(), 0600) == 0; },
#endif
    };
    for (const auto& replace : replacements) {
        CopyTracker tracker;
        const PackageCopy copy = *copyPackageForUpload(package, "58", in("/work"), tracker);
        Poco::File(copy.path).remove();
        if (!replace(copy.path)) continue;
        EXPECT_TRUE(tracker.remove().succeeded());
        expectOnly({"1002.zip", "scene.zip"});
    }
    EXPECT_EQ(contentOf(elsewhere), "elsewhere");

    // A folder with a file in it, in the copy's place, cannot be removed as a file (by anyone).
    CopyTracker tracker;
    const PackageCopy copy = *copyPackageForUpload(package, "59", in("/work"), tracker);
    Poco::File(copy.path).remove();
    Poco::File(copy.path).createDirectory();
    std::ofstream(copy.path + "/kept.txt") << "kept";
    const Status removal = tracker.remove();
    EXPECT_EQ(removal.kind, Status::SystemFailed);
    EXPECT_FALSE(removal.message.empty());
    EXPECT_EQ(contentOf(copy.path + "/kept.txt"), "kept");
}

}  // namespace
}  // namespace vantorel
