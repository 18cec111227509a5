#include "platform/grid/GridNodePool.h"

#include "platform/grid/GridNode.h"

#include <memory>
#include <new>
#include <vector>

namespace {

constexpr std::size_t kBlocksPerSlab = 512;

union Block {
    Block* next;
    alignas(GridNode) unsigned char storage[sizeof(GridNode)];
};

// Rows belong to the thread that made them, as their grid does.
struct Pool
{
    std::vector<std::unique_ptr<Block[]>> slabs;
    Block* freeList = nullptr;
    std::size_t unused = 0; // blocks at the end of the newest slab never handed out
    std::size_t live = 0;
};

Pool& pool()
{
    // Never destroyed: a grid that outlives the thread's other objects at exit still frees its
    // rows into it.
    thread_local Pool* const p = new Pool;
    return *p;
}

} // namespace

namespace GridNodePool {

void* allocate(std::size_t size)
{
    if (size != sizeof(GridNode))
        return ::operator new(size);
    Pool& p = pool();
    Block* block = p.freeList;
    if (block) {
        p.freeList = block->next;
    } else {
        if (p.unused == 0) {
            p.slabs.push_back(std::make_unique_for_overwrite<Block[]>(kBlocksPerSlab));
            p.unused = kBlocksPerSlab;
        }
        block = &p.slabs.back()[kBlocksPerSlab - p.unused--];
    }
    ++p.live;
    return block;
}

void release(void* memory, std::size_t size) noexcept
{
    if (size != sizeof(GridNode)) {
        ::operator delete(memory);
        return;
    }
    Pool& p = pool();
    auto* block = static_cast<Block*>(memory);
    block->next = p.freeList;
    p.freeList = block;
    // With the last row gone, so are the lists: the memory goes back to the heap.
    if (--p.live == 0) {
        p.slabs.clear();
        p.freeList = nullptr;
        p.unused = 0;
    }
}

} // namespace GridNodePool
