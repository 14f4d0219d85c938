#pragma once

#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/dbconversiontable.h"
#include "db/dbobject.h"
#include "db/dbproperty.h"
#include "db/dbtypename.h"
#include "db/dbvariant.h"
#include "db/json.h"
#include "threads/mutex.h"

#include <cstdint>
#include <initializer_list>

namespace lyr::db::schema
{

/// The properties of one class of database object: its own named properties plus the schemas of
/// its base classes as parents, which lookups, checks, loads and saves visit first.
/// add, addParent, getProperty, check, load and save hold the schema's re-entrant mutex; parents
/// are locked after their child. remove and getPropertyNames take no lock.
class Schema : public lyr::db::Object
{
public:
    /// An empty schema; a non-null parent is added with addParent.
    explicit Schema(Schema* parent = nullptr);
    ~Schema() override;

    /// Appends a parent (not owned).
    void addParent(Schema* parent);
    const lyr::Vector<Schema*>& parent() const { return m_parents; }
    const lyr::PtrHash<lyr::String, Property>& ownProperties() const { return m_own_properties; }

    /// Takes the property under name; false (the caller keeps it) when the name is already used
    /// anywhere in the chain.
    virtual bool add(const lyr::String& name, Property* property);
    /// Deletes the own property of that name; names known only to a parent stay.
    virtual void remove(const lyr::String& name);
    /// The property of that name, parents first; null when nobody has it.
    virtual Property* getProperty(const lyr::String& name) const;

    /// Appends the names not yet in names: own ones first, then each parent's.
    void getPropertyNames(lyr::Vector<lyr::String>& names) const;
    /// Whether every property of the chain finds a readable, non-null member in json. Defaults are
    /// not considered.
    bool check(const picojson::value& json) const;
    /// Loads the object from a JSON object, parents first; a missing member takes the property's
    /// default or fails the load. Nothing is undone on failure; readers' exceptions pass through.
    bool load(lyr::db::Object* object, const picojson::value& json) const;
    /// Writes "type" and every property of the chain into json; members already there are kept.
    void save(lyr::db::Object* object, picojson::value& json) const;

    using lyr::db::Object::load;
    using lyr::db::Object::save;

private:
    /// The positions of the own properties ordered by name, so that one walk over a JSON object's sorted
    /// members finds them all.
    struct LoadPlan
    {
        lyr::Vector<size_t> byName;
        uint64_t generation = 0;
        bool built = false;
    };
    const LoadPlan& loadPlan() const;

    lyr::Vector<Schema*> m_parents;
    lyr::PtrHash<lyr::String, Property> m_own_properties;
    // Visiting order of the own properties: the order they were added in, with each property beside
    // its name so that loads and saves need no lookup.
    lyr::Vector<lyr::Pair<lyr::String, Property*>> m_order;
    // Built on the first load and again after any schema of the process changed.
    mutable LoadPlan m_plan;
    mutable lyr::Mutex m_lock;
};

/// Builds a class schema: parent (may be null), then the properties in order, then hands it to the
/// class registry, which owns it. A class's basicSchema() keeps the result in a function-local
/// static, so it is published only once complete.
Schema* makeClassSchema(Schema* parent, std::initializer_list<lyr::Pair<const char*, Property*>> properties);

} // namespace lyr::db::schema

template <typename T>
bool lyr::db::Object::setProperty(const lyr::String& name, const T& value)
{
    Property* property = getObjectProperty(name);
    if (!property) {
        return false;
    }
    if (!can_be_casted_from_to(TypeName<T>::baseName(), false, 0, property->baseType(),
                               property->typeIsKindOfLyrObject(), property->pointerStarsCount())) {
        return false;
    }
    return property->set(this, Variant(value));
}

template <typename T>
lyr::Maybe<T> lyr::db::Object::getProperty(const lyr::String& name) const
{
    Property* property = getObjectProperty(name);
    return property ? propertyValueAs<T>(property, this) : lyr::Maybe<T>();
}
