/*
 * Gives each stored object its ids, name, active flag and table pointer, and passes saving,
 * loading and property lookup to whatever the virtual schema() returns. A derived class can
 * therefore redirect all three by overriding schema(); the base answers with basicSchema().
 * Renaming reaches outside the object: with a table set and a hook installed, the process-wide
 * hook runs before the name changes.
 */
#include "db/dbobject.h"

#include "db/classmetadata.h"
#include "db/dbproperty.h"
#include "db/schema.h"

#include <atomic>

namespace lyr::db
{

namespace internal
{
namespace
{
std::atomic<TableRenameHook> tableRenameHook{nullptr};
}

TableRenameHook setTableRenameHook(TableRenameHook hook)
{
    return tableRenameHook.exchange(hook, std::memory_order_acq_rel);
}
} // namespace internal

Object::Object() = default;

Object::~Object() = default;

void Object::save(picojson::value& value)
{
    if (schema::Schema* s = schema()) {
        s->save(this, value);
    }
}

bool Object::load(const picojson::value& value)
{
    schema::Schema* s = schema();
    return s ? s->load(this, value) : false;
}

void Object::reset() {}

Table* Object::table() const
{
    return m_table;
}

void Object::setTable(Table* table)
{
    m_table = table;
}

schema::Schema* Object::schema() const
{
    return basicSchema();
}

const lyr::String& Object::dbObjectClassName()
{
    static const lyr::String name("lyr::db::Object");
    return name;
}

const lyr::String& Object::serializableName() const
{
    return dbObjectClassName();
}

void Object::setTreeName(lyr::Renderer*, const lyr::String&) {}

bool Object::isInstanceOf(const lyr::String& className)
{
    // Only these two names match, so a class lying between them in a hierarchy is not recognised
    // unless an override adds it.
    return className == serializableName() || className == dbObjectClassName();
}

const lyr::String& Object::objectName() const
{
    return m_object_name;
}

void Object::setObjectName(const lyr::String& name)
{
    if (Table* owner = table()) {
        // The table moves the object in its name index before the name changes.
        if (internal::TableRenameHook hook = internal::tableRenameHook.load(std::memory_order_acquire)) {
            // m_object_name must still hold the old name here; assigning it first would hand the
            // hook the new name twice.
            hook(owner, this, m_object_name, name);
        }
    }
    m_object_name = name;
}

Property* Object::getObjectProperty(const lyr::String& name) const
{
    schema::Schema* s = schema();
    return s ? s->getProperty(name) : nullptr;
}

// "name" goes through the accessor pair, so a rename made through the schema also reaches the
// table hook. The other three write their members directly.
schema::Schema* Object::basicSchema()
{
    // Built once under the static's own guard; other threads wait and then see it complete.
    static schema::Schema* const basic = schema::makeClassSchema(
        nullptr, {
                     {"majorid", define_field(&Object::m_major_id)},
                     {"minorid", define_field(&Object::m_minor_id)},
                     {"name", new MethodPair<Object, lyr::String>(&Object::objectName, &Object::setObjectName)},
                     {"active", define_field(&Object::m_active)},
                 });
    return basic;
}

} // namespace lyr::db
