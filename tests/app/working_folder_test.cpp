#include "app/WorkingFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TestFiles.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

TEST(WorkingFolderTest, IsCloudRenderInTheTemporaryFolderWhenTheSystemNamesOne) {
    const Result<std::string> folder = workingFolderPath({testfiles::text(fs::path("tmp") / ""), ""});
    ASSERT_TRUE(folder.succeeded());
    EXPECT_NE(folder->find("CloudRender"), std::string::npos) << *folder;
    const Result<std::string> none = workingFolderPath({"", ""});
    EXPECT_EQ(none.status().kind, Status::SettingInvalid);
    EXPECT_EQ(none.status().message, "the system names no temporary folder");
}

TEST(WorkingFolderTest, IsMadeWithTheFoldersAboveItAndAFileInTheWayIsNamed) {
    const fs::path root = testfiles::makeTemporaryFolder("vantorel-working-");
    const std::string nested = testfiles::text(root / "a" / "b" / "CloudRender");
    EXPECT_TRUE(makePrivateFolder(nested).succeeded()) << makePrivateFolder(nested).message;
    EXPECT_TRUE(fs::is_directory(fs::u8path(nested)));
    EXPECT_TRUE(makePrivateFolder(nested).succeeded()) << "an existing folder of the user's is no failure";

    std::ofstream(root / "file") << "in the way";
    const Status blocked = makePrivateFolder(testfiles::text(root / "file" / "CloudRender"));
    EXPECT_EQ(blocked.kind, Status::TargetTaken);
    EXPECT_EQ(blocked.message, testfiles::text(root / "file") + " is a file, not a folder");
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

}  // namespace
}  // namespace vantorel
