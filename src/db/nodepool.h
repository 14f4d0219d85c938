#pragma once

#include <cstddef>
#include <memory_resource>
#include <vector>

namespace lyr::db::internal
{

/// Memory for the small entries of an index (map and hash nodes): carved from blocks of its own and, once
/// given back, handed out again for the same size, so that an entry costs no allocation of its own. Larger
/// requests (bucket arrays) go to the global heap. The blocks are freed with the pool. Not synchronised: it
/// belongs to the one table or database whose indexes use it.
class NodePool : public std::pmr::memory_resource
{
public:
    NodePool() = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;
    ~NodePool() override;

private:
    static constexpr size_t Granule = 16;
    static constexpr size_t Classes = 8; // entries up to 128 bytes
    static constexpr size_t BlockBytes = 8192;

    struct FreeEntry
    {
        FreeEntry* next;
    };

    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* pointer, size_t bytes, size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    FreeEntry* m_free[Classes] = {};
    char* m_next = nullptr;
    char* m_end = nullptr;
    std::vector<void*> m_blocks;
};

} // namespace lyr::db::internal
