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

void ObjectFactory::initWithDefaultCallbacks()
{
    internal::addDefaultClasses(*this);
}

void ObjectFactory::add(const lyr::String& className, schema::Schema* schema, bool ownsSchema,
                        AbstractDelegate* creator)
{
    lyr::ScopedLock guard(&m_lock);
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
    lyr::ScopedLock guard(&m_lock);
    if (!entry.is<picojson::object>()) {
        return nullptr;
    }
    const picojson::object& members = entry.get<picojson::object>();
    auto type = members.find("type");
    if (type == members.end() || !type->second.is<std::string>()) {
        return nullptr;
    }
    return create(lyr::String(type->second.get<std::string>()));
}

bool ObjectFactory::contains(const lyr::String& className)
{
    lyr::ScopedLock guard(&m_lock);
    return m_entries.contains(className);
}

} // namespace lyr::db
