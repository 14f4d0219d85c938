#pragma once

#include "core/hash.h"
#include "core/liveness.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/refcountable.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/dbconversiontable.h"
#include "db/dbobject.h"
#include "db/dbproperty.h"
#include "db/dbtable.h"
#include "db/dbtypename.h"
#include "db/dbvariant.h"
#include "db/json.h"

#include <memory_resource>
#include <type_traits>
#include <unordered_map>

namespace lyr
{
class Renderer;
}

namespace lyr::db
{

class ObjectFactory;
class StoredPropertyFactory;

/// A named collection of typed properties and named tables of objects: one screen or level.
/// It hands out major ids unique across its tables, owns an object factory and a stored-property
/// factory, and keeps snapshots of its own state. No lock: a database is built on one thread and
/// used on one thread at a time afterwards.
class Database : public lyr::RefCountable
{
public:
    /// The saved state of the database at one moment.
    struct Snapshot
    {
        /// Per table that existed then: its name and every object's JSON by major id.
        lyr::Vector<lyr::Pair<lyr::String, lyr::Hash<unsigned long long, picojson::value>>> tables;
        /// In the form of the file's "properties" member.
        picojson::object properties;
        unsigned long long nextMajorId = 1;
    };

    Database();
    /// Destroys the factories, clears and releases every table, then drops the snapshots and the
    /// properties.
    ~Database() override;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// The renderer is not held: once it is destroyed the database uses the global one again.
    void setRenderer(lyr::Renderer* renderer) { m_renderer = WatchedPtr<lyr::Renderer>::registered(renderer); }
    /// The renderer set, or the global one when none is.
    lyr::Renderer* renderer() const;
    void setDefaultTreeName(const lyr::String& name) { m_default_tree_name = name; }
    const lyr::String& defaultTreeName() const { return m_default_tree_name; }

    /// Expires when the database is destroyed.
    std::weak_ptr<const void> liveness() const { return m_liveness.record(); }

    ObjectFactory* factory() const { return m_factory; }
    /// Destroys the current factory and takes the new one.
    void setFactory(ObjectFactory* factory);
    StoredPropertyFactory* storedPropertyFactory() const { return m_stored_property_factory; }
    /// Destroys the current factory and takes the new one.
    void setStoredPropertyFactory(StoredPropertyFactory* factory);

    /// Adds a property made by the stored-property factory; false for a type it cannot make.
    virtual bool addPropertyOfType(const lyr::String& name, const lyr::String& typeName);
    /// Takes ownership; a property already under the name is destroyed. Always true (false only
    /// for a null property).
    virtual bool addProperty(const lyr::String& name, lyr::db::Property* property);
    /// Destroys the property of that name, if any.
    virtual void removeProperty(const lyr::String& name);
    virtual lyr::db::Property* propertyByName(const lyr::String& name) const;
    bool hasDBProperty(const lyr::String& name) const { return propertyByName(name) != nullptr; }
    /// false without such a property, else the property's set.
    bool setDBProperty(const lyr::String& name, lyr::db::Variant& value);
    /// The property's value; empty without such a property.
    lyr::Maybe<lyr::db::Variant> getDBProperty(const lyr::String& name) const;
    /// The property's value as a T, converted when needed; empty when it cannot be.
    template <typename T>
    lyr::Maybe<T> getProperty(const lyr::String& name) const;
    lyr::Vector<lyr::String> propertyNames() const;
    /// Replaces every property by those of the argument, whose ownership passes here.
    void setPropertiesFrom(const lyr::Hash<lyr::String, lyr::db::Property*>& properties);
    void clearProperties();
    lyr::Hash<lyr::String, lyr::db::Property*>::const_iterator begin() const { return m_properties.begin(); }
    lyr::Hash<lyr::String, lyr::db::Property*>::const_iterator end() const { return m_properties.end(); }

    Table* table(const lyr::String& name) const;
    /// Takes a reference on the table and becomes its database; false when the name is taken.
    /// The ids of objects already in the table are not registered.
    bool addTable(const lyr::String& name, Table* table);
    /// Forgets every major id registered for the table, detaches it and releases it.
    void removeTable(const lyr::String& name);
    lyr::Vector<lyr::Pair<lyr::String, Table*>> tableList() const;
    void getTables(lyr::Vector<lyr::Pair<lyr::String, Table*>>& tables) const;
    /// True when every table is empty (also without tables).
    bool tablesAreEmpty() const;

