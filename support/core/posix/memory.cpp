// Memory on POSIX systems: how the C library's allocator keeps what is freed.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "support/core/platform.h"

namespace platform {

// glibc gives the top of its heap back to the system once more than 128 KiB
// of it is free; set to 8 MiB, it keeps what a few hundred KiB of blocks
// asked for and given back again and again need. (Setting it also fixes the
// size from which blocks are mapped on their own at 128 KiB, so that large
// blocks still go back at once and the peak stays as it was.)
void keepFreedMemory() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
#endif
}

}  // namespace platform
