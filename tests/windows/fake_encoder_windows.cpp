// The fake encoder's calls of its own on Windows: ended as another program
// ends it (TerminateProcess), with no code of its own run, as there are no
// signals; a disk filled for a moment is a fault of the POSIX harness's
// small file systems, which the Windows tests do not ask for.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "fake_encoder_system.h"

void endAsKilled() {
  TerminateProcess(GetCurrentProcess(), 9);
  std::abort();
}

void crowdFileSystem(const char* path) { std::fprintf(stderr, "fake encoder: cannot crowd %s here\n", path); }
