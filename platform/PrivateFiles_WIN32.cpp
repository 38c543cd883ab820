#include "platform/PrivateFiles.h"

#include "platform/WindowsText_WIN32.h"

#include <windows.h>
#include <aclapi.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace vantorel::platform {
namespace {

constexpr int nameAttempts = 100;

std::string randomSuffix() {
    static const char characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string suffix(6, 'X');
    for (char& character : suffix) character = characters[device() % (sizeof characters - 1)];
    return suffix;
}

// The process token's information of one class (TokenUser, TokenOwner); empty when unreadable.
std::vector<unsigned char> tokenInformation(TOKEN_INFORMATION_CLASS kind) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    ::GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<unsigned char> information(size);
    if (size == 0 || !::GetTokenInformation(token, kind, information.data(), size, &size))
        information.clear();
    ::CloseHandle(token);
    return information;
}

struct LocalMemory {
    void operator()(void* memory) const { ::LocalFree(memory); }
};

// Empty when `path` belongs to the user, or to the owner this process gives what it creates.
std::string whyNotOwnedByUser(const std::wstring& path) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = ::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                                &owner, nullptr, nullptr, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) return "its owner cannot be read: " + windows::systemMessage(error);
    const std::unique_ptr<void, LocalMemory> release(descriptor);
    // The user, or the owner this process gives what it creates (the Administrators group for an
    // elevated run).
    const std::vector<unsigned char> user = tokenInformation(TokenUser);
    const std::vector<unsigned char> defaultOwner = tokenInformation(TokenOwner);
    const bool ownedByUser =
        owner != nullptr &&
        ((!user.empty() && ::EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid)) ||
         (!defaultOwner.empty() &&
          ::EqualSid(owner, reinterpret_cast<const TOKEN_OWNER*>(defaultOwner.data())->Owner)));
    if (!ownedByUser) return "it belongs to another user";
    return {};
}

// Success when `path` belongs to the user (as above); NotPrivate with the reason otherwise.
Status ownership(const std::wstring& path) {
    std::string why = whyNotOwnedByUser(path);
    return why.empty() ? Status::success() : Status::failure(Status::NotPrivate, std::move(why));
}

Status lookFailed() {
    return Status::failure(Status::SystemFailed, windows::systemMessage(::GetLastError()));
}

}  // namespace

// Nothing to do here: a new file or folder on Windows takes the access list of the folder it is made
// in, and the working folder lies in the user's own temporary folder (in the user's profile), which
// other users may neither read nor write. checkFolderIsPrivate checks that the folder is the user's.
void restrictNewFilesToOwner() {}

Result<std::string> createPrivateFolder(const std::string& parent, const std::string& prefix) {
    std::string base = parent;
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
    base += prefix;
    DWORD error = ERROR_ALREADY_EXISTS;
    for (int attempt = 0; attempt < nameAttempts && error == ERROR_ALREADY_EXISTS; ++attempt) {
        const std::string folder = base + randomSuffix();
        // Fails on any existing name, so the folder is always a new one.
        if (::CreateDirectoryW(windows::utf16(folder).c_str(), nullptr)) return folder;
        error = ::GetLastError();
    }
    return Status::failure(Status::SystemFailed,
                           "can't create a folder in " + parent + ": " + windows::systemMessage(error));
}

Status checkFolderIsPrivate(const std::string& folder) {
    const std::wstring path = windows::utf16(folder);
    // The name itself, links not followed (as lstat): a link is no folder of the user's.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return lookFailed();
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return Status::failure(Status::NotPrivate, "not a folder");

    return ownership(path);
}

Status checkFileIsPrivate(const std::string& file) {
    const std::wstring path = windows::utf16(file);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return lookFailed();
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Status::failure(Status::NotPrivate, "not a file");
    return ownership(path);
}

}  // namespace vantorel::platform
