/*
 * Tests a counter in named shared memory: a new block starts at zero, all who open the same name
 * count in the same block, and only the owner has access. The last test starts this same program
 * several times as child processes, which run the disabled child test, and gives them the block's
 * name through the environment. Tests in one process share a single name, so those that count from
 * zero remove the block before opening it.
 */
#include "platform/ExecutablePath.h"
#include "platform/Process.h"
#include "platform/SharedMemoryCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestFiles.h"

#if defined(_WIN32)
#include <windows.h>
#include <aclapi.h>
#else
#include <sys/stat.h>
#endif

namespace vantorel::platform {
namespace {

// The process id keeps test programs that run at the same time out of each other's blocks.
std::string uniqueName() { return "vantorel_counter_test_" + std::to_string(processId()); }

// A counter that must open (a failure of the test otherwise).
std::unique_ptr<SharedMemoryCounter> opened(const std::string& name) {
    Result<std::unique_ptr<SharedMemoryCounter>> counter = SharedMemoryCounter::open(name);
    EXPECT_TRUE(counter.succeeded()) << counter.status().message;
    return counter.succeeded() ? std::move(*counter) : nullptr;
}

// Removes the block at the end of the test, also when an assertion leaves it early. Declared
// before the counters, it is destroyed after them.
struct RemoveBlock {
    std::string name;
    ~RemoveBlock() { SharedMemoryCounter::remove(name); }
};

TEST(SharedMemoryCounter, NewBlockStartsAtZeroAndEveryOpenerSharesIt) {
    RemoveBlock block{uniqueName()};
    SharedMemoryCounter::remove(block.name);
    const std::unique_ptr<SharedMemoryCounter> first = opened(block.name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fetchAndIncrement(), 0u);
    const std::unique_ptr<SharedMemoryCounter> second = opened(block.name);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->fetchAndIncrement(), 1u);
    EXPECT_EQ(first->fetchAndIncrement(), 2u);
}

#if defined(_WIN32)
// The mapping's access list lets the current user alone in.
TEST(SharedMemoryCounter, BlockIsOwnerOnly) {
    const std::string name = uniqueName();
    const std::unique_ptr<SharedMemoryCounter> counter = opened(name);
    ASSERT_NE(counter, nullptr);
    // Widening char by char is enough, as the name is plain ASCII.
    const std::wstring wideName(name.begin(), name.end());
    // READ_CONTROL is the right needed to read the access list; the memory itself is not mapped.
    const HANDLE mapping = ::OpenFileMappingW(READ_CONTROL, FALSE, wideName.c_str());
    ASSERT_NE(mapping, nullptr) << ::GetLastError();
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The list points into the descriptor, which therefore stays allocated until the entry has
    // been compared.
    ASSERT_EQ(::GetSecurityInfo(mapping, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                                nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ::CloseHandle(mapping);
    // A null list would mean that everyone has access, not that nobody has.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->AceCount, 1);
    void* entry = nullptr;
    ASSERT_TRUE(::GetAce(list, 0, &entry));
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);

    HANDLE token = nullptr;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
    unsigned char user[512];
    DWORD size = 0;
    ASSERT_TRUE(::GetTokenInformation(token, TokenUser, user, sizeof user, &size));
    ::CloseHandle(token);
    // The entry's SID is stored in place, beginning at SidStart, so the address of that field is
    // the SID to compare.
    EXPECT_TRUE(
        ::EqualSid(const_cast<DWORD*>(&allowed->SidStart), reinterpret_cast<TOKEN_USER*>(user)->User.Sid));
    ::LocalFree(descriptor);
}
#else
TEST(SharedMemoryCounter, BlockIsOwnerOnly) {
    RemoveBlock block{uniqueName()};
    SharedMemoryCounter::remove(block.name);
    const std::unique_ptr<SharedMemoryCounter> counter = opened(block.name);
    ASSERT_NE(counter, nullptr);
    struct stat status {};
    // Linux shows shared memory objects as files in this folder, so their mode can be read with
    // stat.
    ASSERT_EQ(::stat(("/dev/shm/" + block.name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}
#endif

constexpr int perChild = 2000;

// Runs in the children of the next test only (started with --gtest_also_run_disabled_tests).
TEST(DISABLED_SharedMemoryCounterChild, CountsInTheBlockNamedByItsParent) {
    const char* name = std::getenv("VANTOREL_COUNTER_TEST_BLOCK");
    ASSERT_NE(name, nullptr);
    const std::unique_ptr<SharedMemoryCounter> counter = opened(name);
    ASSERT_NE(counter, nullptr);
    // The numbers are not kept; the parent judges by the final count.
    for (int i = 0; i < perChild; ++i) counter->fetchAndIncrement();
}

TEST(SharedMemoryCounter, ConcurrentProcessesNeverGetTheSameNumber) {
    RemoveBlock block{uniqueName()};
    SharedMemoryCounter::remove(block.name);
    // Held for the whole test: on Windows the block goes with its last handle.
    const std::unique_ptr<SharedMemoryCounter> counter = opened(block.name);
    ASSERT_NE(counter, nullptr);
    // The parent takes number 0, which is the 1 in the total at the end.
    EXPECT_EQ(counter->fetchAndIncrement(), 0u);
    const std::filesystem::path outputs = testfiles::makeTemporaryFolder("vantorel-counter-");
    constexpr int processes = 4;
    std::vector<std::unique_ptr<childprocess::Child>> children;
    for (int child = 0; child < processes; ++child) {
        childprocess::Options options;
        options.program = executablePath();
        options.arguments = {"--gtest_also_run_disabled_tests",
                             "--gtest_filter=DISABLED_SharedMemoryCounterChild.*"};
        options.environment = {{"VANTOREL_COUNTER_TEST_BLOCK", block.name}};
        // Each child writes to a file of its own, which is shown only if that child fails.
        options.standardOutputFile = testfiles::text(outputs / std::to_string(child));
        children.push_back(std::make_unique<childprocess::Child>(options));
    }
    // Waiting starts only after all the children have been started, so that they can count at the
    // same time.
    for (int child = 0; child < processes; ++child) {
        EXPECT_EQ(children[child]->wait(), 0) << child << ":\n"
                                              << std::ifstream(outputs / std::to_string(child)).rdbuf();
    }
    std::filesystem::remove_all(outputs);
    // 1 + 4 * 2000 = 8001. If two processes had been given the same number, an increment would be
    // lost and the count would be lower.
    EXPECT_EQ(counter->fetchAndIncrement(), static_cast<std::uint64_t>(1 + processes * perChild));
}

}  // namespace
}  // namespace vantorel::platform
