#include "platform/base/KeptHeap.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace KeptHeap {

void keepFreedMemory()
{
#ifdef __GLIBC__
    // Blocks up to 32 MB come from the heap, and the heap is trimmed only above 1 GB free.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
}

} // namespace KeptHeap
