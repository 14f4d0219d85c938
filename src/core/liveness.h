#pragma once

#include <memory>

namespace lyr
{

/// A record that expires when its owner (the object holding this member) is destroyed. Holders of a plain pointer
/// to an object that may go first keep `record()` beside the pointer (`WatchedPtr`) and check it, instead of
/// comparing addresses, which a new object may reuse. A copied owner gets a record of its own.
class Liveness
{
public:
    Liveness() = default;
    Liveness(const Liveness&) : Liveness() {}
    Liveness& operator=(const Liveness&) { return *this; }

    std::weak_ptr<const void> record() const { return m_alive; }

private:
    std::shared_ptr<const void> m_alive = std::make_shared<char>(0);
};

/// A Liveness that can also be found by its owner's address, for classes that holders know only by a forward
/// declaration (a renderer seen from the resource layer, a sound source seen through its interface). The owner
/// passes the address holders will have, as that type. Thread-safe.
class RegisteredLiveness
{
public:
    explicit RegisteredLiveness(const void* owner);
    ~RegisteredLiveness();
    RegisteredLiveness(const RegisteredLiveness&) = delete;
    RegisteredLiveness& operator=(const RegisteredLiveness&) = delete;

    /// The record of the object at that address; false when none is registered there.
    static bool find(const void* owner, std::weak_ptr<const void>& record);

private:
    const void* m_owner;
    std::shared_ptr<const void> m_alive;
};

/// A plain pointer that holds nothing and reads as null once its target is destroyed.
template <typename T>
class WatchedPtr
{
public:
    WatchedPtr() = default;
    WatchedPtr(T* object, std::weak_ptr<const void> record) : m_object(object), m_alive(std::move(record)) {}
    /// Watches a target with a RegisteredLiveness; a target that registered none is trusted as it is.
    static WatchedPtr registered(T* object)
    {
        WatchedPtr watched;
        watched.m_object = object;
        watched.m_watched = object && RegisteredLiveness::find(object, watched.m_alive);
        return watched;
    }

    /// The target while it lives, else null.
    T* get() const { return m_watched && m_alive.expired() ? nullptr : m_object; }
    /// The pointer as it was given, also once the target is gone: only for comparisons.
    T* given() const { return m_object; }

private:
    T* m_object = nullptr;
    std::weak_ptr<const void> m_alive;
    bool m_watched = true;
};

} // namespace lyr
