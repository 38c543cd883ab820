/*
 * Checks how the outcome of a run becomes the exit code of the process. One table maps each status
 * kind on its own, a second maps a failed step together with its status, and the last test covers
 * the texts for the codes and the codes for signals. The tables are filled by hand and nothing
 * here walks the status kinds, so a new kind goes untested until it gets a row.
 */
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
        // Success is built by its own factory, as the other one makes failures. Both functions
        // below must then agree on the code.
        const Status status = c.kind == Status::Success ? Status::success() : Status::failure(c.kind, "why");
        EXPECT_EQ(exitCodeFor(status), c.code) << "kind " << c.kind;
        EXPECT_EQ(exitCodeForUpload(status), c.code) << "kind " << c.kind;
    }
}

// The token and render service calls end the run with their own code whatever made them fail; the
// copy and the upload with their status's.
TEST(ExitCodeTest, AFailedStepEndsTheRunWithTheCodeOfTheStepOrOfItsStatus) {
    // The same kind ends with different codes depending on the step: ExchangeFailed gives 105 at
    // Login, 104 at Job and 107 at Upload.
    const struct {
        RunStep step;
        Status::Kind kind;
        int code;
    } cases[] = {
        {RunStep::Login, Status::ExchangeFailed, 105},
        {RunStep::Login, Status::SettingInvalid, 105},
        {RunStep::ServiceToken, Status::HttpError, 105},
        {RunStep::Job, Status::ExchangeFailed, 104},
        {RunStep::Job, Status::Refused, 104},
        {RunStep::Task, Status::AuthenticationRefused, 104},
        {RunStep::CopyRemoval, Status::SystemFailed, 103},
        {RunStep::Copy, Status::FileMissing, 102},
        {RunStep::Copy, Status::FileUnreadable, 103},
        {RunStep::Upload, Status::ExchangeFailed, 107},
        {RunStep::Upload, Status::FileTypeRefused, 106},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exitCodeForFailedStep(c.step, Status::failure(c.kind, "why")), c.code)
            << "step " << static_cast<int>(c.step) << ", kind " << c.kind;
}

TEST(ExitCodeTest, EveryCodeHasItsMeaningAndOnlyASignalCodeNamesTheSignal) {
    // Counts through the numbers from Success to OtherError, so a gap in the numbering would fail
    // here with the fallback text.
    for (int code = ExitCode::Success; code <= ExitCode::OtherError; ++code)
        EXPECT_NE(exitCodeMeaning(code), "the run ended with an unexpected code") << code;
    // The shell convention: 128 plus the signal number, so 2 gives 130.
    EXPECT_EQ(exitCodeForSignal(2), 130);
    EXPECT_EQ(exitCodeMeaning(exitCodeForSignal(2), "SIGINT"), "interrupted by SIGINT");
    EXPECT_EQ(exitCodeMeaning(130), "the run ended with an unexpected code");
    // A signal name alone isn't enough: the code has to be a signal's too, or the fallback text is
    // returned.
    EXPECT_EQ(exitCodeMeaning(0, "SIGINT"), "the run ended with an unexpected code");
}

}  // namespace
}  // namespace vantorel
