/*
 * Allocates zeroed blocks, giving null instead of throwing, and fails on purpose while
 * failuresPending is above zero.
 */
#include "GlobalBlock.h"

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

void FailNextBlockAllocations(int count)
{
    failuresPending = count;
}
