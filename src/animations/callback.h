#pragma once

#include "core/vector.h"
#include "threads/mutex.h"

#include <algorithm>
#include <utility>

namespace lyr::animations
{

/// While it lives, names for its thread the mutex whose one hold callbacks fired through
/// CallbackList::fireOutsideNamed run without: a group names its lock while one of its instances
/// plays, so that the instance's callbacks run with the group's lock let go.
class CallbacksOutside
{
public:
    explicit CallbacksOutside(lyr::Mutex* mutex) : m_previous(std::exchange(named(), mutex)) {}
    ~CallbacksOutside() { named() = m_previous; }
    CallbacksOutside(const CallbacksOutside&) = delete;
    CallbacksOutside& operator=(const CallbacksOutside&) = delete;
    /// The mutex named on the calling thread, or null.
    static lyr::Mutex*& named();

private:
    lyr::Mutex* m_previous;
};

/// What an animation calls when it reaches the point the callback is attached to.
class Callback
{
public:
    virtual ~Callback() = default;
    virtual void invoke() = 0;
    /// A new heap copy; the caller owns it.
    virtual Callback* clone() const = 0;
};

/// Calls a member function without arguments on an object it does not own.
template <typename O, typename M>
class MethodCall0 : public Callback
{
public:
    MethodCall0(O* object, M method) : m_object(object), m_method(method) {}

    void invoke() override { (m_object->*m_method)(); }
    Callback* clone() const override { return new MethodCall0(m_object, m_method); }

private:
    O* m_object;
    M m_method;
};

/// Calls a member function with the argument stored when the callback was made.
template <typename O, typename M, typename A>
class MethodCall1 : public Callback
{
public:
    MethodCall1(O* object, M method, A argument) : m_object(object), m_method(method), m_argument(std::move(argument)) {}

    void invoke() override { (m_object->*m_method)(m_argument); }
    Callback* clone() const override { return new MethodCall1(m_object, m_method, m_argument); }

private:
    O* m_object;
    M m_method;
    A m_argument;
};

/// Calls a callable; an empty std::function throws std::bad_function_call.
template <typename F>
class FunctionCall : public Callback
{
public:
    explicit FunctionCall(F function) : m_function(std::move(function)) {}

    void invoke() override { m_function(); }
    Callback* clone() const override { return new FunctionCall(m_function); }

private:
    F m_function;
};

template <typename O, typename M>
Callback* makeMethodCall(O* object, M method)
{
    return new MethodCall0<O, M>(object, method);
}

template <typename O, typename M, typename A>
Callback* makeMethodCall(O* object, M method, A argument)
{
    return new MethodCall1<O, M, A>(object, method, std::move(argument));
}

/// An ordered list that owns its callbacks. The list may change while it fires: it is read again
/// after every call, and a callback removed meanwhile (even the running one) is deleted after the
/// firing.
class CallbackList
{
public:
    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;
    ~CallbackList()
    {
        m_firing = 0;
        clear();
    }

    /// Appends; null is ignored.
    void add(Callback* callback)
    {
        if (callback) {
            m_items.push_back(callback);
        }
    }
    /// Takes the first occurrence out and deletes it; false when the list does not hold it.
    bool remove(Callback* callback)
    {
        const auto it = std::find(m_items.begin(), m_items.end(), callback);
        if (!callback || it == m_items.end()) {
            return false;
        }
        m_items.erase(it);
        m_removed.push_back(callback);
        deleteRemoved();
        return true;
    }
    void clear()
    {
        m_removed.insert(m_removed.end(), m_items.begin(), m_items.end());
        m_items.clear();
        deleteRemoved();
    }
    /// Invokes every callback in order.
    void fire()
    {
        fireEach([](Callback* callback) { callback->invoke(); });
    }
    /// Invokes every callback in order; the caller holds the mutex (once more than its own callers), and each call
    /// runs with that one hold let go, so what the mutex guards may change meanwhile from any thread. Inside a call no
    /// mutex is named for callbacks.
    void fireUnlocked(lyr::Mutex& guard)
    {
        fireEach([&guard](Callback* callback) {
            struct Unlocked
            {
                lyr::Mutex& mutex;
                ~Unlocked() { mutex.lock(); }
            };
            guard.unlock();
            const Unlocked relock{guard};
            const CallbacksOutside none(nullptr);
            callback->invoke();
        });
    }
    /// Invokes every callback in order, through fireUnlocked when this thread names a mutex for callbacks.
    void fireOutsideNamed()
    {
        if (lyr::Mutex* named = CallbacksOutside::named()) {
            fireUnlocked(*named);
        } else {
            fire();
        }
    }
    /// Appends a clone of each of the other's callbacks.
    void appendClonesOf(const CallbackList& other)
    {
        for (const Callback* callback : other.m_items) {
            m_items.push_back(callback->clone());
        }
    }
    size_t size() const { return m_items.size(); }
    bool contains(const Callback* callback) const
    {
        return callback && std::find(m_items.begin(), m_items.end(), callback) != m_items.end();
    }
    bool empty() const { return m_items.empty(); }

private:
    template <typename Invoke>
    void fireEach(const Invoke& invoke)
    {
        ++m_firing;
        try {
            for (size_t i = 0; i < m_items.size();) {
                Callback* callback = m_items[i];
                invoke(callback);
                if (i < m_items.size() && m_items[i] == callback) {
                    ++i;
                    continue;
                }
                // The list changed under the call: go on after the callback, or at its place when it left.
                const auto it = std::find(m_items.begin(), m_items.end(), callback);
                if (it != m_items.end()) {
                    i = static_cast<size_t>(it - m_items.begin()) + 1;
                }
            }
        } catch (...) {
            --m_firing;
            deleteRemoved();
            throw;
        }
        --m_firing;
        deleteRemoved();
    }

    void deleteRemoved()
    {
        if (m_firing > 0) {
            return;
        }
        lyr::Vector<Callback*> removed;
        std::swap(removed, m_removed);
        for (Callback* callback : removed) {
            delete callback;
        }
        // Give the buffer back, so that a later removal finds its capacity.
        removed.clear();
        if (m_removed.empty()) {
            std::swap(removed, m_removed);
        }
    }

    lyr::Vector<Callback*> m_items;
    lyr::Vector<Callback*> m_removed;  // deleted once no firing runs
    int m_firing = 0;
};

template <typename F>
Callback* makeFunctionCall(F function)
{
    return new FunctionCall<F>(std::move(function));
}

} // namespace lyr::animations
