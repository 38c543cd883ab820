#include "platform/SharedMemoryCounter.h"

#include "platform/WindowsText_WIN32.h"

#include <windows.h>

#include <vector>

namespace vantorel::platform {

namespace {

constexpr DWORD blockSize = sizeof(std::uint64_t);

// The failure of the step `what`, with the system's reason.
Status systemFailure(const std::string& what, DWORD error = ::GetLastError()) {
    return Status::failure(Status::SystemFailed, what + ": " + windows::systemMessage(error));
}

// A security descriptor whose access list lets the current user alone in (full access). The
// descriptor points into the object's own storage. `made` says whether it could be made.
class OwnerOnlyAccess {
  public:
    OwnerOnlyAccess() { made = make(); }
    OwnerOnlyAccess(const OwnerOnlyAccess&) = delete;
    OwnerOnlyAccess& operator=(const OwnerOnlyAccess&) = delete;

    SECURITY_ATTRIBUTES* get() { return &attributes; }

    Status made;

  private:
    Status make() {
        HANDLE token = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
            return systemFailure("OpenProcessToken");
        DWORD size = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        user.resize(size);
        const bool known = size != 0 && ::GetTokenInformation(token, TokenUser, user.data(), size, &size);
        const DWORD error = ::GetLastError();
        ::CloseHandle(token);
        if (!known) return systemFailure("GetTokenInformation", error);
        const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
        list.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(sid));
        if (!::InitializeAcl(reinterpret_cast<ACL*>(list.data()), static_cast<DWORD>(list.size()),
                             ACL_REVISION) ||
            !::AddAccessAllowedAce(reinterpret_cast<ACL*>(list.data()), ACL_REVISION, GENERIC_ALL, sid) ||
            !::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
            !::SetSecurityDescriptorDacl(&descriptor, TRUE, reinterpret_cast<ACL*>(list.data()), FALSE))
            return systemFailure("owner-only access list");
        attributes.nLength = sizeof attributes;
        attributes.lpSecurityDescriptor = &descriptor;
        attributes.bInheritHandle = FALSE;
        return Status::success();
    }

    std::vector<unsigned char> user;
    std::vector<unsigned char> list;
    SECURITY_DESCRIPTOR descriptor{};
    SECURITY_ATTRIBUTES attributes{};
};

}  // namespace

Result<std::unique_ptr<SharedMemoryCounter>> SharedMemoryCounter::open(const std::string& name) {
    // A name without a "Global\" or "Local\" prefix lives in the session's own namespace.
    OwnerOnlyAccess access;
    if (!access.made.succeeded()) return access.made;
    const HANDLE handle = ::CreateFileMappingW(INVALID_HANDLE_VALUE, access.get(), PAGE_READWRITE, 0,
                                               blockSize, windows::utf16(name).c_str());
    if (handle == nullptr) return systemFailure("CreateFileMapping " + name);
    // A new mapping is zero-filled; an existing one is opened as it is.
    void* address = ::MapViewOfFile(handle, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, blockSize);
    if (address == nullptr) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        return systemFailure("MapViewOfFile " + name, error);
    }
    return std::unique_ptr<SharedMemoryCounter>(
        new SharedMemoryCounter(static_cast<std::uint64_t*>(address), handle));
}

SharedMemoryCounter::~SharedMemoryCounter() {
    ::UnmapViewOfFile(value);
    ::CloseHandle(mapping);
}

std::uint64_t SharedMemoryCounter::fetchAndIncrement() {
    // The view starts on an allocation boundary, so the value is aligned for the interlocked add.
    return static_cast<std::uint64_t>(
        ::InterlockedExchangeAdd64(reinterpret_cast<volatile LONG64*>(value), 1));
}

void SharedMemoryCounter::remove(const std::string&) {}

}  // namespace vantorel::platform
