// Between UTF-8, the text of the suite, and the wide text of the Windows
// calls; the errno values that the suite's messages are made from; and
// between the handles of the Windows calls and the C runtime's descriptors.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace platform {

std::wstring wide(const std::string& text);
std::string utf8(const wchar_t* text);
// The errno value of a Windows error code, set in errno; returns it.
int setErrnoFrom(DWORD error);
// The Windows handle of a C runtime descriptor.
HANDLE handleOf(int fd);
// A stream of the C runtime over a handle (binary, opened with `flags` as
// for _open and `mode` as for fopen); the handle is closed on failure.
FILE* streamOf(HANDLE handle, int flags, const char* mode);

}  // namespace platform
