// ReplacementFile: writes a new version of a file beside it and puts it in place only when complete.
#ifndef VRKTOOL_REPLACEMENTFILE_H
#define VRKTOOL_REPLACEMENTFILE_H

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "FileOutputBuffer.h"

namespace vrktool {

/// A file that replaces `target` only once it has been written completely.
///
/// Usage: `open()`, write to `stream()` (binary, seekable), then `commit()`.
/// - `open` creates a temporary file in the target's folder under a fresh name (".NAME.XXXXXXXX.tmp");
///   it is created exclusively, so an existing file is never opened or truncated.
/// - `commit` flushes, syncs and closes the temporary file and renames it over the target. The rename
///   replaces the target's directory entry: a symbolic link is replaced by the new file, never written
///   through, and other hard links to the old file keep the old content. The new file takes the
///   permissions of the file it replaces, and its owner and group where the system allows
///   (`takeOwnerOf`).
/// - Until `commit` succeeds the target is untouched. Any failure, and destroying the object without a
///   successful `commit`, removes the temporary file.
///
/// Failure: `open` and `commit` return false and `error()` then says why in the system's words (the
/// reason of the first failed write when writing failed).
class ReplacementFile {
  public:
    /// `target` is a path in the program's text (see platform/NativePath.h), as are `temporaryPath()` and the
    /// names in messages.
    explicit ReplacementFile(std::string target);
    /// Removes the temporary file unless committed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool open();
    /// The stream writing the temporary file; valid after a successful `open`.
    std::ostream& stream();
    bool commit();

    const std::string& error() const { return error_; }
    /// Why a write to `stream()` failed, in the system's words; empty while no write has failed.
    std::string writeError() const;
    /// The temporary file's path (empty before `open`).
    const std::string& temporaryPath() const { return temporaryPath_; }

  private:
    bool fail(const std::string& reason);
    void discard();

    std::string target_;
    std::string temporaryPath_;
    std::string error_;
    std::FILE* file_ = nullptr;
    std::unique_ptr<FileOutputBuffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
};

}  // namespace vrktool

#endif  // VRKTOOL_REPLACEMENTFILE_H
