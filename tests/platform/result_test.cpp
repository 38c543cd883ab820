/*
 * Checks that a Result holds either a value, move-only ones included, or the failure that explains
 * its absence.
 */
#include "platform/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vantorel {
namespace {

TEST(ResultTest, HoldsAValueOrTheFailureThatSaysWhyNot) {
    Result<std::string> value(std::string("folder"));
    ASSERT_TRUE(value.succeeded());
    EXPECT_TRUE(value.status().succeeded());
    EXPECT_EQ(*value, "folder");
    EXPECT_EQ(value->size(), 6u);

    const Result<std::string> failed(Status::failure(Status::TargetTaken, "exists"));
    EXPECT_FALSE(failed.succeeded());
    EXPECT_EQ(failed.status().kind, Status::TargetTaken);
    EXPECT_EQ(failed.status().message, "exists");

    // A move-only value is held too.
    Result<std::unique_ptr<int>> owned(std::make_unique<int>(7));
    ASSERT_TRUE(owned.succeeded());
    // The first star reaches the pointer held by the Result, the second the int.
    EXPECT_EQ(**owned, 7);
}

TEST(ResultTest, ASuccessGivenAsTheFailureNeverClaimsAValue) {
    const Result<int> result(Status::success());
    // There is no value to hold here, so the success is not kept: callers that test succeeded()
    // never reach for a missing value.
    EXPECT_FALSE(result.succeeded());
    EXPECT_FALSE(result.status().succeeded());
}

}  // namespace
}  // namespace vantorel
