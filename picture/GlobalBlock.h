#pragma once
// Zero-filled memory blocks that may fail to allocate (canvas, grab, bank copy).
// Tests can make the next allocations fail to reach the failure paths.

#include <cstddef>
#include <cstdint>
#include <memory>

using GlobalBlock = std::unique_ptr<std::uint8_t[]>;

// A zero-filled block of `bytes`, or null when it cannot be had.
GlobalBlock AllocateZeroedBlock(std::size_t bytes);

// Makes the next `count` calls of AllocateZeroedBlock fail.
void FailNextBlockAllocations(int count);
