/*
 * Resolves a stored id or name to an object when asked, and remembers most results until something
 * could have made them wrong. Setters that change the mode, table or database forget the cached
 * object; get() and table() first drop looked-up caches from an older removal epoch, then look up
 * again. With neither mode flag set the link is in minor-id mode, as a new link is.
 */
#include "db/dblink.h"

#include "db/dbdatabase.h"
#include "db/dbtable.h"

namespace lyr::db
{

Link::Link() = default;

Link::~Link() = default;

void Link::forgetObject()
{
    m_object = nullptr;
    m_has_object = false;
    m_object_set = false;
}

void Link::forgetMiss()
{
    // Only a remembered miss is cleared: a found object stays, and so does a null given with
    // setObject.
    if (m_has_object && !m_object && !m_object_set) {
        m_has_object = false;
    }
}

void Link::dropStaleCaches() const
{
    const uint64_t epoch = internal::removalEpoch();
    // An object set directly is the holder's choice: it stays until a setter changes the link.
    if (m_has_object && !m_object_set && m_object_epoch != epoch) {
        m_object = nullptr;
        m_has_object = false;
    }
    if (m_table_found && m_table_epoch != epoch) {
        m_table = nullptr;
        m_table_found = false;
    }
}

void Link::setDatabase(Database* database)
{
    m_database = database ? WatchedPtr<Database>(database, database->liveness()) : WatchedPtr<Database>();
    // Only a table looked up by name depends on the database; one given with setTable is kept.
    if (m_table_found) {
        m_table = nullptr;
        m_table_found = false;
    }
    forgetObject();
}

void Link::setTableName(const lyr::String& name)
{
    m_table_name = name;
    m_table = nullptr;
    m_table_found = false;
    forgetObject();
}

void Link::setTable(Table* table)
{
    m_table = table;
    // False marks the table as given directly, so dropStaleCaches and setDatabase leave it alone.
    m_table_found = false;
    m_table_name.clear();
    forgetObject();
}

Table* Link::table() const
{
    dropStaleCaches();
    if (m_table || m_table_found) {
        return m_table;
    }
    Database* database = m_database.get();
    if (!m_table_name.empty() && database) {
        // A missing table is not remembered: it may be added (or restored) later.
        m_table = database->table(m_table_name);
        m_table_found = m_table != nullptr;
        m_table_epoch = internal::removalEpoch();
    }
    return m_table;
}

void Link::setMajorId(unsigned long long majorId)
{
    m_by_major_id = true;
    m_by_name = false;
    m_major_id = majorId;
    m_name.clear();
    forgetObject();
}

void Link::setMinorId(unsigned long long minorId)
{
    m_by_major_id = false;
    m_by_name = false;
    m_minor_id = minorId;
    m_name.clear();
    forgetObject();
}

void Link::setName(const lyr::String& name)
{
    m_by_major_id = false;
    m_by_name = true;
    m_name = name;
    m_minor_id = 0;
    forgetObject();
}

void Link::setObject(lyr::db::Object* object)
{
    m_object = object;
    m_has_object = true;
    m_object_set = true;
    m_object_epoch = internal::removalEpoch();
}

unsigned long long Link::majorId() const
{
    // The stored id wins even when setObject supplied a target with another id.
    if (m_by_major_id) {
        return m_major_id;
    }
    lyr::db::Object* object = get();
    return object ? object->majorId() : 0;
}

unsigned long long Link::minorId() const
{
    if (!m_by_major_id && !m_by_name) {
        return m_minor_id;
    }
    lyr::db::Object* object = get();
    return object ? object->minorId() : 0;
}

lyr::db::Object* Link::get() const
{
    dropStaleCaches();
    // The cached value may be null: a minor-id miss or a null from setObject is answered without a
    // new lookup.
    if (m_has_object) {
        return m_object;
    }
    if (m_by_major_id) {
        // The database of a table given directly is read from the table each time: the table
        // may leave its database.
        Database* database = m_database.get();
        if (!database && m_table) {
            database = m_table->database();
        }
        return database ? database->queryByMajorId(m_major_id) : nullptr;
    }
    Table* t = table();
    if (!t) {
        return nullptr;
    }
    if (!m_by_name) {
        // A miss is cached here as well, so an object added later is not seen until the removal
        // epoch changes, a setter runs or forgetMiss is called.
        m_object = t->queryByMinorId(m_minor_id);
        m_has_object = true;
        m_object_epoch = internal::removalEpoch();
        return m_object;
    }
    lyr::db::Object* first = t->objectByName(m_name);
    // A miss by name is not cached, so each get() asks the table again until the object appears.
    if (first) {
        m_object = first;
        m_has_object = true;
        m_object_epoch = internal::removalEpoch();
    }
    return first;
}

} // namespace lyr::db
