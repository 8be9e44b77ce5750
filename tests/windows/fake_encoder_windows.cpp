// The fake encoder killed on Windows: ended as another program ends it
// (TerminateProcess), with no code of its own run; there are no signals.
#include <windows.h>

#include <cstdlib>

#include "fake_encoder_system.h"

void endAsKilled() {
  TerminateProcess(GetCurrentProcess(), 9);
  std::abort();
}
