#include "platform/FileCopy.h"

#include "platform/WindowsText_WIN32.h"

#include <windows.h>

#include <vector>

namespace vantorel::platform {
namespace {

class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) ::CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    // Closes now so that a failing close (a write the system could not finish) is seen.
    bool close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != 0;
    }

  private:
    HANDLE handle_;
};

// A cancellation waits for one block at most.
constexpr DWORD block = 1u << 20;

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers do not name.
constexpr DWORD diskQuotaExceeded = 1295;

bool isFull(DWORD error) {
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL || error == diskQuotaExceeded ||
           error == ERROR_FILE_TOO_LARGE;
}

// A failure by error code; one that says the target's volume has no room counts as TargetFolderFull.
Status failure(Status::Kind outcome = Status::SystemFailed, DWORD error = ::GetLastError()) {
    if (outcome == Status::SystemFailed && isFull(error)) outcome = Status::TargetFolderFull;
    return {outcome, windows::systemMessage(error)};
}

bool writeAll(HANDLE target, const char* data, DWORD length) {
    while (length > 0) {
        DWORD written = 0;
        if (!::WriteFile(target, data, length, &written, nullptr)) return false;
        if (written == 0) {
            ::SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        data += written;
        length -= written;
    }
    return true;
}

Status copyContents(HANDLE source, HANDLE target, std::uint64_t size,
                    const std::function<bool()>& cancelled) {
    std::vector<char> buffer(block);
    std::uint64_t copied = 0;
    while (copied < size) {
        if (cancelled && cancelled()) return {Status::Cancelled, "cancelled"};
        DWORD got = 0;
        if (!::ReadFile(source, buffer.data(), block, &got, nullptr)) return failure();
        if (got == 0) break;
        if (!writeAll(target, buffer.data(), got)) return failure();
        copied += got;
    }
    if (copied != size)
        return {Status::SystemFailed, "the copy is shorter than the file (it changed while copying)"};
    return {Status::Success, {}};
}

// Why the new file could not be made. A name held by a folder can give "access denied" instead of
// "exists", so a denial is checked against what holds the name.
Status::Kind creationFailure(DWORD error, const std::wstring& target) {
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return Status::TargetTaken;
    if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT || error == ERROR_NOT_READY) {
        return ::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES
                   ? Status::TargetTaken
                   : Status::TargetFolderNotWritable;
    }
    return Status::SystemFailed;
}

}  // namespace

Status copyToNewFile(const std::string& from, const std::string& to, const std::function<bool()>& cancelled,
                     const std::function<void()>& created) {
    // Others may go on reading, writing or renaming the package while it is copied, as on Linux.
    Handle source(::CreateFileW(windows::utf16(from).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source.valid()) return failure();
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(source.get(), &information)) return failure();
    if (::GetFileType(source.get()) != FILE_TYPE_DISK ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {Status::SystemFailed, "not a regular file"};
    const std::uint64_t size =
        (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;

    // CREATE_NEW fails on any existing name; FILE_FLAG_OPEN_REPARSE_POINT keeps a link at the name
    // (a dangling one included) from being followed. Only deleting is shared, so a run that must end
    // at once can remove a copy in the making.
    const std::wstring target = windows::utf16(to);
    Handle copy(::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!copy.valid()) {
        const DWORD error = ::GetLastError();
        return failure(creationFailure(error, target), error);
    }
    if (created) created();

    Status result = copyContents(source.get(), copy.get(), size, cancelled);
    if (!copy.close() && result.kind == Status::Success) result = failure();
    if (result.kind != Status::Success) ::DeleteFileW(target.c_str());
    return result;
}

// Windows has no unnamed files: the copy is made under its name once that is known.
UnnamedCopy::~UnnamedCopy() = default;

bool UnnamedCopy::make(const std::string&, const std::string&, const std::function<bool()>&) { return false; }

Status UnnamedCopy::name(const std::string&) { return {Status::SystemFailed, "no copy was made"}; }

void UnnamedCopy::discard() {}

}  // namespace vantorel::platform
