// The fake encoder killed on POSIX systems: SIGKILL, which it cannot catch.
#include <csignal>
#include <cstdlib>

#include "fake_encoder_system.h"

void endAsKilled() {
  std::raise(SIGKILL);
  std::abort();
}
