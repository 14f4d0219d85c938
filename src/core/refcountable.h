#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace lyr
{

/// Intrusive reference count shared by engine objects. A new object starts at 0 and deletes
/// itself when delRef brings the count back to exactly 0. The count is atomic: a script thread's
/// collector may release a wrapper's reference while a frame takes or drops its own, and the
/// owner that deletes the object sees everything the others did to it before they let go.
class RefCountable
{
public:
    RefCountable() = default;
    // The count belongs to the object in memory, so a copy starts without owners.
    RefCountable(const RefCountable&) : RefCountable() {}
    RefCountable& operator=(const RefCountable&) { return *this; }

    /// Adds one owner.
    virtual void addRef();
    /// Removes one owner; deletes the object when the count becomes exactly 0.
    virtual void delRef();
    virtual ~RefCountable();

    /// The current count.
    int32_t refsCount() const { return m_refs_count.load(std::memory_order_relaxed); }

    /// Calls delRef on the object; a null pointer is ignored.
    static void delRefInstance(RefCountable* object);

private:
    std::atomic<int32_t> m_refs_count{0};
};

/// Owning handle over a RefCountable object: holds one reference for as long as it points at it.
template <typename T>
class Ref
{
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    /// Takes a new reference on the object.
    explicit Ref(T* object) : m_object(object) { retain(); }
    Ref(const Ref& other) : m_object(other.m_object) { retain(); }
    Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <typename U>
    Ref(const Ref<U>& other) : m_object(other.get()) { retain(); }
    ~Ref() { release(); }

    Ref& operator=(const Ref& other)
    {
        reset(other.m_object);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other) {
            release();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    Ref& operator=(std::nullptr_t)
    {
        reset();
        return *this;
    }

    /// Wraps an object whose reference the caller already holds, without adding another.
    static Ref adopt(T* object)
    {
        Ref ref;
        ref.m_object = object;
        return ref;
    }

    /// Points at another object (or at nothing), releasing the current one.
    void reset(T* object = nullptr)
    {
        // Retain first: the new object may be kept alive only by the old one.
        if (object) {
            object->addRef();
        }
        release();
        m_object = object;
    }

    /// Gives up the reference without releasing it; the caller now owns it.
    T* detach() { return std::exchange(m_object, nullptr); }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.m_object == b.m_object; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.m_object == nullptr; }

private:
    void retain()
    {
        if (m_object) {
            m_object->addRef();
        }
    }
    void release()
    {
        if (T* object = std::exchange(m_object, nullptr)) {
            object->delRef();
        }
    }

    T* m_object = nullptr;
};

/// Makes a new object and holds the first reference on it.
template <typename T, typename... Args>
Ref<T> makeRef(Args&&... args)
{
    return Ref<T>(new T(std::forward<Args>(args)...));
}

} // namespace lyr
