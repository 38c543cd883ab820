#include "platform/TemporaryFolder.h"

#include "platform/WindowsText_WIN32.h"

#include <windows.h>

namespace vantorel::platform {
namespace {

// The variable GetTempPathW took the folder from: the first of TMP and TEMP that is set.
std::string sourceVariable() {
    for (const wchar_t* name : {L"TMP", L"TEMP"})
        if (!windows::environmentValue(name).empty()) return windows::utf8(name);
    return {};
}

}  // namespace

// GetTempPathW does not ask whether the folder exists, and GetLongPathNameW fails when it does not
// (Poco::Path::temp() then gives up without naming it): the short form is kept instead, so that the
// caller can make the folder or say which one is missing.
TemporaryFolder temporaryFolder() {
    std::wstring buffer(MAX_PATH + 1, L'\0');
    DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length > buffer.size()) {
        buffer.assign(length, L'\0');
        length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    if (length == 0 || length > buffer.size()) return {"", sourceVariable()};
    buffer.resize(length);
    std::wstring longForm(32768, L'\0');
    const DWORD longLength =
        ::GetLongPathNameW(buffer.c_str(), longForm.data(), static_cast<DWORD>(longForm.size()));
    if (longLength > 0 && longLength < longForm.size()) buffer.assign(longForm.data(), longLength);
    std::string path = windows::utf8(buffer);
    if (!path.empty() && path.back() != '\\') path += '\\';
    return {path, sourceVariable()};
}

const char* temporaryFolderSetting() { return "TEMP and TMP"; }

}  // namespace vantorel::platform
