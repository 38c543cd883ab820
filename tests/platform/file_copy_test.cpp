#include "platform/FileCopy.h"
#include "platform/FileIdentity.h"
#include "platform/FileProbe.h"
#include "platform/PrivateFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel::platform {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t index = 0; index < size; ++index) bytes[index] = static_cast<char>(index * 31 % 251);
    return bytes;
}

class FileCopyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vantorel-copy-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        source = folder / "scene.zip";
        std::ofstream(source, std::ios::binary) << patterned(3 * 1024 * 1024 + 17);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    fs::path source;
};

TEST_F(FileCopyTest, CopiesIntoANewFileOnly) {
    const fs::path target = folder / "57.zip";
    EXPECT_EQ(copyToNewFile(source, target).outcome, CopyOutcome::Copied);
    EXPECT_TRUE(contentOf(target) == contentOf(source));

    // Whatever holds the name stays exactly as it was: a file, a link to the source, a dangling link.
    const fs::path linked = folder / "linked.zip";
    const fs::path dangling = folder / "dangling.zip";
    fs::create_symlink(source, linked);
    fs::create_symlink(folder / "nothing", dangling);
    for (const fs::path& taken : {target, linked, dangling, source}) {
        const std::string before = fs::exists(taken) ? contentOf(taken) : "";
        const CopyResult result = copyToNewFile(source, taken);
        EXPECT_EQ(result.outcome, CopyOutcome::TargetTaken) << taken << " " << result.reason;
        EXPECT_EQ(fs::exists(taken) ? contentOf(taken) : "", before) << taken;
    }
    EXPECT_FALSE(fs::exists(folder / "nothing"));
    EXPECT_EQ(contentOf(source), patterned(3 * 1024 * 1024 + 17));
}

TEST_F(FileCopyTest, FailuresLeaveNothingBehind) {
    struct Case {
        fs::path from;
        fs::path to;
        CopyOutcome outcome;
    };
    const Case cases[] = {
        {folder / "missing.zip", folder / "a.zip", CopyOutcome::Failed},
        {folder, folder / "b.zip", CopyOutcome::Failed},  // a folder is no package
        {source, folder / "no" / "such" / "c.zip", CopyOutcome::Failed},
    };
    for (const Case& c : cases) {
        const CopyResult result = copyToNewFile(c.from, c.to);
        EXPECT_EQ(result.outcome, c.outcome) << c.to;
        EXPECT_FALSE(result.reason.empty());
        EXPECT_FALSE(fs::exists(c.to)) << c.to;
    }
}

TEST_F(FileCopyTest, ACancelledOrShortCopyIsRemoved) {
    const fs::path target = folder / "57.zip";
    EXPECT_EQ(copyToNewFile(source, target, [] { return true; }).outcome, CopyOutcome::Cancelled);
    EXPECT_FALSE(fs::exists(target));

    // The package shrinks once the copy has begun: the copy is short and must not count.
    const fs::path sourcePath = source;
    const CopyResult result = copyToNewFile(source, target, [&] {
        if (fs::file_size(sourcePath) > 1000) fs::resize_file(sourcePath, 1000);
        return false;
    });
    EXPECT_EQ(result.outcome, CopyOutcome::Failed);
    EXPECT_NE(result.reason.find("shorter"), std::string::npos) << result.reason;
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(FileCopyTest, AFolderThatRefusesNewFiles) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    const fs::path readOnly = folder / "read-only";
    fs::create_directory(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(copyToNewFile(source, readOnly / "57.zip").outcome, CopyOutcome::TargetFolderNotWritable);
    fs::permissions(readOnly, fs::perms::owner_all);
}

TEST_F(FileCopyTest, IdentityFollowsLinksAndProbeTellsWhatIsThere) {
    fs::create_hard_link(source, folder / "hard.zip");
    fs::create_symlink(source, folder / "soft.zip");
    std::ofstream(folder / "other.zip") << "x";
    EXPECT_TRUE(identityOf(source).has_value());
    EXPECT_EQ(identityOf(source), identityOf(folder / "hard.zip"));
    EXPECT_EQ(identityOf(source), identityOf(folder / "soft.zip"));
    EXPECT_EQ(identityOf(source), identityOf(folder.string() + "/./scene.zip"));
    EXPECT_NE(identityOf(source), identityOf(folder / "other.zip"));
    EXPECT_FALSE(identityOf(folder / "missing.zip").has_value());

    EXPECT_EQ(probeReadableFile(source), FileState::Readable);
    EXPECT_EQ(probeReadableFile(folder / "soft.zip"), FileState::Readable);
    EXPECT_EQ(probeReadableFile(folder / "missing.zip"), FileState::Missing);
    EXPECT_EQ(probeReadableFile(folder / "missing" / "x.zip"), FileState::Missing);
    EXPECT_EQ(probeReadableFile(folder), FileState::NotReadableFile);
    EXPECT_EQ(probeReadableFile("/dev/null"), FileState::NotReadableFile);
    if (::geteuid() != 0) {
        fs::permissions(folder / "other.zip", fs::perms::none);
        EXPECT_EQ(probeReadableFile(folder / "other.zip"), FileState::NotReadableFile);
    }
}

TEST_F(FileCopyTest, PrivateFoldersAreNewAndTheUsersOwn) {
    const std::string first = createPrivateFolder(folder, "upload-");
    const std::string second = createPrivateFolder(folder.string() + "/", "upload-");
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(folder.string() + "/upload-", 0), 0u) << first;
    struct stat status {};
    ASSERT_EQ(::stat(first.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(whyFolderIsNotPrivate(first), "");
    EXPECT_THROW(createPrivateFolder(folder / "missing", "upload-"), std::system_error);

    ::chmod(second.c_str(), 0777);
    EXPECT_EQ(whyFolderIsNotPrivate(second), "other users may write into it");
    EXPECT_EQ(whyFolderIsNotPrivate(source), "not a folder");
    EXPECT_FALSE(whyFolderIsNotPrivate(folder / "missing").empty());
}

}  // namespace
}  // namespace vantorel::platform
