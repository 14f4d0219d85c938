#pragma once

#include "p2d/collisionshapes.h"

namespace lyr::p2d
{

/// An entry of a shape-pair table.
template <typename R>
class BasicCollisionMultiMethodInstance
{
public:
    virtual R invoke(CollisionShape* a, CollisionShape* b) = 0;
    virtual bool reverse() const = 0;
    virtual ~BasicCollisionMultiMethodInstance() = default;
};

/// An entry calling fn(T1*, T2*), with the shapes swapped when it is a reversed entry.
template <typename R, typename T1, typename T2>
class CollisionMultiMethodInstance : public BasicCollisionMultiMethodInstance<R>
{
public:
    using Callback = R (*)(T1*, T2*);
    CollisionMultiMethodInstance(Callback callback, bool reverse) : m_callback(callback), m_reverse(reverse) {}

    R invoke(CollisionShape* a, CollisionShape* b) override
    {
        if (m_reverse) {
            return m_callback(static_cast<T1*>(b), static_cast<T2*>(a));
        }
        return m_callback(static_cast<T1*>(a), static_cast<T2*>(b));
    }
    bool reverse() const override { return m_reverse; }

private:
    Callback m_callback;
    bool m_reverse;
};

/// A 4 x 4 table of entries by the two shapes' type indices, filled by init() on the first invoke.
template <typename R>
class CollisionMultiMethod
{
public:
    CollisionMultiMethod() = default;
    CollisionMultiMethod(const CollisionMultiMethod&) = delete;
    CollisionMultiMethod& operator=(const CollisionMultiMethod&) = delete;
    virtual ~CollisionMultiMethod() { clearTable(); }

    /// Empties the table; subclasses register their entries after calling it.
    virtual void init() { clearTable(); }

    /// The entry's result for the pair; R() when the pair has no entry.
    virtual R invoke(CollisionShape* a, CollisionShape* b)
    {
        if (!m_initialized) {
            m_initialized = true;
            init();
        }
        const int i = a->metaIndex();
        const int j = b->metaIndex();
        if (i < 0 || i > 3 || j < 0 || j > 3 || !m_table[i][j]) {
            return R();
        }
        return m_table[i][j]->invoke(a, b);
    }

protected:
    /// Registers fn for (T1, T2) and, reversed, for (T2, T1); filled entries are kept.
    template <typename T1, typename T2>
    void add(R (*fn)(T1*, T2*))
    {
        const int i = T1::globalMetaIndex();
        const int j = T2::globalMetaIndex();
        if (!m_table[i][j]) {
            m_table[i][j] = new CollisionMultiMethodInstance<R, T1, T2>(fn, false);
        }
        if (!m_table[j][i]) {
            m_table[j][i] = new CollisionMultiMethodInstance<R, T1, T2>(fn, true);
        }
    }

private:
    void clearTable()
    {
        for (auto& row : m_table) {
            for (auto*& entry : row) {
                delete entry;
                entry = nullptr;
            }
        }
    }

    BasicCollisionMultiMethodInstance<R>* m_table[4][4] = {};
    bool m_initialized = false;
};

/// An entry of a table whose operations take an extra argument per shape.
template <typename R, typename A>
class BasicCollisionMultiMethodInstanceWithArg
{
public:
    virtual R invoke(CollisionShape* a, const A& argA, CollisionShape* b, const A& argB) = 0;
    virtual bool reverse() const = 0;
    virtual ~BasicCollisionMultiMethodInstanceWithArg() = default;
};

template <typename R, typename A, typename T1, typename T2>
class CollisionMultiMethodInstanceWithArg : public BasicCollisionMultiMethodInstanceWithArg<R, A>
{
public:
    using Callback = R (*)(T1*, const A&, T2*, const A&);
    CollisionMultiMethodInstanceWithArg(Callback callback, bool reverse) : m_callback(callback), m_reverse(reverse) {}

    R invoke(CollisionShape* a, const A& argA, CollisionShape* b, const A& argB) override
    {
        if (m_reverse) {
            return m_callback(static_cast<T1*>(b), argB, static_cast<T2*>(a), argA);
        }
        return m_callback(static_cast<T1*>(a), argA, static_cast<T2*>(b), argB);
    }
    bool reverse() const override { return m_reverse; }

private:
    Callback m_callback;
    bool m_reverse;
};

/// The same dispatch for operations with an argument per shape; a reversed entry's result goes through
/// reverse().
template <typename R, typename A>
class CollisionMultiMethodWithArg
{
public:
    CollisionMultiMethodWithArg() = default;
    CollisionMultiMethodWithArg(const CollisionMultiMethodWithArg&) = delete;
    CollisionMultiMethodWithArg& operator=(const CollisionMultiMethodWithArg&) = delete;
    virtual ~CollisionMultiMethodWithArg() { clearTable(); }

    virtual void init() { clearTable(); }
    /// Turns a result computed with the shapes swapped back; the base does nothing.
    virtual void reverse(R&) {}

    virtual R invoke(CollisionShape* a, const A& argA, CollisionShape* b, const A& argB)
    {
        if (!m_initialized) {
            m_initialized = true;
            init();
        }
        const int i = a->metaIndex();
        const int j = b->metaIndex();
        if (i < 0 || i > 3 || j < 0 || j > 3 || !m_table[i][j]) {
            return R();
        }
        R result = m_table[i][j]->invoke(a, argA, b, argB);
        if (m_table[i][j]->reverse()) {
            reverse(result);
        }
        return result;
    }

protected:
    template <typename T1, typename T2>
    void add(R (*fn)(T1*, const A&, T2*, const A&))
    {
        const int i = T1::globalMetaIndex();
        const int j = T2::globalMetaIndex();
        if (!m_table[i][j]) {
            m_table[i][j] = new CollisionMultiMethodInstanceWithArg<R, A, T1, T2>(fn, false);
        }
        if (!m_table[j][i]) {
            m_table[j][i] = new CollisionMultiMethodInstanceWithArg<R, A, T1, T2>(fn, true);
        }
    }

private:
    void clearTable()
    {
        for (auto& row : m_table) {
            for (auto*& entry : row) {
                delete entry;
                entry = nullptr;
            }
        }
    }

    BasicCollisionMultiMethodInstanceWithArg<R, A>* m_table[4][4] = {};
    bool m_initialized = false;
};

} // namespace lyr::p2d
