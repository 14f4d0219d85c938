/*
 * Holds the parts of Variant that do not depend on the held type. Copying, freeing, saving and
 * loading go through the function pointers that fill() stored for that type, so nothing here names
 * it. A null m_data marks an empty variant.
 */
#include "db/dbvariant.h"

namespace lyr::db
{

namespace
{
// Stands in for a missing name, so that the name pointers are never null and typeName() can
// dereference them on an empty variant.
const lyr::String& noName()
{
    static const lyr::String empty;
    return empty;
}
} // namespace

Variant::Variant() : m_base_name(&noName()), m_type_name(&noName()) {}

Variant::Variant(const char* text) : Variant()
{
    fill(lyr::String(text));
}

Variant::Variant(const Variant& other) : Variant()
{
    assign(other);
}

Variant& Variant::operator=(const Variant& other)
{
    // Without this test, self-assignment would free the value before copying it.
    if (this != &other) {
        release();
        assign(other);
    }
    return *this;
}

Variant::~Variant()
{
    release();
}

void Variant::assign(const Variant& other)
{
    // The copy comes first: if it throws, no field has changed yet. For a held pointer it
    // duplicates only the cell, so both variants point at the same object.
    m_data = other.m_data ? other.m_copy(other.m_data) : nullptr;
    m_pointer_stars = other.m_pointer_stars;
    m_base_name = other.m_base_name;
    m_is_object = other.m_is_object;
    m_type_name = other.m_type_name;
    m_copy = other.m_copy;
    m_delete = other.m_delete;
    m_save = other.m_save;
    m_load = other.m_load;
    m_to_object = other.m_to_object;
}

void Variant::release()
{
    if (m_data && m_delete) {
        m_delete(m_data);
    }
    // Resetting the fields makes a second release harmless, such as the destructor's after an
    // explicit one.
    clearFields();
}

void Variant::clearFields()
{
    m_data = nullptr;
    m_pointer_stars = 0;
    m_base_name = &noName();
    m_is_object = false;
    m_type_name = &noName();
    m_copy = nullptr;
    m_delete = nullptr;
    m_save = nullptr;
    m_load = nullptr;
    m_to_object = nullptr;
}

const lyr::String& Variant::castToLyrDbObjectAndGetSerializableName(void* p) const
{
    if (!p || !m_to_object) {
        return noName();
    }
    lyr::db::Object* object = m_to_object(p);
    return object ? object->serializableName() : noName();
}

lyr::db::Object* Variant::storedObject() const
{
    return m_data && m_to_object ? m_to_object(m_data) : nullptr;
}

picojson::value Variant::save() const
{
    if (!m_data || !m_save) {
        return picojson::value();
    }
    return m_save(m_data);
}

bool Variant::load(const picojson::value& value)
{
    if (!m_data || !m_load) {
        return false;
    }
    return m_load(m_data, value);
}

AbstractTypeConverter* Variant::converterTo(const lyr::String& target, ConversionTable* table) const
{
    return (table ? table : ConversionTable::ref())->converter(*m_type_name, target);
}

} // namespace lyr::db
