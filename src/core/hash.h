#pragma once

#include <unordered_map>
#include <utility>

namespace lyr {

/// Hash map whose lookup of a missing key returns a default value (value-initialised) instead of inserting.
/// Entries are added only by insert; operator[] is read-only so that `h[k] = v` cannot silently store nothing.
template <typename K, typename V>
class Hash {
public:
    using Map = std::unordered_map<K, V>;
    using key_type = K;
    using mapped_type = V;
    using value_type = typename Map::value_type;
    using size_type = typename Map::size_type;
    using iterator = typename Map::iterator;
    using const_iterator = typename Map::const_iterator;

    Hash() : m_map(), m_default() {}

    /// Stores value under key, replacing any entry the key had.
    Hash& insert(const K& key, const V& value) {
        m_map.insert_or_assign(key, value);
        return *this;
    }
    Hash& insert(const K& key, V&& value) {
        m_map.insert_or_assign(key, std::move(value));
        return *this;
    }

    /// The value stored under key, or the default value when the key is missing.
    const V& operator[](const K& key) const {
        const auto it = m_map.find(key);
        return it == m_map.end() ? m_default : it->second;
    }

    const V& defaultValue() const { return m_default; }
    void setDefaultValue(const V& value) { m_default = value; }

    using node_type = typename Map::node_type;
    /// Takes the entry out with its storage, for a later insert without allocation.
    node_type extract(const_iterator position) { return m_map.extract(position); }
    /// Stores a node taken out by extract; an entry the key already has stays and the node is lost.
    void insert(node_type&& node) { m_map.insert(std::move(node)); }

    iterator find(const K& key) { return m_map.find(key); }
    const_iterator find(const K& key) const { return m_map.find(key); }
    bool contains(const K& key) const { return m_map.find(key) != m_map.end(); }
    size_type count(const K& key) const { return m_map.count(key); }
    /// Erases the entry of key; returns the number of entries erased (0 or 1).
    size_type erase(const K& key) { return m_map.erase(key); }
    iterator erase(const_iterator position) { return m_map.erase(position); }
    void clear() { m_map.clear(); }

    size_type size() const { return m_map.size(); }
    bool empty() const { return m_map.empty(); }
    iterator begin() { return m_map.begin(); }
    iterator end() { return m_map.end(); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }
    const_iterator cbegin() const { return m_map.cbegin(); }
    const_iterator cend() const { return m_map.cend(); }

    const Map& map() const { return m_map; }

private:
    Map m_map;
    V m_default;
};

/// Hash map that owns its pointer values: replacing, erasing, clearing and destruction delete them.
/// Not copyable (two owners would delete the same objects).
template <typename K, typename V>
class PtrHash {
public:
    using Map = std::unordered_map<K, V*>;
    using size_type = typename Map::size_type;
    using iterator = typename Map::iterator;
    using const_iterator = typename Map::const_iterator;

    PtrHash() = default;
    PtrHash(const PtrHash&) = delete;
    PtrHash& operator=(const PtrHash&) = delete;
    PtrHash(PtrHash&& other) noexcept : m_map(std::move(other.m_map)) { other.m_map.clear(); }
    PtrHash& operator=(PtrHash&& other) noexcept {
        if (&other != this) {
            clear();
            m_map = std::move(other.m_map);
            other.m_map.clear();
        }
        return *this;
    }
    ~PtrHash() { clear(); }

    /// Takes ownership of value and stores it under key; a different value the key had is deleted.
    PtrHash& insert(const K& key, V* value) {
        auto [it, added] = m_map.try_emplace(key, value);
        if (!added && it->second != value) {
            delete it->second;
            it->second = value;
        }
        return *this;
    }

    /// The value stored under key, or null when the key is missing.
    V* operator[](const K& key) const {
        const auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : it->second;
    }

    /// Removes the entry of key and hands its value to the caller (null when missing).
    V* take(const K& key) {
        const auto it = m_map.find(key);
        if (it == m_map.end()) return nullptr;
        V* value = it->second;
        m_map.erase(it);
        return value;
    }

    iterator find(const K& key) { return m_map.find(key); }
    const_iterator find(const K& key) const { return m_map.find(key); }
    bool contains(const K& key) const { return m_map.find(key) != m_map.end(); }
    /// Erases the entry of key and deletes its value; returns the number of entries erased.
    size_type erase(const K& key) {
        const auto it = m_map.find(key);
        if (it == m_map.end()) return 0;
        delete it->second;
        m_map.erase(it);
        return 1;
    }
    /// Deletes every value and empties the table.
    void clear() {
        for (auto& entry : m_map) delete entry.second;
        m_map.clear();
    }

    size_type size() const { return m_map.size(); }
    bool empty() const { return m_map.empty(); }
    iterator begin() { return m_map.begin(); }
    iterator end() { return m_map.end(); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }

private:
    Map m_map;
};

}  // namespace lyr