    /// Every table's objects of that name, table after table.
    lyr::Vector<lyr::db::Object*> queryByName(const lyr::String& name) const;
    /// Each table's object with that minor id.
    lyr::Vector<lyr::db::Object*> queryByMinorId(unsigned long long minorId) const;
    /// The object the registering table holds under the major id, or null.
    lyr::db::Object* queryByMajorId(unsigned long long majorId) const;
    /// The first object of that name of the first table that has one, or null.
    lyr::db::Object* objectByName(const lyr::String& name) const;
    /// The first object of that name that is an instance of T, or null.
    template <typename T>
    T* objectByName(const lyr::String& name) const;

    /// Hands out the next major id and registers it for the table.
    unsigned long long uniqueMajorId(Table* table);
    /// Registers an id an object already carries and raises the next id above it.
    void trySetMaxMajorId(unsigned long long majorId, Table* table);
    /// Forgets the id; the next id is not lowered.
    void removeMajorId(unsigned long long majorId);
    unsigned long long nextMajorId() const { return m_next_major_id; }

    /// Appends a snapshot of the current state.
    void saveSnapshot();
    /// Brings the database back to a snapshot, keeping the objects that still exist as the same
    /// objects; false for an index out of range.
    bool restoreSnapshot(unsigned long index);
    unsigned long snapshotsCount() const { return static_cast<unsigned long>(m_snapshots.size()); }

    /// Replaces properties and tables with those of the document; all or nothing. A successful
    /// load takes a snapshot.
    bool load(const lyr::String& text);
    /// Reads and loads a file; a relative path that cannot be opened is tried next to the
    /// executable. The renderer (may be null) only supplies the executable's folder.
    bool loadFromFile(const lyr::String& path, lyr::Renderer* renderer);
    /// loadFromFile with the global renderer.
    bool tryLoadFrom(const lyr::String& path);
    /// The document in the database file layout.
    void save(lyr::String& text);
    lyr::String save();
    /// Writes the document the way the saves are written (lyr::os::replace_file): to a temporary file of its own
    /// beside the target, renamed over it, so a failed write leaves the old file and nothing else; a FIFO, a device
    /// or a folder in its place is left as it is. Returns whether it was written.
    bool saveToFile(const lyr::String& path);
    /// Builds properties from a "properties" object into result; true when every member could be.
    bool loadProperties(const picojson::object& properties, lyr::Hash<lyr::String, lyr::db::Property*>& result);
    /// The all-or-nothing replacement behind load.
    bool loadPropertiesAndTables(const picojson::object& properties, const picojson::object& tables);
    /// Writes the properties as members of a "properties" object; members present are kept.
    void saveProperties(picojson::object& properties) const;

private:
    void releaseTables();

    lyr::String m_default_tree_name;
    unsigned long long m_next_major_id = 1;
    // The registry's entries come from the database's own pool.
    internal::NodePool m_pool;
    std::pmr::unordered_map<unsigned long long, Table*> m_major_ids{&m_pool};
    lyr::Hash<lyr::String, Table*> m_tables;
    ObjectFactory* m_factory = nullptr;
    StoredPropertyFactory* m_stored_property_factory = nullptr;
    lyr::Hash<lyr::String, lyr::db::Property*> m_properties;
    WatchedPtr<lyr::Renderer> m_renderer;
    lyr::Vector<Snapshot> m_snapshots;
    Liveness m_liveness;
};

template <typename T>
lyr::Maybe<T> Database::getProperty(const lyr::String& name) const
{
    lyr::db::Property* property = propertyByName(name);
    return property ? propertyValueAs<T>(property, nullptr) : lyr::Maybe<T>();
}

template <typename T>
T* Database::objectByName(const lyr::String& name) const
{
    const lyr::String& className = TypeName<T>::name();
    for (lyr::db::Object* object : queryByName(name)) {
        if (object->isInstanceOf(className)) {
            // The class records agree; dynamic_cast finds the address whatever T's bases.
            if (T* result = dynamic_cast<T*>(object)) {
                return result;
            }
        }
    }
    return nullptr;
}

} // namespace lyr::db

LYR_DB_TYPENAME("lyr::db::Database", false, lyr::db::Database);
