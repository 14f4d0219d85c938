/*
 * Turns JSON field descriptions into typed properties and keeps them in a schema that is also a
 * resource. A file is read as one JSON document, makeField builds a property from each
 * description, and the results enter the schema's table only once the whole document has passed.
 * The factory that knows the field types is a private clone, replaced under its own lock, while
 * loading and the two listing methods share the properties lock. Callers that ask for the fields
 * receive clones, so the originals stay with the schema.
 */
#include "custom/customschema.h"

#include "db/dbvariant.h"
#include "db/jsonreaders.h"
#include "db/storedpropertyfactory.h"
#include "io/files.h"
#include "resource/resourcefile.h"

#include <memory>
#include <stdexcept>

namespace lyr::db::custom
{

// "angle" is also refused by is_object_key, but "pos", "size" and "rect" are not in that list, so
// code that defines fields has to ask both functions.
bool is_not_inherited(const lyr::String& name)
{
    return name != "pos" && name != "size" && name != "angle" && name != "rect";
}

bool is_object_key(const lyr::String& name)
{
    static const char* const keys[] = {
        "type", "majorid", "minorid", "name", "active", "visible", "scene", "layer",
        // The custom object's default schema.
        "schema", "font", "fontsize", "options", "linespacing", "texturecoordinates", "angle", "area", "text",
        "color", "flipx", "flipy", "maximallinewidth", "overflowstrategy", "breaktext", "textellipsisposition",
        "maximallinescount", "overflowstrategyforlines", "textellipsispositionforlines", "hasformatting"};
    for (const char* key : keys)
    {
        if (name == key)
            return true;
    }
    return false;
}

lyr::db::Property* makeField(const lyr::db::StoredPropertyFactory& factory, const lyr::String& type,
                             const picojson::value& value, const picojson::value* defaultValue)
{
    std::unique_ptr<lyr::db::Property> property(factory.create(type));
    if (!property)
        return nullptr;
    // Reading the new property into the variant first gives it the property's own type, so that
    // load parses the JSON as that type and fails on a value that does not fit.
    lyr::db::Variant current;
    property->get(nullptr, current);
    if (!current.load(value) || !property->set(nullptr, current))
        return nullptr;
    if (defaultValue)
    {
        auto fallback = std::make_unique<lyr::db::Variant>();
        property->get(nullptr, *fallback);
        if (!fallback->load(*defaultValue) || !property->couldBeSetFrom(*fallback) ||
            !property->makeNonRequiredWithDefaultValue(fallback.get()))
            return nullptr;
        // The property has accepted the variant as its default and owns it from here, so it must
        // not be freed a second time. On a refusal above, both the variant and the property are
        // freed by the return.
        fallback.release();
    }
    return property.release();
}

Schema::Schema() : m_factory(new lyr::db::StoredPropertyFactory())
{
    enableStoringLinks();
}

// Delegating to the default constructor completes the object before the body throws, so the
// destructor still runs and frees the factory.
Schema::Schema(const Schema&) : Schema()
{
    throw std::logic_error("Not implemented!");
}

Schema& Schema::operator=(const Schema&)
{
    throw std::logic_error("Not implemented!");
}

Schema::~Schema()
{
    delete m_factory;
}

bool Schema::isInstanceOf(const lyr::String& className)
{
    return lyr::resource::Resource::isInstanceOf(className);
}

const lyr::String& Schema::serializableName() const
{
    return lyr::resource::Resource::serializableName();
}

void Schema::setFactory(lyr::db::StoredPropertyFactory* factory)
{
    lyr::ScopedLock lock(&m_factory_lock);
    // The clone is made before the old factory is deleted, so passing this schema's own factory()
    // works. Null installs a new default factory, which keeps m_factory non-null.
    lyr::db::StoredPropertyFactory* copy = factory ? factory->clone() : new lyr::db::StoredPropertyFactory();
    delete m_factory;
    m_factory = copy;
}

bool Schema::load(const picojson::value& document)
{
    lyr::ScopedLock lock(&m_properties_lock);
    if (!document.is<picojson::object>())
        return false;
    const lyr::Maybe<lyr::String> resourceName =
        picojson::to_type<lyr::String>(picojson::get_property(document, "resource"));
    const picojson::value* fields = picojson::get_property(document, "schema");
    if (!resourceName.exists() || !fields || !fields->is<picojson::object>())
        return false;

    bool ok = true;
    // Fields are gathered here first: if the third of three is bad, the first two have been built
    // but the schema's table has not been touched.
    lyr::PtrHash<lyr::String, lyr::db::Property> built;
    lyr::Vector<lyr::String> order;
    for (const auto& [name, description] : fields->get<picojson::object>())
    {
        const picojson::value* type = picojson::get_property(description, "type");
        const picojson::value* value = picojson::get_property(description, "value");
        if (!type || !value || !is_not_inherited(name) || is_object_key(name) || !type->is<std::string>())
        {
            ok = false;
            continue;
        }
        lyr::db::Property* property =
            makeField(*m_factory, type->get<std::string>(), *value, picojson::get_property(description, "default"));
        if (!property)
        {
            ok = false;
            continue;
        }
        built.insert(name, property);
        order.push_back(name);
    }
    if (!ok)
        return false;

    for (const lyr::String& name : order)
    {
        // The old field of that name goes first, then take moves the new one out of built so that
        // it has a single owner.
        remove(name);
        lyr::db::schema::Schema::add(name, built.take(name));
    }
    // Assigned last, so a rejected document leaves the previous resource path in place too.
    m_tree_item_name = resourceName.value();
    return true;
}

bool Schema::tryLoad(lyr::resource::ResourceFile& file, lyr::Renderer* renderer, const picojson::value& options,
                     bool)
{
    return lyr::resource::Resource::tryLoad(file, renderer, options, true);
}

bool Schema::load(lyr::resource::ResourceFile& file, lyr::Renderer* renderer, const picojson::value&)
{
    const lyr::Maybe<picojson::value> document = lyr::slurpJson(file.name(), renderer);
    return document.exists() && load(document.value());
}

void Schema::getCustomProperties(lyr::Hash<lyr::String, lyr::db::Property*>& out)
{
    lyr::ScopedLock lock(&m_properties_lock);
    for (const auto& [name, property] : ownProperties())
    {
        // The public add does not go through the name check in load, so an inherited name can be
        // in the table and is filtered out here.
        if (!is_not_inherited(name))
            continue;
        // The replaced clone would be unreachable: it goes.
        auto it = out.find(name);
        if (it != out.end())
            delete it->second;
        out.insert(name, property->clone());
    }
}

void Schema::getNamesOfCustomProperties(lyr::Vector<lyr::String>& out)
{
    lyr::ScopedLock lock(&m_properties_lock);
    for (const auto& [name, property] : ownProperties())
    {
        if (is_not_inherited(name))
            out.push_back(name);
    }
}

} // namespace lyr::db::custom
