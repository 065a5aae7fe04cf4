#pragma once
// Zero-filled memory blocks that may fail to allocate (canvas, grab, bank copy).
// Tests can make the next allocations fail to reach the failure paths.

#include <cstddef>
#include <cstdint>
#include <memory>

using GlobalBlock = std::unique_ptr<std::uint8_t[]>;

// A zero-filled block of `bytes`, or null when it cannot be had.
GlobalBlock AllocateZeroedBlock(std::size_t bytes);

// A zero-filled block taken zeroed from the system, so that a page costs
// memory only once it is touched: for the canvas, whose three quarters outside
// the banks never are. The same failure hook applies.
struct ZeroedPagesFree {
    void operator()(std::uint8_t* block) const noexcept;
};
using ZeroedPages = std::unique_ptr<std::uint8_t[], ZeroedPagesFree>;
ZeroedPages AllocateZeroedPages(std::size_t bytes);

// Makes the next `count` calls of AllocateZeroedBlock or AllocateZeroedPages fail.
void FailNextBlockAllocations(int count);
