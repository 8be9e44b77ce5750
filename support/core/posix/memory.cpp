// Memory on POSIX systems: how the C library's allocator keeps what is freed.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "support/core/platform.h"

namespace platform {

// glibc gives the top of its heap back once more than 128 KiB of it is
// free, and serves blocks from 128 KiB up (a threshold it raises as they
// come and go) by mapping them afresh; fixed at 32 MiB, both keep the
// memory for the next request. Other allocators keep their own ways.
void keepFreedMemory() {
#if defined(__GLIBC__)
  constexpr int kKept = 32 << 20;
  mallopt(M_TRIM_THRESHOLD, kKept);
  mallopt(M_MMAP_THRESHOLD, kKept);
#endif
}

}  // namespace platform
