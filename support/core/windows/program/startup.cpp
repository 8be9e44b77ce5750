// Compiled into every Windows program: before main, the standard streams
// pass bytes unchanged, and the console shows UTF-8 and the status line's
// control sequences.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace {

void enableSequences(DWORD which) {
  const HANDLE console = GetStdHandle(which);
  DWORD mode = 0;
  if (GetConsoleMode(console, &mode)) SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

__attribute__((constructor)) void startConsoleProgram() {
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
  enableSequences(STD_OUTPUT_HANDLE);
  enableSequences(STD_ERROR_HANDLE);
}

}  // namespace
