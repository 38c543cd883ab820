// OutputFile: the OUT of rewrite and optimize, written in the way its kind allows.
#ifndef VRKTOOL_OUTPUTFILE_H
#define VRKTOOL_OUTPUTFILE_H

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "MemoryFileBuffer.h"
#include "ReplacementFile.h"

namespace vrktool {

/// A file written to what OUT names.
///
/// Usage: `open()`, write to `stream()` (binary, seekable), then `commit()`. What OUT names decides how:
/// - "-": standard output. The file is gathered in memory and handed to `standardOutput` by `commit`
///   (on Windows the process's standard output is made binary first).
/// - a device, a FIFO or a socket, itself or as the final target of symbolic links: opened as it is by
///   `open` (a FIFO waits there for a reader), never created, truncated or replaced. Such outputs
///   cannot seek, or seeking means nothing to them: the file is gathered in memory and written into
///   the output by `commit`.
/// - anything else (nothing yet, a regular file, a folder, a symbolic link to one of these or to
///   nothing): a `ReplacementFile`, which puts the new file in place only when it is complete.
///
/// Failure: `open` and `commit` return false and `error()` then says why in the system's words;
/// `writeError()` says why a write to `stream()` failed (empty while none did).
class OutputFile {
  public:
    /// `path` is in the program's text (see platform/NativePath.h); "-" stands for `standardOutput`, which
    /// must outlive this object.
    OutputFile(std::string path, std::ostream& standardOutput);
    /// Closes a device or FIFO; removes an uncommitted replacement's temporary file.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool open();
    /// The stream to write the file to; valid after a successful `open`.
    std::ostream& stream();
    bool commit();

    const std::string& error() const { return error_; }
    std::string writeError() const;
    /// The output as messages name it: the path, or "standard output".
    const std::string& name() const { return name_; }
    bool isStandardOutput() const;

  private:
    bool copyOut(std::ostream& sink);
    bool fail(const std::string& reason);
    void closeDevice();

    std::string path_;
    std::string name_;
    std::ostream& standardOutput_;
    std::unique_ptr<ReplacementFile> replacement_;
    std::FILE* device_ = nullptr;  // a device, FIFO or socket written in place
    std::unique_ptr<MemoryFileBuffer> memory_;
    std::unique_ptr<std::ostream> memoryStream_;
    std::string error_;
};

}  // namespace vrktool

#endif  // VRKTOOL_OUTPUTFILE_H
