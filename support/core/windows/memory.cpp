// Memory on Windows: the C runtime's heap keeps what is freed for reuse.
#include "support/core/platform.h"

namespace platform {

void keepFreedMemory() {}

}  // namespace platform
