#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jsglue
{

/// A set of pointers for look-ups on every call: open addressing with linear probing over a power-of-two table,
/// so that a look-up is a multiplication and a probe or two (no division, no node).
template <typename T>
class PointerSet
{
public:
    bool contains(const T* pointer) const
    {
        if (!pointer || m_slots.empty()) {
            return false;
        }
        for (size_t i = slotOf(pointer);; i = next(i)) {
            if (m_slots[i] == pointer) {
                return true;
            }
            if (!m_slots[i]) {
                return false;
            }
        }
    }

    /// False when it was there already (or is null).
    bool insert(T* pointer)
    {
        if (!pointer || contains(pointer)) {
            return false;
        }
        if ((m_size + 1) * 2 > m_slots.size()) {
            grow();
        }
        place(pointer);
        ++m_size;
        return true;
    }

    /// False when it was not there.
    bool erase(const T* pointer)
    {
        if (!pointer || m_slots.empty()) {
            return false;
        }
        size_t i = slotOf(pointer);
        while (m_slots[i] != pointer) {
            if (!m_slots[i]) {
                return false;
            }
            i = next(i);
        }
        // Backward shift: later members of the run move up so that no look-up stops early.
        for (size_t gap = i, j = next(i);; j = next(j)) {
            if (!m_slots[j]) {
                m_slots[gap] = nullptr;
                break;
            }
            const size_t home = slotOf(m_slots[j]);
            // j may fill the gap unless its home lies cyclically in (gap, j].
            if (((j - home) & mask()) >= ((j - gap) & mask())) {
                m_slots[gap] = m_slots[j];
                gap = j;
            }
        }
        --m_size;
        return true;
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear()
    {
        m_slots.clear();
        m_size = 0;
    }

    /// The members in no particular order.
    std::vector<T*> members() const
    {
        std::vector<T*> result;
        result.reserve(m_size);
        for (T* slot : m_slots) {
            if (slot) {
                result.push_back(slot);
            }
        }
        return result;
    }

private:
    size_t mask() const { return m_slots.size() - 1; }
    size_t next(size_t i) const { return (i + 1) & mask(); }
    size_t slotOf(const T* pointer) const
    {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(pointer) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }
    void place(T* pointer)
    {
        size_t i = slotOf(pointer);
        while (m_slots[i]) {
            i = next(i);
        }
        m_slots[i] = pointer;
    }
    void grow()
    {
        std::vector<T*> old;
        old.swap(m_slots);
        const size_t capacity = old.empty() ? 64 : old.size() * 2;
        m_slots.assign(capacity, nullptr);
        m_shift = 64;
        for (size_t c = capacity; c > 1; c >>= 1) {
            --m_shift;
        }
        for (T* pointer : old) {
            if (pointer) {
                place(pointer);
            }
        }
    }

    std::vector<T*> m_slots;
    size_t m_size = 0;
    unsigned m_shift = 64;
};

} // namespace jsglue
