#pragma once

#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/refcountable.h"
#include "core/vector.h"
#include "db/dbtypename.h"
#include "db/json.h"
#include "db/nodepool.h"

#include <cstdint>
#include <map>
#include <memory_resource>
#include <string>
#include <unordered_map>

namespace lyr
{
class Renderer;
}

namespace lyr::db
{

class Database;
class Object;
class ObjectFactory;

/// The objects of one named table of a database, indexed by major id, minor id and name. The
/// table holds one reference on each of its objects. An object is in at most one table: adding it
/// to a table takes it out of the one it was in. No lock: a table belongs to one thread at a time.
class Table : public lyr::RefCountable
{
public:
    Table();
    /// Detaches and releases every object; the database is not told.
    ~Table() override;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    Database* database() const { return m_database; }
    /// Only stores the pointer; no ids are registered.
    void setDatabase(Database* database) { m_database = database; }

    /// Adds the object, giving it a major id (from the database, or from the table's own counter
    /// when it has none) and a minor id when it has none, and displacing the objects that held
    /// its ids. A null object is ignored.
    virtual void add(lyr::db::Object* object);
    /// Takes the object out of the table and releases it; objects of other tables are ignored.
    virtual void remove(lyr::db::Object* object);
    /// The object registered under both ids, or null.
    virtual lyr::db::Object* queryById(unsigned long long majorId, unsigned long long minorId) const;
    virtual lyr::db::Object* queryByMinorId(unsigned long long minorId) const;
    /// A copy of the objects with that name, in the order they were entered.
    virtual lyr::Vector<lyr::db::Object*> queryByName(const lyr::String& name) const;
    /// The first object of queryByName, or null.
    virtual lyr::db::Object* objectByName(const lyr::String& name) const;
    virtual lyr::db::Object* queryByMajorId(unsigned long long majorId) const;
    /// Adds the objects read from a JSON array; all or nothing: on any failure the table is
    /// unchanged, every object made here is destroyed and the result is false. A null renderer
    /// stands for the global one.
    virtual bool load(const picojson::value& entries, ObjectFactory* factory, lyr::Renderer* renderer,
                      const lyr::String& treeName);
    /// Appends the active objects' JSON to an array (a non-array value is replaced by one).
    virtual void save(picojson::value& entries);
    /// Appends every object, in the table's order (ascending minor id).
    virtual void objects(lyr::Vector<lyr::db::Object*>& result) const;
    /// Keeps the name index in step with a rename of one of the table's objects.
    virtual void changeObjectName(lyr::db::Object* object, const lyr::String& oldName, const lyr::String& newName);

    lyr::Vector<lyr::db::Object*> objectList() const;
    /// The objects whose isInstanceOf(typeName) holds.
    lyr::Vector<lyr::db::Object*> objectListOfType(const lyr::String& typeName) const;
    /// Detaches and releases every object; the minor-id counter keeps its value.
    void clear();
    /// True when the table holds no object.
    bool empty() const;
    size_t size() const { return m_by_minor_id.size(); }
    unsigned long long nextMinorId() const { return m_next_minor_id; }
    /// Makes room in the indexes for that many more objects.
    void reserve(size_t count);

    /// Loaded major and minor ids must stay below this (2^63).
    static constexpr unsigned long long MaxLoadedId = 1ull << 63;

    /// Makes the objects of a JSON array with the factory, binds them to the renderer's tree and
    /// loads them, without adding them anywhere. On failure (an id at or above MaxLoadedId
    /// included) every object made is destroyed, created is left as it was and the result is false.
    static bool createObjects(const picojson::value& entries, ObjectFactory* factory, lyr::Renderer* renderer,
                              const lyr::String& treeName, lyr::Vector<lyr::db::Object*>& created);
    /// Destroys objects that no table took (each is released once after a reference is taken,
    /// so that an object someone else holds survives).
    static void destroyUnowned(lyr::Vector<lyr::db::Object*>& objects);

private:
    /// The objects of one name in the order they were entered, each once; the first is held inline, as most
    /// names have one object.
    class NameList
    {
    public:
        bool contains(lyr::db::Object* object) const;
        /// Appends the object unless it is there.
        void add(lyr::db::Object* object);
        void erase(lyr::db::Object* object);
        lyr::db::Object* front() const { return m_first; }
        lyr::Vector<lyr::db::Object*> list() const;

    private:
        lyr::db::Object* m_first = nullptr;
        lyr::Vector<lyr::db::Object*> m_more;
    };

    unsigned long long m_next_minor_id = 1;
    Database* m_database = nullptr;
    // The indexes' entries come from the table's own pool, not from an allocation each.
    internal::NodePool m_pool;
    // Keyed by std::string, whose hash the map keeps beside each entry.
    std::pmr::unordered_map<std::string, NameList> m_by_name{&m_pool};
    // Ordered, so that saves and walks are repeatable.
    std::pmr::map<unsigned long long, lyr::db::Object*> m_by_minor_id{&m_pool};
    std::pmr::unordered_map<unsigned long long, lyr::db::Object*> m_by_major_id{&m_pool};
    // Major ids handed out while the table has no database.
    unsigned long long m_next_local_major_id = 1;
};

namespace internal
{
/// Grows whenever an object leaves a table or a table leaves a database, from any thread. Links
/// compare it to tell whether what they cached may have gone.
uint64_t removalEpoch();
void bumpRemovalEpoch();
} // namespace internal

} // namespace lyr::db

LYR_DB_TYPENAME("lyr::db::Table", false, lyr::db::Table);
