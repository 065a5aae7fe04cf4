#include "platform/WholePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace platform {

void PrepareWholePages(void* at, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    // Only whole pages inside the range: the edges may belong to other memory.
    const std::uintptr_t page = 4096;
    const auto begin = (reinterpret_cast<std::uintptr_t>(at) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(at) + bytes) / page * page;
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)at;
    (void)bytes;
#endif
}

}  // namespace platform
