/*
 * Keeps copies of a database's properties and tables as JSON and brings the database back to one
 * of them. A snapshot stores each table's objects under their major ids. Restoring first matches
 * the set of tables, then goes table by table: it removes objects the snapshot lacks, resets the
 * ones that stay, and loads or creates the recorded ones. A restore only reads the snapshot, so
 * the same one can be used again.
 */
#include "db/dbdatabase.h"

#include "db/dberrors.h"
#include "db/dbobjectfactory.h"

#include <unordered_set>

namespace lyr::db
{

namespace
{

// An object's load, with the readers' exceptions counted as a refusal.
bool loadEntry(lyr::db::Object* object, const picojson::value& entry)
{
    try {
        return object->load(entry);
    } catch (const lyr::db::Error&) {
        return false;
    }
}

} // namespace

void Database::saveSnapshot()
{
    Snapshot snapshot;
    snapshot.nextMajorId = m_next_major_id;
    saveProperties(snapshot.properties);
    for (const auto& [name, table] : m_tables) {
        lyr::Hash<unsigned long long, picojson::value> objects;
        for (lyr::db::Object* object : table->objectList()) {
            picojson::value entry{picojson::object()};
            // An object whose save throws a database error is left out; the rest of the table is
            // still recorded.
            try {
                object->save(entry);
            } catch (const lyr::db::Error&) {
                continue;
            }
            objects.insert(object->majorId(), std::move(entry));
        }
        snapshot.tables.push_back({name, std::move(objects)});
    }
    m_snapshots.push_back(std::move(snapshot));
}

bool Database::restoreSnapshot(unsigned long index)
{
    if (index >= m_snapshots.size()) {
        return false;
    }
    const Snapshot& snapshot = m_snapshots[index];

    lyr::Hash<lyr::String, lyr::db::Property*> properties;
    loadProperties(snapshot.properties, properties);
    setPropertiesFrom(properties);

    std::unordered_set<lyr::String> kept;
    for (const auto& state : snapshot.tables) {
        kept.insert(state.first);
    }
    for (const auto& entry : tableList()) {
        if (!kept.count(entry.first)) {
            removeTable(entry.first);
        }
    }
    for (const auto& state : snapshot.tables) {
        if (!table(state.first)) {
            Table* created = new Table();
            addTable(state.first, created);
        }
    }

    lyr::Renderer* target = renderer();
    for (const auto& [name, objects] : snapshot.tables) {
        Table* t = table(name);
        for (lyr::db::Object* object : t->objectList()) {
            if (!objects.contains(object->majorId())) {
                t->remove(object);
            }
        }
        // A pass of its own: the objects that stay are reset before the first is loaded, so no
        // load meets another one's old state in this table.
        for (const auto& entry : objects) {
            if (lyr::db::Object* object = t->queryByMajorId(entry.first)) {
                object->reset();
            }
        }
        for (const auto& [majorId, json] : objects) {
            if (lyr::db::Object* object = t->queryByMajorId(majorId)) {
                // An object that loads is kept in place, so pointers to it stay valid. One that
                // fails is removed and made anew from the same entry.
                if (loadEntry(object, json)) {
                    continue;
                }
                t->remove(object);
            }
            lyr::db::Object* created = m_factory ? m_factory->createFromEntry(json) : nullptr;
            if (!created) {
                continue;
            }
            created->setTreeName(target, m_default_tree_name);
            if (loadEntry(created, json)) {
                t->add(created);
            } else {
                // No table took this object, so one reference is taken and dropped to let the
                // counting dispose of it.
                created->addRef();
                created->delRef();
            }
        }
    }
    // Set last, to overwrite whatever the loop above did to the counter.
    m_next_major_id = snapshot.nextMajorId;
    return true;
}

} // namespace lyr::db
