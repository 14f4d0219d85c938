/*
 * Keeps objects findable by major id, minor id and name, and moves them in and out of tables.
 * Adding settles the ids first, evicting other holders, then takes a reference, fills the indexes
 * and sets the object's table pointer; removing undoes this and releases the reference last.
 * Removals also advance a process-wide counter shared by all tables. Loading has two phases: the
 * whole array is built into free objects, and they are added once every entry has succeeded.
 * Renames reach the name index through a hook that the constructor installs.
 */
#include "db/dbtable.h"

#include "db/dbdatabase.h"
#include "db/dberrors.h"
#include "db/dbobject.h"
#include "db/dbobjectfactory.h"
#include "db/enginehooks.h"

#include <algorithm>
#include <atomic>

namespace lyr::db
{

namespace internal
{
namespace
{
std::atomic<uint64_t> epoch{0};

void renameInTable(Table* table, lyr::db::Object* object, const lyr::String& oldName, const lyr::String& newName)
{
    table->changeObjectName(object, oldName, newName);
}
} // namespace

uint64_t removalEpoch()
{
    // Acquire pairs with the release half of the increment: a thread that sees the new count also
    // sees what the removing thread wrote before it.
    return epoch.load(std::memory_order_acquire);
}

void bumpRemovalEpoch()
{
    epoch.fetch_add(1, std::memory_order_acq_rel);
}
} // namespace internal

Table::Table()
{
    // Objects tell their table about renames through this hook; install it before any object
    // can join a table.
    static const bool installed = [] {
        // A local static is initialised once even if several threads construct their first table
        // together; later constructors skip it.
        internal::setTableRenameHook(&internal::renameInTable);
        return true;
    }();
    (void)installed;
}

Table::~Table()
{
    // Objects held elsewhere can outlive the table, so their table pointers must be reset before
    // it goes.
    clear();
}

void Table::add(lyr::db::Object* object)
{
    if (!object) {
        return;
    }
    // Keeps the object alive while it moves out of a table and back in.
    lyr::Ref<lyr::db::Object> keep(object);
    // This also runs when the object is already in this table: its old entries are dropped and it
    // moves to the end of its name's list.
    if (Table* previous = object->table()) {
        previous->remove(object);
    }

    const unsigned long long majorId = object->majorId();
    // Zero means that no id has been given yet.
    if (majorId == 0) {
        object->setMajorId(m_database ? m_database->uniqueMajorId(this) : m_next_local_major_id++);
    } else {
        if (object->minorId() != 0) {
            // Evicts an object holding both ids. One that shares just the major id is handled
            // next, and one that shares just the minor id when that index is filled.
            if (lyr::db::Object* same = queryById(majorId, object->minorId())) {
                remove(same);
            }
        }
        if (m_database) {
            // With a database, the holder of this major id may sit in another table, so it is
            // removed through its own table.
            if (lyr::db::Object* other = m_database->queryByMajorId(majorId)) {
                if (Table* owner = other->table()) {
                    owner->remove(other);
                }
            }
            // Comes after the eviction, because remove() may report the same major id to the
            // database as gone.
            m_database->trySetMaxMajorId(majorId, this);
        } else {
            if (lyr::db::Object* other = queryByMajorId(majorId)) {
                remove(other);
            }
            // Keeps the counter above the ids seen: after an object with major id 7 arrives, the
            // next one handed out is at least 8.
            if (majorId >= m_next_local_major_id) {
                m_next_local_major_id = majorId + 1;
            }
        }
    }

    if (object->minorId() == 0) {
        object->setMinorId(m_next_minor_id++);
    } else if (object->minorId() >= m_next_minor_id) {
        m_next_minor_id = object->minorId() + 1;
    }

    // This is the table's own reference, given back by remove() or clear().
    object->addRef();

    const lyr::String& name = object->objectName();
    // Unnamed objects stay out of the name index, so looking up an empty name finds nothing.
    if (!name.empty()) {
        m_by_name.try_emplace(name).first->second.add(object);
    }

    const unsigned long long minorId = object->minorId();
    if (m_by_minor_id.empty() || m_by_minor_id.rbegin()->first < minorId) {
        // Above every id held (as ids handed out here are): appended without a search.
        m_by_minor_id.emplace_hint(m_by_minor_id.end(), minorId, object);
    } else {
        auto clash = m_by_minor_id.find(minorId);
        if (clash != m_by_minor_id.end() && clash->second != object) {
            // For example, if A has ids 1 and 5 and B arrives with 2 and 5, the major ids do not
            // clash and A is evicted here. That erases the entry behind the iterator, so the id is
            // looked up afresh below.
            remove(clash->second);
        }
        m_by_minor_id[minorId] = object;
    }
    m_by_major_id.insert_or_assign(object->majorId(), object);
    // Set once the indexes are filled; remove() and changeObjectName() ignore an object whose
    // table pointer is not this table.
    object->setTable(this);
}

bool Table::NameList::contains(lyr::db::Object* object) const
{
    return m_first == object || std::find(m_more.begin(), m_more.end(), object) != m_more.end();
}

void Table::NameList::add(lyr::db::Object* object)
{
    // A null m_first means the whole list is empty, a rule that erase() keeps by promoting the
    // next object.
    if (!m_first) {
        m_first = object;
    } else if (!contains(object)) {
        m_more.push_back(object);
    }
}

void Table::NameList::erase(lyr::db::Object* object)
{
    if (m_first == object) {
        if (m_more.empty()) {
            m_first = nullptr;
        } else {
            // The oldest remaining object takes the front place: erasing A from A, B, C leaves B
            // first and C in m_more.
            m_first = m_more.front();
            m_more.erase(m_more.begin());
        }
        return;
    }
    auto it = std::find(m_more.begin(), m_more.end(), object);
    if (it != m_more.end()) {
        m_more.erase(it);
    }
}

lyr::Vector<lyr::db::Object*> Table::NameList::list() const
{
    lyr::Vector<lyr::db::Object*> result;
    if (m_first) {
        result.reserve(1 + m_more.size());
        result.push_back(m_first);
        result.insert(result.end(), m_more.begin(), m_more.end());
    }
    return result;
}

void Table::reserve(size_t count)
{
    // The minor-id index is an ordered map and has no buckets to reserve.
    m_by_name.reserve(m_by_name.size() + count);
    m_by_major_id.reserve(m_by_major_id.size() + count);
}

void Table::remove(lyr::db::Object* object)
{
    if (!object || object->table() != this) {
        return;
    }
    // The lookups use the object's current name and ids, so these must still be the ones it was
    // indexed under.
    const lyr::String& name = object->objectName();
    if (!name.empty()) {
        auto list = m_by_name.find(name);
        if (list != m_by_name.end()) {
            // An emptied list stays in the map; its front is null, so objectByName() still reports
            // no object.
            list->second.erase(object);
        }
    }
    auto major = m_by_major_id.find(object->majorId());
    // Another object may have taken over the id, so the entry is erased, and the database told,
    // when it still points to this object.
    if (major != m_by_major_id.end() && major->second == object) {
        m_by_major_id.erase(major);
        if (m_database) {
            m_database->removeMajorId(object->majorId());
        }
    }
    auto minor = m_by_minor_id.find(object->minorId());
    if (minor != m_by_minor_id.end() && minor->second == object) {
        m_by_minor_id.erase(minor);
    }
    internal::bumpRemovalEpoch();
    object->setTable(nullptr);
    // Kept last because it may destroy the object.
    object->delRef();
}

lyr::db::Object* Table::queryById(unsigned long long majorId, unsigned long long minorId) const
{
    lyr::db::Object* byMajor = queryByMajorId(majorId);
    lyr::db::Object* byMinor = queryByMinorId(minorId);
    // Ids that belong to two different objects do not match: major id 1 of A with minor id 2 of B
    // gives null.
    return byMajor && byMajor == byMinor ? byMajor : nullptr;
}

lyr::db::Object* Table::queryByMinorId(unsigned long long minorId) const
{
    auto it = m_by_minor_id.find(minorId);
    return it == m_by_minor_id.end() ? nullptr : it->second;
}

lyr::db::Object* Table::queryByMajorId(unsigned long long majorId) const
{
    auto it = m_by_major_id.find(majorId);
    return it == m_by_major_id.end() ? nullptr : it->second;
}

lyr::Vector<lyr::db::Object*> Table::queryByName(const lyr::String& name) const
{
    auto it = m_by_name.find(name);
    return it == m_by_name.end() ? lyr::Vector<lyr::db::Object*>() : it->second.list();
}

lyr::db::Object* Table::objectByName(const lyr::String& name) const
{
    auto it = m_by_name.find(name);
    return it == m_by_name.end() ? nullptr : it->second.front();
}

void Table::changeObjectName(lyr::db::Object* object, const lyr::String& oldName, const lyr::String& newName)
{
    if (!object || object->table() != this) {
        return;
    }
    if (!oldName.empty()) {
        auto list = m_by_name.find(oldName);
        if (list != m_by_name.end()) {
            list->second.erase(object);
        }
    }
    if (!newName.empty()) {
        // The object joins the end of the new name's list, behind those already using it.
        m_by_name.try_emplace(newName).first->second.add(object);
    }
}

void Table::objects(lyr::Vector<lyr::db::Object*>& result) const
{
    result.reserve(result.size() + m_by_minor_id.size());
    for (const auto& entry : m_by_minor_id) {
        result.push_back(entry.second);
    }
}

lyr::Vector<lyr::db::Object*> Table::objectList() const
{
    lyr::Vector<lyr::db::Object*> result;
    // Goes through the virtual objects(), so an override decides what is listed;
    // objectListOfType() walks the index directly.
    objects(result);
    return result;
}

lyr::Vector<lyr::db::Object*> Table::objectListOfType(const lyr::String& typeName) const
{
    lyr::Vector<lyr::db::Object*> result;
    for (const auto& entry : m_by_minor_id) {
        if (entry.second->isInstanceOf(typeName)) {
            result.push_back(entry.second);
        }
    }
    return result;
}

void Table::clear()
{
    // Take the indexes first: releasing an object may run code that looks at this table.
    std::pmr::map<unsigned long long, lyr::db::Object*> objects(&m_pool);
    // Swapping maps requires equal allocators, which is why the local map is built on the same
    // pool.
    objects.swap(m_by_minor_id);
    m_by_major_id.clear();
    m_by_name.clear();
    if (!objects.empty()) {
        // One step covers the whole batch, taken before the first object is released.
        internal::bumpRemovalEpoch();
    }
    for (auto& entry : objects) {
        entry.second->setTable(nullptr);
        entry.second->delRef();
    }
}

bool Table::empty() const
{
    return m_by_major_id.empty() && m_by_minor_id.empty();
}

void Table::destroyUnowned(lyr::Vector<lyr::db::Object*>& objects)
{
    for (lyr::db::Object* object : objects) {
        // An object with no references goes from 0 to 1 and back to 0, which destroys it; one held
        // elsewhere returns to its earlier count.
        object->addRef();
        object->delRef();
    }
    objects.clear();
}

bool Table::createObjects(const picojson::value& entries, ObjectFactory* factory, lyr::Renderer* renderer,
                          const lyr::String& treeName, lyr::Vector<lyr::db::Object*>& created)
{
    if (!entries.is<picojson::array>() || !factory) {
        return false;
    }
    const picojson::array& list = entries.get<picojson::array>();
    lyr::Vector<lyr::db::Object*> made;
    // Room is made before any object exists, so recording one cannot fail on allocation and lose
    // it.
    made.reserve(list.size());
    try {
        for (const picojson::value& entry : list) {
            lyr::db::Object* object = factory->createFromEntry(entry);
            if (!object) {
                destroyUnowned(made);
                return false;
            }
            // Recorded before it is loaded, so that a failure in its own load destroys it too.
            made.push_back(object);
            object->setTreeName(renderer, treeName);
            // Ids of 2^63 and above are refused: id counters count on from the largest id, and one at the top of
            // the range would wrap them around to ids already in use.
            if (!object->load(entry) || object->majorId() >= MaxLoadedId || object->minorId() >= MaxLoadedId) {
                destroyUnowned(made);
                return false;
            }
        }
    } catch (const lyr::db::Error&) {
        // A class whose schema holds a type without a reader: the entry cannot be read.
        destroyUnowned(made);
        return false;
    } catch (...) {
        // Other exceptions, such as running out of memory, reach the caller after the same
        // cleanup.
        destroyUnowned(made);
        throw;
    }
    if (created.empty()) {
        created.swap(made);
    } else {
        created.insert(created.end(), made.begin(), made.end());
    }
    return true;
}

bool Table::load(const picojson::value& entries, ObjectFactory* factory, lyr::Renderer* renderer,
                 const lyr::String& treeName)
{
    if (!renderer) {
        renderer = defaultRenderer();
    }
    lyr::Vector<lyr::db::Object*> created;
    if (!createObjects(entries, factory, renderer, treeName, created)) {
        return false;
    }
    for (lyr::db::Object* object : created) {
        // Added in array order, so of two entries with the same major id the later one stays and
        // displaces the earlier.
        add(object);
    }
    return true;
}

void Table::save(picojson::value& entries)
{
    if (!entries.is<picojson::array>()) {
        entries = picojson::value(picojson::array());
    }
    picojson::array& out = entries.get<picojson::array>();
    for (const auto& entry : m_by_minor_id) {
        if (entry.second->active()) {
            // Starts as an empty JSON object, since a default picojson value is null.
            picojson::value json{picojson::object()};
            entry.second->save(json);
            out.push_back(std::move(json));
        }
    }
}

} // namespace lyr::db
