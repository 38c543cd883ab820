/*
 * Exercises copying a package to a new file, both straight to a name and through a copy that gets
 * its name later, together with file identity, the probe for readable files and private folders.
 * The fixture makes a fresh temporary folder with a patterned source for each test; the tests then
 * compare the returned status with what is really on disk. Paths go through text() because the
 * platform functions take strings, while the checks use std::filesystem directly. Cases that need
 * symbolic links, permission bits or unnamed files are skipped where the system has none.
 */
#include "platform/FileCopy.h"
#include "platform/FileIdentity.h"
#include "platform/FileProbe.h"
#include "platform/PrivateFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vantorel::platform {
namespace {

namespace fs = std::filesystem;
using testfiles::text;

// Binary mode keeps Windows from translating line ends, so sizes and bytes compare exactly. A path
// that does not open gives an empty string, as the iterator is at its end from the start.
std::string contentOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    // Index 8 gives 248 and index 9 gives 279 % 251 = 28. The pattern repeats after 251 bytes, a
    // prime, so it never lines up with blocks of a power of two: a block that is repeated, lost or
    // out of place changes the content.
    for (std::size_t index = 0; index < size; ++index) bytes[index] = static_cast<char>(index * 31 % 251);
    return bytes;
}

// Lets the tests pass paths. Without a callback an empty function is handed on, which means a copy
// that nobody can cancel.
Status copyFile(const fs::path& from, const fs::path& to, const std::function<bool()>& cancelled = {}) {
    return copyToNewFile(text(from), text(to), cancelled);
}

class FileCopyTest : public ::testing::Test {
  protected:
    // The source has 3145745 bytes, an odd number, so a copy in blocks of any even size ends with
    // a partial block. The temporary stream closes at the end of its statement, so the bytes are
    // in the file before the test body starts.
    void SetUp() override {
        folder = testfiles::makeTemporaryFolder("vantorel-copy-");
        source = folder / "scene.zip";
        std::ofstream(source, std::ios::binary) << patterned(3 * 1024 * 1024 + 17);
    }
    // The owner's rights come back first, so that anything inside the read-only folder can be
    // deleted. Most tests have no such folder; the error then lands in `ignored` instead of being
    // thrown.
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(folder / "read-only", fs::perms::owner_all, ignored);
        fs::remove_all(folder);
    }

    fs::path folder;
    fs::path source;
};

TEST_F(FileCopyTest, CopiesIntoANewFileOnly) {
    const fs::path target = folder / "57.zip";
    EXPECT_EQ(copyFile(source, target).kind, Status::Success);
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of both files.
    EXPECT_TRUE(contentOf(target) == contentOf(source));

    // Whatever holds the name stays exactly as it was: a file, a folder, the source itself.
    fs::create_directory(folder / "folder.zip");
    for (const fs::path& taken : {target, folder / "folder.zip", source}) {
        // A folder has no bytes to compare, so an empty string stands for it here and after the
        // copy; that it is still a folder is checked below.
        const std::string before = fs::is_regular_file(taken) ? contentOf(taken) : "";
        const Status result = copyFile(source, taken);
        EXPECT_EQ(result.kind, Status::TargetTaken) << taken << " " << result.message;
        EXPECT_EQ(fs::is_regular_file(taken) ? contentOf(taken) : "", before) << taken;
    }
    EXPECT_TRUE(fs::is_directory(folder / "folder.zip"));
    EXPECT_EQ(contentOf(source), patterned(3 * 1024 * 1024 + 17));
}

TEST_F(FileCopyTest, ALinkAtTheNameIsNeverFollowed) {
    // A link to the source and a dangling link: neither is written through.
    const fs::path linked = folder / "linked.zip";
    const fs::path dangling = folder / "dangling.zip";
    // Both links are needed; where the system refuses one, the test is skipped rather than failed.
    if (!testfiles::makeSymbolicLink(source, linked) ||
        !testfiles::makeSymbolicLink(folder / "nothing", dangling))
        GTEST_SKIP() << testfiles::noSymbolicLinks;
    for (const fs::path& taken : {linked, dangling}) {
        const Status result = copyFile(source, taken);
        EXPECT_EQ(result.kind, Status::TargetTaken) << taken << " " << result.message;
    }
    // Writing through the dangling link would have created the file it points to.
    EXPECT_FALSE(fs::exists(folder / "nothing"));
    EXPECT_EQ(contentOf(source), patterned(3 * 1024 * 1024 + 17));
}

