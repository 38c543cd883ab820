#include "app/ExitCode.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(ExitCodeTest, EveryStatusKindEndsTheRunWithItsCode) {
    const struct {
        Status::Kind kind;
        int code;
    } cases[] = {
        {Status::Success, 100},
        {Status::NoAccessToken, 101},
        {Status::FileMissing, 102},
        {Status::FileUnreadable, 103},
        {Status::TargetTaken, 103},
        {Status::TargetFolderNotWritable, 103},
        {Status::TargetFolderFull, 103},
        {Status::HttpError, 104},
        {Status::AuthenticationRefused, 105},
        {Status::FileTypeRefused, 106},
        {Status::ExchangeFailed, 107},
        {Status::Refused, 108},
        {Status::Cancelled, 108},
        {Status::SystemFailed, 108},
        {Status::NotPrivate, 108},
        {Status::SettingInvalid, 108},
    };
    for (const auto& c : cases) {
        const Status status = c.kind == Status::Success ? Status::success() : Status::failure(c.kind, "why");
        EXPECT_EQ(exitCodeFor(status), c.code) << "kind " << c.kind;
        EXPECT_EQ(exitCodeForUpload(status), c.code) << "kind " << c.kind;
    }
}

TEST(ExitCodeTest, EveryCodeHasItsMeaningAndOnlyASignalCodeNamesTheSignal) {
    for (int code = ExitCode::Success; code <= ExitCode::OtherError; ++code)
        EXPECT_NE(exitCodeMeaning(code), "the run ended with an unexpected code") << code;
    EXPECT_EQ(exitCodeForSignal(2), 130);
    EXPECT_EQ(exitCodeMeaning(exitCodeForSignal(2), "SIGINT"), "interrupted by SIGINT");
    EXPECT_EQ(exitCodeMeaning(130), "the run ended with an unexpected code");
    EXPECT_EQ(exitCodeMeaning(0, "SIGINT"), "the run ended with an unexpected code");
}

}  // namespace
}  // namespace vantorel
