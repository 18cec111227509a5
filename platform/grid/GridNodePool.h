// Storage for grid rows. Lists are cleared and filled again all day, and edited a row at a
// time: their rows come from blocks the thread already holds instead of from the heap for every
// row, which hands the memory of a large clear back to the system and takes it again page by
// page, with a fault for each, on the next fill. Freed rows stay for the next rows while any
// grid of the thread lives; when the last row goes, the blocks go back to the heap, so that a
// closed list holds nothing.
#pragma once

#include <cstddef>

namespace GridNodePool {

void* allocate(std::size_t size);
void release(void* block, std::size_t size) noexcept;

} // namespace GridNodePool
