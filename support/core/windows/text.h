// Between UTF-8, the text of the suite, and the wide text of the Windows
// calls; and the errno values that the suite's messages are made from.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

std::wstring wide(const std::string& text);
std::string utf8(const wchar_t* text);
// The errno value of a Windows error code, set in errno; returns it.
int setErrnoFrom(DWORD error);
// The Windows handle of a C runtime descriptor.
HANDLE handleOf(int fd);

}  // namespace platform
