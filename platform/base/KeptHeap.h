// Lists are cleared and filled again all day. Left to itself, glibc hands what a clear frees
// back to the system and maps large blocks afresh, and the next fill takes the memory again a
// page fault at a time; a 10,000-member refill of the member browser spends a third of its
// time so. Once this is called, freed memory stays with the program for the next fill.
#pragma once

namespace KeptHeap {

// Call first in main(), before the heap is busy. Does nothing where the C library is not glibc.
void keepFreedMemory();

} // namespace KeptHeap
