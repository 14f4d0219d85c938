/*
 * Serves small requests from free lists, one for each 16-byte size class, and carves a new piece
 * from the current block only when the matching list is empty.
 */
#include "db/nodepool.h"

#include <new>

namespace lyr::db::internal
{

NodePool::~NodePool()
{
    for (void* block : m_blocks) {
        ::operator delete(block);
    }
}

void* NodePool::do_allocate(size_t bytes, size_t alignment)
{
    if (bytes == 0 || bytes > Classes * Granule || alignment > Granule) {
        return ::operator new(bytes, std::align_val_t(alignment));
    }
    // Sizes 1 to 16 give index 0 and 113 to 128 give 7. A 40-byte request gets (40 - 1) / 16 = 2
    // and takes 48 bytes below.
    const size_t index = (bytes - 1) / Granule;
    if (FreeEntry* entry = m_free[index]) {
        m_free[index] = entry->next;
        return entry;
    }
    const size_t size = (index + 1) * Granule;
    if (static_cast<size_t>(m_end - m_next) < size) {
        // What is left of the block stays unused.
        char* block = static_cast<char*>(::operator new(BlockBytes));
        m_blocks.push_back(block);
        m_next = block;
        m_end = block + BlockBytes;
    }
    void* result = m_next;
    m_next += size;
    return result;
}

void NodePool::do_deallocate(void* pointer, size_t bytes, size_t alignment)
{
    // Must stay the same test as in do_allocate: it decides which heap the memory goes back to.
    if (bytes == 0 || bytes > Classes * Granule || alignment > Granule) {
        ::operator delete(pointer, std::align_val_t(alignment));
        return;
    }
    auto* entry = static_cast<FreeEntry*>(pointer);
    entry->next = m_free[(bytes - 1) / Granule];
    m_free[(bytes - 1) / Granule] = entry;
}

} // namespace lyr::db::internal
