#include "db/schema.h"

#include "db/classmetadata.h"
#include "db/jsonreaders.h"

#include <algorithm>

namespace lyr::db::schema
{

Schema::Schema(Schema* parent)
{
    if (parent) {
        addParent(parent);
    }
}

Schema::~Schema() = default;

void Schema::addParent(Schema* parent)
{
    lyr::ScopedLock guard(&m_lock);
    m_parents.push_back(parent);
}

bool Schema::add(const lyr::String& name, Property* property)
{
    // The mutex is re-entrant, so the lookup below takes it again without a special case.
    lyr::ScopedLock guard(&m_lock);
    if (!property || getProperty(name)) {
        return false;
    }
    m_own_properties.insert(name, property);
    m_order.push_back({name, property});
    return true;
}

void Schema::remove(const lyr::String& name)
{
    auto entry = std::find_if(m_order.begin(), m_order.end(), [&](const auto& e) { return e.first == name; });
    if (entry != m_order.end()) {
        m_order.erase(entry);
    }
    m_own_properties.erase(name);
}

Property* Schema::getProperty(const lyr::String& name) const
{
    lyr::ScopedLock guard(&m_lock);
    for (Schema* parent : m_parents) {
        if (Property* found = parent->getProperty(name)) {
            return found;
        }
    }
    return m_own_properties[name];
}

void Schema::getPropertyNames(lyr::Vector<lyr::String>& names) const
{
    for (const auto& [name, property] : m_order) {
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    for (Schema* parent : m_parents) {
        parent->getPropertyNames(names);
    }
}

bool Schema::check(const picojson::value& json) const
{
    lyr::ScopedLock guard(&m_lock);
    for (Schema* parent : m_parents) {
        if (!parent->check(json)) {
            return false;
        }
    }
    for (const auto& [name, property] : m_order) {
        if (!property->check(name, json)) {
            return false;
        }
    }
    return true;
}

bool Schema::load(lyr::db::Object* object, const picojson::value& json) const
{
    lyr::ScopedLock guard(&m_lock);
    if (!object || !json.is<picojson::object>()) {
        return false;
    }
    for (Schema* parent : m_parents) {
        if (!parent->load(object, json)) {
            return false;
        }
    }
    for (const auto& [name, property] : m_order) {
        if (const picojson::value* member = picojson::get_property(json, name)) {
            if (!property->loadMember(object, *member)) {
                return false;
            }
        } else if (Variant* fallback = property->defaultValue()) {
            property->set(object, *fallback);
        } else {
            return false;
        }
    }
    return true;
}

void Schema::save(lyr::db::Object* object, picojson::value& json) const
{
    lyr::ScopedLock guard(&m_lock);
    if (!object) {
        return;
    }
    if (json.is<picojson::object>()) {
        picojson::insert(json, "type", picojson::value(static_cast<const std::string&>(object->serializableName())));
    } else {
        json = picojson::value(picojson::object());
    }
    for (Schema* parent : m_parents) {
        parent->save(object, json);
    }
    picojson::object& members = json.get<picojson::object>();
    for (const auto& [name, property] : m_order) {
        if (members.count(name)) {
            continue;
        }
        Variant value;
        property->get(object, value);
        members.emplace(name, value.save());
    }
}

Schema* makeClassSchema(Schema* parent, std::initializer_list<lyr::Pair<const char*, Property*>> properties)
{
    Schema* schema = new Schema(nullptr);
    if (parent) {
        schema->addParent(parent);
    }
    for (const lyr::Pair<const char*, Property*>& entry : properties) {
        if (!schema->add(lyr::String(entry.first), entry.second)) {
            // A name the chain already uses: the class cannot have it.
            delete entry.second;
        }
    }
    lyr::ClassMetaDataContainer::ref()->pushGlobalSchema(schema);
    return schema;
}

} // namespace lyr::db::schema

namespace lyr::db
{

#define LYR_DB_OBJECT_PROPERTY_INSTANTIATE(...)                                                    \
    template bool Object::setProperty<__VA_ARGS__>(const lyr::String&, const __VA_ARGS__&);        \
    template lyr::Maybe<__VA_ARGS__> Object::getProperty<__VA_ARGS__>(const lyr::String&) const

LYR_DB_OBJECT_PROPERTY_INSTANTIATE(lyr::Rect<lyr::Point2<double>>);
LYR_DB_OBJECT_PROPERTY_INSTANTIATE(lyr::AColor);
LYR_DB_OBJECT_PROPERTY_INSTANTIATE(lyr::String);
LYR_DB_OBJECT_PROPERTY_INSTANTIATE(bool);
LYR_DB_OBJECT_PROPERTY_INSTANTIATE(double);
LYR_DB_OBJECT_PROPERTY_INSTANTIATE(unsigned int);

} // namespace lyr::db
