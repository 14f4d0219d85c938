#pragma once

#include "p2d/collisionshapes.h"

namespace lyr::p2d
{

namespace internal
{
/// The 4 x 4 table of owned entries by the two shapes' type indices, filled on first use.
template <typename Entry>
class ShapePairTable
{
public:
    ShapePairTable() = default;
    ShapePairTable(const ShapePairTable&) = delete;
    ShapePairTable& operator=(const ShapePairTable&) = delete;
    ~ShapePairTable() { clear(); }

    void clear()
    {
        for (auto& row : m_table) {
            for (auto*& entry : row) {
                delete entry;
                entry = nullptr;
            }
        }
    }

    /// The entry for the pair, running fill() first on the first call; null for a pair without one.
    template <typename Fill>
    Entry* lookup(const CollisionShape* a, const CollisionShape* b, Fill fill)
    {
        fillOnce(fill);
        const int i = a->metaIndex();
        const int j = b->metaIndex();
        if (i < 0 || i > 3 || j < 0 || j > 3) {
            return nullptr;
        }
        return m_table[i][j];
    }

    /// Runs fill() now unless the table was filled before.
    template <typename Fill>
    void fillOnce(Fill fill)
    {
        if (!m_initialized) {
            m_initialized = true;
            fill();
        }
    }

    /// Puts make(false) at [i][j] and make(true) at [j][i], each only while empty.
    template <typename Make>
    void add(int i, int j, Make make)
    {
        if (!m_table[i][j]) {
            m_table[i][j] = make(false);
        }
        if (!m_table[j][i]) {
            m_table[j][i] = make(true);
        }
    }

private:
    Entry* m_table[4][4] = {};
    bool m_initialized = false;
};
} // namespace internal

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
    /// A copy has a table of its own, filled on its first invoke.
    CollisionMultiMethod(const CollisionMultiMethod&) {}
    CollisionMultiMethod& operator=(const CollisionMultiMethod&) = delete;
    virtual ~CollisionMultiMethod() = default;

    /// Empties the table; subclasses register their entries after calling it.
    virtual void init() { m_table.clear(); }

    /// Fills the table now instead of at the first invoke (a caller whose invokes must not allocate).
    void prepare()
    {
        m_table.fillOnce([this] { init(); });
    }

    /// The entry's result for the pair; R() when the pair has no entry.
    virtual R invoke(CollisionShape* a, CollisionShape* b)
    {
        BasicCollisionMultiMethodInstance<R>* entry = m_table.lookup(a, b, [this] { init(); });
        return entry ? entry->invoke(a, b) : R();
    }

protected:
    /// Registers fn for (T1, T2) and, reversed, for (T2, T1); filled entries are kept.
    template <typename T1, typename T2>
    void add(R (*fn)(T1*, T2*))
    {
        m_table.add(T1::globalMetaIndex(), T2::globalMetaIndex(),
                    [fn](bool reverse) { return new CollisionMultiMethodInstance<R, T1, T2>(fn, reverse); });
    }

private:
    internal::ShapePairTable<BasicCollisionMultiMethodInstance<R>> m_table;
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
    virtual ~CollisionMultiMethodWithArg() = default;

    virtual void init() { m_table.clear(); }
    /// Turns a result computed with the shapes swapped back; the base does nothing.
    virtual void reverse(R&) {}

    virtual R invoke(CollisionShape* a, const A& argA, CollisionShape* b, const A& argB)
    {
        BasicCollisionMultiMethodInstanceWithArg<R, A>* entry = m_table.lookup(a, b, [this] { init(); });
        if (!entry) {
            return R();
        }
        R result = entry->invoke(a, argA, b, argB);
        if (entry->reverse()) {
            reverse(result);
        }
        return result;
    }

protected:
    template <typename T1, typename T2>
    void add(R (*fn)(T1*, const A&, T2*, const A&))
    {
        m_table.add(T1::globalMetaIndex(), T2::globalMetaIndex(), [fn](bool reverse) {
            return new CollisionMultiMethodInstanceWithArg<R, A, T1, T2>(fn, reverse);
        });
    }

private:
    internal::ShapePairTable<BasicCollisionMultiMethodInstanceWithArg<R, A>> m_table;
};

} // namespace lyr::p2d