TEST_F(FileCopyTest, FailuresLeaveNothingBehind) {
    struct Case {
        fs::path from;
        fs::path to;
        Status::Kind kind;
    };
    // A source that is missing, a source of the wrong kind and a target whose parent folders do
    // not exist: all are failures of the system, not a taken name.
    const Case cases[] = {
        {folder / "missing.zip", folder / "a.zip", Status::SystemFailed},
        {folder, folder / "b.zip", Status::SystemFailed},  // a folder is no package
        {source, folder / "no" / "such" / "c.zip", Status::SystemFailed},
    };
    for (const Case& c : cases) {
        const Status result = copyFile(c.from, c.to);
        EXPECT_EQ(result.kind, c.kind) << c.to;
        EXPECT_FALSE(result.message.empty());
        // The target must be absent even if it was created before the failure was noticed.
        EXPECT_FALSE(fs::exists(c.to)) << c.to;
    }
}

TEST_F(FileCopyTest, ACancelledOrShortCopyIsRemoved) {
    const fs::path target = folder / "57.zip";
    // The callback asks for the stop each time it is called, so the copy can't finish; the
    // target's name must be free again for the next copy in this test.
    EXPECT_EQ(copyFile(source, target, [] { return true; }).kind, Status::Cancelled);
    EXPECT_FALSE(fs::exists(target));

    // The package shrinks once the copy has begun: the copy is short and must not count.
    const fs::path sourcePath = source;
    // The callback serves as a hook into the running copy. Its first call cuts the source from
    // 3145745 to 1000 bytes; later calls find 1000, which is not above the limit, and leave it
    // alone. It returns false, so the failure comes from the missing bytes and not from a
    // cancellation.
    const Status result = copyFile(source, target, [&] {
        if (fs::file_size(sourcePath) > 1000) fs::resize_file(sourcePath, 1000);
        return false;
    });
    EXPECT_EQ(result.kind, Status::SystemFailed);
    EXPECT_NE(result.message.find("shorter"), std::string::npos) << result.message;
    EXPECT_FALSE(fs::exists(target));
}

// A copy made before its name is known has no name in the folder until it is given one; the name it
// is given is taken only where nothing is, and the copy is a file of its own, not the package's.
TEST_F(FileCopyTest, AnUnnamedCopyTakesOnlyAFreeNameAndIsAFileOfItsOwn) {
    // Sorted, because a directory iterator gives its entries in no fixed order.
    const auto listing = [this] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().u8string());
        std::sort(names.begin(), names.end());
        return names;
    };
    UnnamedCopy cancelled;
    EXPECT_FALSE(cancelled.make(text(source), text(folder), [] { return true; }));
    // A make() that was cancelled leaves nothing to name, so name() fails and does not create an
    // empty file.
    EXPECT_EQ(cancelled.name(text(folder / "57.zip")).kind, Status::SystemFailed);
    {
        UnnamedCopy dropped;
        // This first uncancelled make() also finds out whether the system has unnamed files at
        // all; the later one may therefore be asserted.
        if (!dropped.make(text(source), text(folder)))
            GTEST_SKIP() << "no unnamed files here (Windows, or a file system without them)";
        EXPECT_EQ(listing(), std::vector<std::string>{"scene.zip"});
    }
    // The object went out of scope without a name, and its copy must have gone with it.
    EXPECT_EQ(listing(), std::vector<std::string>{"scene.zip"});

    UnnamedCopy copy;
    ASSERT_TRUE(copy.make(text(source), text(folder)));
    std::ofstream(folder / "taken.zip") << "another package";
    const bool linked = testfiles::makeSymbolicLink(folder / "nothing", folder / "dangling.zip");
    for (const char* taken : {"taken.zip", "dangling.zip", "scene.zip"}) {
        // Where no link could be made the name is free, and naming the copy would succeed and use
        // it up before the last step.
        if (!linked && std::string(taken) == "dangling.zip") continue;
        EXPECT_EQ(copy.name(text(folder / taken)).kind, Status::TargetTaken) << taken;
    }
    EXPECT_EQ(contentOf(folder / "taken.zip"), "another package");
    EXPECT_FALSE(fs::exists(folder / "nothing"));

    // The same copy is still usable after the refusals above: a taken name does not consume it,
    // only a successful name() does.
    const Status named = copy.name(text(folder / "57.zip"));
    ASSERT_EQ(named.kind, Status::Success) << named.message;
    EXPECT_FALSE(copy.made());
    EXPECT_TRUE(contentOf(folder / "57.zip") == contentOf(source));
    // Different identities show that the new name is not just a hard link to the source.
    EXPECT_NE(identityOf(text(folder / "57.zip")), identityOf(text(source)));
    // What is later written to the copy never reaches the package.
    std::ofstream(folder / "57.zip", std::ios::binary | std::ios::in) << "changed";
    // Opening with `in` as well as `out` does not truncate: the seven bytes overwrite the start of
    // the copy in place, so storage shared with the source would show them here.
    EXPECT_EQ(contentOf(source), patterned(3 * 1024 * 1024 + 17));
}

