/*
 * Allocates zeroed blocks that report failure as null, with one countdown of forced failures
 * shared by both allocators.
 */
#include "work/GlobalBlock.h"

#include <cstdlib>
#include <new>

namespace {
int failuresPending = 0;
}

GlobalBlock AllocateZeroedBlock(std::size_t bytes)
{
    if (failuresPending > 0) {
        --failuresPending;
        return nullptr;
    }
    return GlobalBlock(new (std::nothrow) std::uint8_t[bytes]());
}

ZeroedPages AllocateZeroedPages(std::size_t bytes)
{
    if (failuresPending > 0) {
        --failuresPending;
        return nullptr;
    }
    // A size of 0 asks for one byte, since calloc may return null for 0, which would read as a
    // failure.
    return ZeroedPages(static_cast<std::uint8_t*>(std::calloc(bytes == 0 ? 1 : bytes, 1)));
}

void ZeroedPagesFree::operator()(std::uint8_t* block) const noexcept
{
    std::free(block);
}

void FailNextBlockAllocations(int count)
{
    failuresPending = count;
}
