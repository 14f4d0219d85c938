/*
 * Keeps named tables and named properties, together with a registry that maps a major id to the
 * table it was registered for. A lookup by major id goes through the registry to one table, while
 * lookups by name or minor id walk the tables. Properties and factories are owned and deleted
 * here; tables are shared by reference count. Taking tables out bumps the removal epoch, which
 * makes links drop what they looked up and cached.
 */
#include "db/dbdatabase.h"

#include "db/dbobjectfactory.h"
#include "db/enginehooks.h"
#include "db/storedpropertyfactory.h"

namespace lyr::db
{

Database::Database()
    : m_factory(new ObjectFactory()), m_stored_property_factory(new StoredPropertyFactory())
{
}

Database::~Database()
{
    // The factory pointers are nulled at once, so code reached while the tables are cleared below
    // sees null and not a freed factory.
    delete m_factory;
    m_factory = nullptr;
    delete m_stored_property_factory;
    m_stored_property_factory = nullptr;
    releaseTables();
    m_snapshots.clear();
    clearProperties();
}

void Database::releaseTables()
{
    // The tables move to a local map first, so the database already shows no tables and no ids
    // while their objects are being cleared.
    lyr::Hash<lyr::String, Table*> tables;
    std::swap(tables, m_tables);
    m_major_ids.clear();
    for (auto& entry : tables) {
        entry.second->clear();
        // A table someone else still holds must not point at a database that is gone.
        entry.second->setDatabase(nullptr);
        entry.second->delRef();
    }
    if (!tables.empty()) {
        internal::bumpRemovalEpoch();
    }
}

lyr::Renderer* Database::renderer() const
{
    lyr::Renderer* renderer = m_renderer.get();
    return renderer ? renderer : defaultRenderer();
}

void Database::setFactory(ObjectFactory* factory)
{
    // Setting the current factory again must do nothing, or the delete below would leave the
    // member pointing at freed memory.
    if (factory == m_factory) {
        return;
    }
    delete m_factory;
    m_factory = factory;
}

void Database::setStoredPropertyFactory(StoredPropertyFactory* factory)
{
    if (factory == m_stored_property_factory) {
        return;
    }
    delete m_stored_property_factory;
    m_stored_property_factory = factory;
}

bool Database::addPropertyOfType(const lyr::String& name, const lyr::String& typeName)
{
    // The type is checked before addProperty runs, so an unknown type leaves a property already
    // stored under the name in place.
    if (!m_stored_property_factory || !m_stored_property_factory->canCreate(typeName)) {
        return false;
    }
    return addProperty(name, m_stored_property_factory->create(typeName));
}

bool Database::addProperty(const lyr::String& name, lyr::db::Property* property)
{
    if (!property) {
        return false;
    }
    auto it = m_properties.find(name);
    if (it != m_properties.end()) {
        // Adding the same pointer again under its name must not delete it, since the map goes on
        // using it.
        if (it->second != property) {
            delete it->second;
        }
        it->second = property;
    } else {
        m_properties.insert(name, property);
    }
    return true;
}

void Database::removeProperty(const lyr::String& name)
{
    auto it = m_properties.find(name);
    if (it != m_properties.end()) {
        delete it->second;
        m_properties.erase(it);
    }
}

lyr::db::Property* Database::propertyByName(const lyr::String& name) const
{
    auto it = m_properties.find(name);
    return it == m_properties.end() ? nullptr : it->second;
}

bool Database::setDBProperty(const lyr::String& name, lyr::db::Variant& value)
{
    lyr::db::Property* property = propertyByName(name);
    return property ? property->set(nullptr, value) : false;
}

lyr::Maybe<lyr::db::Variant> Database::getDBProperty(const lyr::String& name) const
{
    lyr::Maybe<lyr::db::Variant> result;
    if (lyr::db::Property* property = propertyByName(name)) {
        lyr::db::Variant value;
        property->get(nullptr, value);
        result.setValue(value);
    }
    return result;
}

lyr::Vector<lyr::String> Database::propertyNames() const
{
    lyr::Vector<lyr::String> names;
    for (const auto& entry : m_properties) {
        names.push_back(entry.first);
    }
    return names;
}

void Database::setPropertiesFrom(const lyr::Hash<lyr::String, lyr::db::Property*>& properties)
{
    // The old properties are deleted before the new ones are stored, so the argument must not
    // contain pointers this database already owns.
    clearProperties();
    for (const auto& entry : properties) {
        m_properties.insert(entry.first, entry.second);
    }
}

void Database::clearProperties()
{
    for (auto& entry : m_properties) {
        delete entry.second;
    }
    m_properties.clear();
}

Table* Database::table(const lyr::String& name) const
{
    auto it = m_tables.find(name);
    return it == m_tables.end() ? nullptr : it->second;
}

bool Database::addTable(const lyr::String& name, Table* table)
{
    if (!table || m_tables.contains(name)) {
        return false;
    }
    // The reference is taken only after both checks, so a refused table keeps its count and its
    // database.
    table->addRef();
    table->setDatabase(this);
    m_tables.insert(name, table);
    return true;
}

void Database::removeTable(const lyr::String& name)
{
    auto it = m_tables.find(name);
    if (it == m_tables.end()) {
        return;
    }
    Table* removed = it->second;
    m_tables.erase(it);
    // Every id registered for the table goes, also those of objects it no longer holds: the
    // registry must never name a table the database does not keep alive.
    for (auto entry = m_major_ids.begin(); entry != m_major_ids.end();) {
        if (entry->second == removed) {
            entry = m_major_ids.erase(entry);
        } else {
            ++entry;
        }
    }
    // The map's reference still covers the table until delRef, which may destroy it, so detaching
    // comes first. Unlike in releaseTables, the table is not cleared here: another holder keeps it
    // with its objects.
    removed->setDatabase(nullptr);
    internal::bumpRemovalEpoch();
    removed->delRef();
}

void Database::getTables(lyr::Vector<lyr::Pair<lyr::String, Table*>>& tables) const
{
    // Entries are appended, so what the caller's vector already holds stays. No reference is taken
    // on the tables.
    for (const auto& entry : m_tables) {
        tables.push_back(lyr::Pair<lyr::String, Table*>{entry.first, entry.second});
    }
}

lyr::Vector<lyr::Pair<lyr::String, Table*>> Database::tableList() const
{
    lyr::Vector<lyr::Pair<lyr::String, Table*>> tables;
    getTables(tables);
    return tables;
}

bool Database::tablesAreEmpty() const
{
    for (const auto& entry : m_tables) {
        if (!entry.second->empty()) {
            return false;
        }
    }
    return true;
}

lyr::Vector<lyr::db::Object*> Database::queryByName(const lyr::String& name) const
{
    lyr::Vector<lyr::db::Object*> result;
    for (const auto& entry : m_tables) {
        lyr::Vector<lyr::db::Object*> found = entry.second->queryByName(name);
        result.insert(result.end(), found.begin(), found.end());
    }
    return result;
}

lyr::Vector<lyr::db::Object*> Database::queryByMinorId(unsigned long long minorId) const
{
    lyr::Vector<lyr::db::Object*> result;
    for (const auto& entry : m_tables) {
        if (lyr::db::Object* found = entry.second->queryByMinorId(minorId)) {
            result.push_back(found);
        }
    }
    return result;
}

lyr::db::Object* Database::queryByMajorId(unsigned long long majorId) const
{
    // An unregistered id gives null even if a table holds an object with it.
    auto it = m_major_ids.find(majorId);
    return it == m_major_ids.end() ? nullptr : it->second->queryByMajorId(majorId);
}

lyr::db::Object* Database::objectByName(const lyr::String& name) const
{
    for (const auto& entry : m_tables) {
        if (lyr::db::Object* found = entry.second->objectByName(name)) {
            return found;
        }
    }
    return nullptr;
}

unsigned long long Database::uniqueMajorId(Table* table)
{
    // The counter starts at 1 and moves past the id handed out, so the first two calls on a new
    // database give 1 and 2.
    const unsigned long long id = m_next_major_id++;
    m_major_ids.insert_or_assign(id, table);
    return id;
}

void Database::trySetMaxMajorId(unsigned long long majorId, Table* table)
{
    // With the next id at 3, registering 7 moves it to 8, and registering 4 afterwards leaves it
    // at 8. An id already registered passes to the given table.
    if (majorId >= m_next_major_id) {
        m_next_major_id = majorId + 1;
    }
    m_major_ids.insert_or_assign(majorId, table);
}

void Database::removeMajorId(unsigned long long majorId)
{
    m_major_ids.erase(majorId);
}

} // namespace lyr::db
