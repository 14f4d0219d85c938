#pragma once

#include "core/liveness.h"
#include "core/lyrstring.h"
#include "db/dbobject.h"
#include "db/dbtable.h"
#include "db/dbtypename.h"

#include <cstdint>

namespace lyr::db
{

class Database;
class Table;

/// A lazy reference to a database object, kept as data (an id or a name) and resolved on demand:
/// by major id in a database, by minor id or by name in a table named in a database (or given
/// directly). Minor-id and name modes cache what they found; major-id mode asks every time.
/// A link never owns its target, table or database; a database that is destroyed is forgotten. What it found is dropped as soon as any
/// object leaves a table or any table leaves a database, so a cached target never outlives its
/// table's hold on it unnoticed. A missing table is looked up again on every use; an object given
/// with setObject stays until a setter changes the link.
class Link
{
public:
    Link();
    virtual ~Link();

    /// Stores the database (not held: it reads as null once destroyed) and forgets the cached object.
    void setDatabase(Database* database);
    Database* database() const { return m_database.get(); }
    const lyr::String& tableName() const { return m_table_name; }
    const lyr::String& name() const { return m_name; }
    /// Stores the table name and forgets the cached table and object.
    void setTableName(const lyr::String& name);
    /// Uses this table directly (the table name is cleared) and forgets the cached object.
    void setTable(Table* table);
    /// The table given, or the one of that name in the database (cached once found; null is asked again).
    Table* table() const;
    /// Major-id mode with that id; the minor id is kept.
    void setMajorId(unsigned long long majorId);
    /// Minor-id mode with that id; the major id is kept.
    void setMinorId(unsigned long long minorId);
    /// Name mode with that name; the minor id becomes 0.
    void setName(const lyr::String& name);
    /// Caches the object; get returns it until a setter forgets it (objects leaving tables do not).
    void setObject(lyr::db::Object* object);
    /// Forgets a cached miss of minor-id mode, so that the next get looks again (strong links retry with it).
    void forgetMiss();

    /// The stored major id in major-id mode, else the major id of the target (0 without one).
    unsigned long long majorId() const;
    /// The stored minor id in minor-id mode, else the minor id of the target (0 without one).
    unsigned long long minorId() const;
    bool byName() const { return m_by_name; }
    bool byMajorId() const { return m_by_major_id; }

    /// The target, or null when it cannot be found.
    lyr::db::Object* get() const;

private:
    void forgetObject();
    void dropStaleCaches() const;

    mutable lyr::db::Object* m_object = nullptr;
    unsigned long long m_minor_id = 0;
    unsigned long long m_major_id = 0;
    lyr::String m_name;
    bool m_by_name = false;
    bool m_by_major_id = false;
    mutable Table* m_table = nullptr;
    lyr::String m_table_name;
    WatchedPtr<Database> m_database;

    mutable bool m_has_object = false;
    bool m_object_set = false;  // the cached object came from setObject
    // The table came from the database by name (not given directly), so it may go away.
    mutable bool m_table_found = false;
    mutable uint64_t m_object_epoch = 0;
    mutable uint64_t m_table_epoch = 0;
};

/// A link whose target must be an instance of T (checked by class name).
template <typename T>
class TypedLink : public Link
{
public:
    /// The target as a T, or null when there is none or it is of another class. The class is
    /// checked again whenever the target or the removal epoch changed, so an object made at the
    /// address of a destroyed one never passes on the old one's check.
    T* value()
    {
        lyr::db::Object* object = get();
        const uint64_t epoch = internal::removalEpoch();
        if (object != m_last_seen || epoch != m_checked_epoch) {
            m_last_seen = object;
            m_checked_epoch = epoch;
            m_accepted = nullptr;
            if (object && object->isInstanceOf(TypeName<T>::name())) {
                m_accepted = dynamic_cast<T*>(object);
            }
        }
        return m_accepted;
    }

private:
    lyr::db::Object* m_last_seen = nullptr;
    T* m_accepted = nullptr;
    uint64_t m_checked_epoch = 0;
};

/// A link that holds one reference on its target. Changes made through it mark it stale; the
/// next value() resolves it again and moves the reference. A target that cannot be found is let
/// go, and every later value() tries again.
template <typename T>
class StrongLink
{
public:
    StrongLink() = default;
    StrongLink(const StrongLink&) = delete;
    StrongLink& operator=(const StrongLink&) = delete;
    ~StrongLink() { release(); }

    void setDatabase(Database* database)
    {
        m_link.setDatabase(database);
        m_stale = true;
    }
    void setTable(Table* table)
    {
        m_link.setTable(table);
        m_stale = true;
    }
    void setTableName(const lyr::String& name)
    {
        m_link.setTableName(name);
        m_stale = true;
    }
    void setMajorId(unsigned long long id)
    {
        m_link.setMajorId(id);
        m_stale = true;
    }
    void setMinorId(unsigned long long id)
    {
        m_link.setMinorId(id);
        m_stale = true;
    }
    void setName(const lyr::String& name)
    {
        m_link.setName(name);
        m_stale = true;
    }
    void setObject(lyr::db::Object* object)
    {
        m_link.setObject(object);
        m_stale = true;
    }

    /// Takes a copy of the other's link, to resolve again on first use. Until then it holds the other's target
    /// too, so that an object given with setObject is never read freed.
    void copyFrom(const StrongLink& other)
    {
        if (&other == this) {
            return;
        }
        T* kept = other.m_held;
        if (kept) {
            kept->addRef();
        }
        release();
        m_link = other.m_link;
        m_held = kept;
        m_stale = true;
    }

    /// The held target, resolved again first when the link changed since the last success.
    T* value()
    {
        if (!m_stale) {
            return m_held;
        }
        // A retry asks again even where the link would keep a miss.
        m_link.forgetMiss();
        T* found = nullptr;
        if (lyr::db::Object* object = m_link.get()) {
            if (object->isInstanceOf(TypeName<T>::name())) {
                found = dynamic_cast<T*>(object);
            }
        }
        if (!found) {
            release();
            return nullptr;
        }
        // Take the new reference first: the old target may be the new one.
        found->addRef();
        release();
        m_held = found;
        m_stale = false;
        return m_held;
    }

    T* held() const { return m_held; }
    bool stale() const { return m_stale; }
    const Link& link() const { return m_link; }

private:
    void release()
    {
        if (T* old = m_held) {
            m_held = nullptr;
            old->delRef();
        }
    }

    T* m_held = nullptr;
    bool m_stale = true;
    Link m_link;
};

/// A strong link to a database object of any class.
class UntypedStrongLink : public StrongLink<lyr::db::Object>
{
};

} // namespace lyr::db
