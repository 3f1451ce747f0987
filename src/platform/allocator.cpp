#include "platform/allocator.h"

#include <cstdlib> // defines __GLIBC__ with the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void join_small_frees_at_once() {
#if defined(__GLIBC__)
    // No "fast bins": the per-thread cache still serves the most recent small blocks.
    mallopt(M_MXFAST, 0);
#endif
}
