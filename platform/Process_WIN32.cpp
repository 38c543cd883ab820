#include "platform/Process.h"

#include <windows.h>

namespace vantorel::platform {

std::uint64_t processId() { return static_cast<std::uint64_t>(::GetCurrentProcessId()); }

void exitImmediately(int code) {
    // Unlike ExitProcess (and the C library's _exit, which calls it), TerminateProcess runs no DLL
    // detach code, so nothing of libvrk or the C++ runtime is torn down under the busy main thread.
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
    ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace vantorel::platform
