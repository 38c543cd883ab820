/*
 * Routes one output file through one of two paths chosen when it is opened. Ordinary targets go to
 * a ReplacementFile, which does its own writing and committing. Standard output and special files
 * are gathered in memory instead, and no byte reaches them until the commit copies the buffer out.
 * Failures pass through one helper that records the reason and closes the device.
 */
#include "OutputFile.h"

#include <cerrno>
#include <utility>

#include "FileOutputBuffer.h"
#include "platform/StdioFiles.h"

namespace vrktool {

namespace platform = vantorel::platform;
namespace {

const char kStandardOutput[] = "-";
const char kUnknownWriteFailure[] = "the data could not be written";

}  // namespace

// `name_` is built from `path_`, not from the moved-out parameter, so `path_` must stay declared
// before `name_`.
OutputFile::OutputFile(std::string path, std::ostream& standardOutput)
    : path_(std::move(path)),
      name_(path_ == kStandardOutput ? "standard output" : path_),
      standardOutput_(standardOutput) {}

OutputFile::~OutputFile() { closeDevice(); }

bool OutputFile::isStandardOutput() const { return path_ == kStandardOutput; }

bool OutputFile::open() {
    if (!isStandardOutput()) {
        int error = 0;
        device_ = platform::openSpecialFileForWriting(path_, error);
        if (error != 0) return fail(platform::errorNumberText(error));
        // Null with no error means the path is not a special file, so it gets replaced.
        if (device_ == nullptr) {
            replacement_ = std::make_unique<ReplacementFile>(path_);
            return replacement_->open() || fail(replacement_->error());
        }
        // Unbuffered: the stream buffer that writes it sees every system error.
        std::setvbuf(device_, nullptr, _IONBF, 0);
    }
    memory_ = std::make_unique<MemoryFileBuffer>();
    memoryStream_ = std::make_unique<std::ostream>(memory_.get());
    return true;
}

std::ostream& OutputFile::stream() { return replacement_ ? replacement_->stream() : *memoryStream_; }

std::string OutputFile::writeError() const {
    if (replacement_) return replacement_->writeError();
    return memory_ && memory_->error() != 0 ? platform::errorNumberText(memory_->error()) : std::string();
}

bool OutputFile::commit() {
    if (replacement_) return replacement_->commit() || fail(replacement_->error());
    // After a failed `open` this repeats its reason; "not open" appears when none was recorded.
    if (!memoryStream_) return fail(error_.empty() ? "not open" : error_);
    if (!memoryStream_->flush()) return fail(writeError().empty() ? kUnknownWriteFailure : writeError());
    if (isStandardOutput()) {
        standardOutput_.flush();  // whatever came before goes out as it was meant to
        platform::useBinaryStandardOutput();
        return copyOut(standardOutput_);
    }
    {
        // The block ends the buffer's life before the device is closed below.
        FileOutputBuffer buffer(device_);
        std::ostream sink(&buffer);
        if (!copyOut(sink)) return false;
    }
    std::FILE* const device = device_;
    // Cleared before `fclose`, so that neither `fail` nor the destructor closes the same handle
    // twice.
    device_ = nullptr;
    errno = 0;
    if (std::fclose(device) != 0) return fail(platform::errorNumberText(errno));
    return true;
}

bool OutputFile::copyOut(std::ostream& sink) {
    // The flush counts too: bytes still held by the sink may fail only then.
    if (memory_->copyTo(sink) && sink.flush()) return true;
    return fail(writeFailureReason(sink, kUnknownWriteFailure));
}

bool OutputFile::fail(const std::string& reason) {
    error_ = reason;
    closeDevice();
    return false;
}

void OutputFile::closeDevice() {
    if (device_ != nullptr) {
        std::fclose(device_);
        device_ = nullptr;
    }
}

}  // namespace vrktool
