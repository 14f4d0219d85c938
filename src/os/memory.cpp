#include "os/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lyr::os {

void returnLargeBlocksToSystem()
{
#if defined(__GLIBC__)
    // glibc raises its mapping threshold to the size of each large block freed, so that later blocks up to that
    // size come from the heap and stay there when freed. Fixed thresholds stop that: blocks of 128 KiB and more
    // are mapped and unmapped, and the heap's top is given back only past 4 MiB, not every frame.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
}

}  // namespace lyr::os
