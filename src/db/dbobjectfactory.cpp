/*
 * Maps class names to a schema and a creator, and makes objects either by name or from the "type"
 * member of a JSON entry. Registration, lookup and creation take the same mutex, which also covers
 * the last hit remembered by createFromEntry. A registered entry is never replaced, so that
 * remembered pointer stays valid.
 */
#include "db/dbobjectfactory.h"

#include "db/defaultclasses.h"
#include "db/schema.h"

namespace lyr::db
{

ObjectFactory::Entry::Entry(bool ownsSchema, schema::Schema* schema, AbstractDelegate* creator)
    : m_owns_schema(ownsSchema), m_schema(schema), m_creator(creator)
{
}

ObjectFactory::Entry::~Entry()
{
    if (m_owns_schema) {
        delete m_schema;
    }
    delete m_creator;
}

ObjectFactory::ObjectFactory()
{
    initWithDefaultCallbacks();
}

ObjectFactory::ObjectFactory(bool empty)
{
    if (!empty) {
        initWithDefaultCallbacks();
    }
}

ObjectFactory::~ObjectFactory() = default;

// When reached from a constructor, virtual calls on this object resolve to this class's versions,
// not to a derived override.
void ObjectFactory::initWithDefaultCallbacks()
{
    internal::addDefaultClasses(*this);
}

void ObjectFactory::add(const lyr::String& className, schema::Schema* schema, bool ownsSchema,
                        AbstractDelegate* creator)
{
    lyr::ScopedLock guard(&m_lock);
    // Checked before an Entry exists, because its destructor would delete pointers that a refused
    // caller still owns.
    if (!creator || m_entries.contains(className)) {
        return;
    }
    m_entries.insert(className, new Entry(ownsSchema, schema, creator));
}

schema::Schema* ObjectFactory::schema(const lyr::String& className)
{
    lyr::ScopedLock guard(&m_lock);
    Entry* entry = m_entries[className];
    return entry ? entry->schema() : nullptr;
}

lyr::db::Object* ObjectFactory::create(const lyr::String& className)
{
    lyr::ScopedLock guard(&m_lock);
    Entry* entry = m_entries[className];
    return entry ? entry->creator()->create() : nullptr;
}

lyr::db::Object* ObjectFactory::createFromEntry(const picojson::value& entry)
{
    if (!entry.is<picojson::object>()) {
        return nullptr;
    }
    // Members are sorted by name and "type" sorts after most: looked for from the end.
    const picojson::object& members = entry.get<picojson::object>();
    const picojson::value* type = nullptr;
    for (auto member = members.rbegin(); member != members.rend(); ++member) {
        const std::string& name = member->first;
        // With keys "id", "name" and "visible", the walk passes "visible" and stops at "name": 'n'
        // is below 't', so no earlier key can be "type". The unsigned casts match the byte order
        // in which std::string compares keys.
        if (!name.empty() && static_cast<unsigned char>(name[0]) < static_cast<unsigned char>('t')) {
            break;
        }
        if (name == "type") {
            type = &member->second;
            break;
        }
    }
    if (!type || !type->is<std::string>()) {
        return nullptr;
    }
    const std::string& className = type->get<std::string>();
    lyr::ScopedLock guard(&m_lock);
    // A table's entries are mostly of one class: the last one found is tried first.
    if (!m_last_entry || m_last_class_name != className) {
        Entry* found = m_entries[lyr::String(className)];
        if (!found) {
            // A failed lookup returns before the remembered name and entry change, so the two keep
            // matching.
            return nullptr;
        }
        m_last_class_name = className;
        m_last_entry = found;
    }
    return m_last_entry->creator()->create();
}

bool ObjectFactory::contains(const lyr::String& className)
{
    lyr::ScopedLock guard(&m_lock);
    return m_entries.contains(className);
}

} // namespace lyr::db
