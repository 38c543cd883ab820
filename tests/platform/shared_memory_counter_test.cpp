#include "platform/SharedMemoryCounter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantorel::platform {
namespace {

std::string uniqueName() { return "vantorel_counter_test_" + std::to_string(::getpid()); }

struct RemoveBlock {
    std::string name;
    ~RemoveBlock() { SharedMemoryCounter::remove(name); }
};

TEST(SharedMemoryCounter, NewBlockStartsAtZeroAndEveryOpenerSharesIt) {
    RemoveBlock block{uniqueName()};
    SharedMemoryCounter::remove(block.name);
    SharedMemoryCounter first(block.name);
    EXPECT_EQ(first.fetchAndIncrement(), 0u);
    SharedMemoryCounter second(block.name);
    EXPECT_EQ(second.fetchAndIncrement(), 1u);
    EXPECT_EQ(first.fetchAndIncrement(), 2u);
}

TEST(SharedMemoryCounter, BlockIsOwnerOnly) {
    RemoveBlock block{uniqueName()};
    SharedMemoryCounter::remove(block.name);
    SharedMemoryCounter counter(block.name);
    struct stat status {};
    ASSERT_EQ(::stat(("/dev/shm/" + block.name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(SharedMemoryCounter, ConcurrentProcessesNeverGetTheSameNumber) {
    RemoveBlock block{uniqueName()};
    SharedMemoryCounter::remove(block.name);
    constexpr int processes = 4;
    constexpr int perProcess = 2000;
    for (int child = 0; child < processes; ++child) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SharedMemoryCounter counter(block.name);
            for (int i = 0; i < perProcess; ++i) counter.fetchAndIncrement();
            ::_exit(0);
        }
    }
    for (int child = 0; child < processes; ++child) {
        int status = 0;
        ::wait(&status);
    }
    SharedMemoryCounter counter(block.name);
    EXPECT_EQ(counter.fetchAndIncrement(), static_cast<std::uint64_t>(processes * perProcess));
}

}  // namespace
}  // namespace vantorel::platform