TEST_F(FileCopyTest, AFolderThatRefusesNewFiles) {
    if (!testfiles::permissionBitsBind())
        GTEST_SKIP() << "permission bits close no folder here (the superuser, or Windows, where a folder's "
                        "read-only attribute still takes new files)";
    const fs::path readOnly = folder / "read-only";
    fs::create_directory(readOnly);
    // Without the write bit the folder can be listed and entered but takes no new entry. This has
    // a status of its own, apart from SystemFailed.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(copyFile(source, readOnly / "57.zip").kind, Status::TargetFolderNotWritable);
}

TEST_F(FileCopyTest, IdentityFollowsLinksAndProbeTellsWhatIsThere) {
    fs::create_hard_link(source, folder / "hard.zip");
    std::ofstream(folder / "other.zip") << "x";
    EXPECT_TRUE(identityOf(text(source)).has_value());
    EXPECT_EQ(identityOf(text(source)), identityOf(text(folder / "hard.zip")));
    // The same file reached by a second name or by a longer path has one identity; a file beside
    // it has another.
    EXPECT_EQ(identityOf(text(source)), identityOf(text(folder / "." / "scene.zip")));
    EXPECT_NE(identityOf(text(source)), identityOf(text(folder / "other.zip")));
    EXPECT_FALSE(identityOf(text(folder / "missing.zip")).has_value());

    EXPECT_EQ(probeReadableFile(text(source)), FileState::Readable);
    EXPECT_EQ(probeReadableFile(text(folder / "missing.zip")), FileState::Missing);
    // A missing parent folder counts as a missing file, not as an unreadable one.
    EXPECT_EQ(probeReadableFile(text(folder / "missing" / "x.zip")), FileState::Missing);
    EXPECT_EQ(probeReadableFile(text(folder)), FileState::NotReadableFile);
    // The folder and the null device exist, but neither is a regular file, so they are told apart
    // from Missing.
    EXPECT_EQ(probeReadableFile(testfiles::nullDevice()), FileState::NotReadableFile);
    if (testfiles::permissionBitsBind()) {
        // TearDown can still delete this file: on POSIX systems that takes rights on the folder,
        // not on the file.
        fs::permissions(folder / "other.zip", fs::perms::none);
        EXPECT_EQ(probeReadableFile(text(folder / "other.zip")), FileState::NotReadableFile);
    }
}

