#pragma once

#include <cstdint>
#include <utility>

namespace lyr {

/// Doubly linked list of heap copies that remembers the last node it reached, so walking to a nearby index
/// is short. Owns its nodes and their values. Not copyable.
template <typename T>
class LinkedList {
public:
    struct Node {
        Node* previous;
        T* value;
        Node* next;
    };

    LinkedList() = default;
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;
    LinkedList(LinkedList&& other) noexcept { takeFrom(other); }
    LinkedList& operator=(LinkedList&& other) noexcept {
        if (&other != this) {
            makeClear();
            takeFrom(other);
        }
        return *this;
    }
    ~LinkedList() { makeClear(); }

    /// Appends a copy of value; the new node becomes the cached one.
    LinkedList& add(const T& value) {
        Node* node = new Node{m_last, new T(value), nullptr};
        if (m_last)
            m_last->next = node;
        else
            m_first = node;
        m_last = node;
        m_cached = node;
        m_cachedIndex = m_count;
        ++m_count;
        return *this;
    }

    /// The node at index, walking from the nearest of first, last and cached node; null outside 0..count-1.
    Node* getNode(int32_t index) const {
        if (index < 0 || index >= m_count) return nullptr;
        const int32_t fromFirst = index;
        const int32_t fromLast = m_count - 1 - index;
        const int32_t fromCached = m_cached ? (index > m_cachedIndex ? index - m_cachedIndex : m_cachedIndex - index)
                                            : m_count;
        Node* node;
        int32_t at;
        if (fromCached <= fromFirst && fromCached <= fromLast) {
            node = m_cached;
            at = m_cachedIndex;
        } else if (fromFirst <= fromLast) {
            node = m_first;
            at = 0;
        } else {
            node = m_last;
            at = m_count - 1;
        }
        for (; at < index; ++at) node = node->next;
        for (; at > index; --at) node = node->previous;
        m_cached = node;
        m_cachedIndex = index;
        return node;
    }

    /// Removes the first node and returns its value; an empty list gives a default-constructed value.
    T popFront() {
        if (!m_first) return T();
        Node* node = m_first;
        T value = std::move(*node->value);
        if (m_count == 1) {
            makeClear();
            return value;
        }
        m_first = node->next;
        m_first->previous = nullptr;
        --m_count;
        m_cached = m_first;
        m_cachedIndex = 0;
        delete node->value;
        delete node;
        return value;
    }

    /// Deletes every node and value and resets the list to empty.
    void makeClear() {
        Node* node = m_first;
        for (int32_t i = 0; i < m_count && node; ++i) {
            Node* next = node->next;
            delete node->value;
            delete node;
            node = next;
        }
        m_first = m_last = m_cached = nullptr;
        m_cachedIndex = 0;
        m_count = 0;
    }

    int32_t count() const { return m_count; }
    Node* first() const { return m_first; }
    Node* last() const { return m_last; }
    Node* cachedNode() const { return m_cached; }
    int32_t cachedIndex() const { return m_cachedIndex; }

private:
    void takeFrom(LinkedList& other) {
        m_first = std::exchange(other.m_first, nullptr);
        m_last = std::exchange(other.m_last, nullptr);
        m_cached = std::exchange(other.m_cached, nullptr);
        m_cachedIndex = std::exchange(other.m_cachedIndex, 0);
        m_count = std::exchange(other.m_count, 0);
    }

    Node* m_first = nullptr;
    Node* m_last = nullptr;
    // The cache moves on lookups, also through a const list.
    mutable Node* m_cached = nullptr;
    mutable int32_t m_cachedIndex = 0;
    int32_t m_count = 0;
};

}  // namespace lyr