#if defined(_WIN32)
// A program that opened the package without sharing reading (as some editors and backup tools do):
// the probe tells that apart from a file this user may not read.
TEST_F(FileCopyTest, ProbeTellsAFileHeldOpenByAnotherProgram) {
    // The share mode of 0 makes other attempts to open the file fail until the handle is closed.
    const HANDLE held = ::CreateFileW(source.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(probeReadableFile(text(source)), FileState::InUse);
    ::CloseHandle(held);
    // The state is looked up anew on each call, so closing the handle is enough to change the
    // answer.
    EXPECT_EQ(probeReadableFile(text(source)), FileState::Readable);
}
#endif

TEST_F(FileCopyTest, IdentityAndProbeFollowSymbolicLinks) {
    if (!testfiles::makeSymbolicLink(source, folder / "soft.zip")) GTEST_SKIP() << testfiles::noSymbolicLinks;
    EXPECT_EQ(identityOf(text(source)), identityOf(text(folder / "soft.zip")));
    EXPECT_EQ(probeReadableFile(text(folder / "soft.zip")), FileState::Readable);
}

TEST_F(FileCopyTest, NamesOutsideTheLocalCodePageWork) {
    // Chinese, Greek and an emoji: no single-byte code page holds them all.
    const fs::path named = folder / fs::u8path("\xE9\xA1\xB9\xE7\x9B\xAE \xCE\xB1\xCE\xB2 \xF0\x9F\x98\x80");
    fs::create_directory(named);
    EXPECT_EQ(copyFile(source, named / "57.zip").kind, Status::Success);
    EXPECT_EQ(contentOf(named / "57.zip"), contentOf(source));
    EXPECT_EQ(probeReadableFile(text(named / "57.zip")), FileState::Readable);
    EXPECT_TRUE(identityOf(text(named / "57.zip")).has_value());
    const std::string own = *createPrivateFolder(text(named), "upload-");
    // The returned path is UTF-8 and must go through u8path; on Windows a plain path constructor
    // would read it in the ANSI code page.
    EXPECT_TRUE(fs::is_directory(fs::u8path(own))) << own;
    EXPECT_TRUE(checkFolderIsPrivate(own).succeeded()) << checkFolderIsPrivate(own).message;
}

TEST_F(FileCopyTest, PrivateFoldersAreNewAndTheUsersOwn) {
    const std::string first = *createPrivateFolder(text(folder), "upload-");
    // A parent written with a trailing slash is accepted as well, and the same prefix must still
    // give a new name.
    const std::string second = *createPrivateFolder(text(folder) + "/", "upload-");
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::u8path(first).parent_path(), folder) << first;
    // rfind with position 0 tests for a prefix only; what follows the prefix is left open.
    EXPECT_EQ(fs::u8path(first).filename().u8string().rfind("upload-", 0), 0u) << first;
    EXPECT_TRUE(fs::is_directory(fs::u8path(first)));
    EXPECT_TRUE(checkFolderIsPrivate(first).succeeded()) << checkFolderIsPrivate(first).message;
    const Result<std::string> notMade = createPrivateFolder(text(folder / "missing"), "upload-");
    EXPECT_EQ(notMade.status().kind, Status::SystemFailed);
    EXPECT_NE(notMade.status().message.find("can't create a folder in"), std::string::npos);
    EXPECT_EQ(checkFolderIsPrivate(text(source)).kind, Status::NotPrivate);
    EXPECT_EQ(checkFolderIsPrivate(text(source)).message, "not a folder");
    EXPECT_EQ(checkFolderIsPrivate(text(folder / "missing")).kind, Status::SystemFailed);
    EXPECT_FALSE(checkFolderIsPrivate(text(folder / "missing")).message.empty());

    if (testfiles::hasPermissionBits()) {
        // The mask drops bits such as set-group-ID, which a new folder may inherit from its
        // parent, and leaves the nine access bits.
        EXPECT_EQ(fs::status(fs::u8path(first)).permissions() & fs::perms::all, fs::perms::owner_all);
        fs::permissions(fs::u8path(second), fs::perms::all);
        EXPECT_EQ(checkFolderIsPrivate(second).message, "other users may write into it");
    }
}

}  // namespace
}  // namespace vantorel::platform
