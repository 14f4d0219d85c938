#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/refcountable.h"
#include "db/json.h"


namespace lyr
{
class Renderer;
}

namespace lyr::db
{

class Table;
class Property;
namespace schema
{
class Schema;
}

class Object;

namespace internal
{
/// Called before an object in a table is renamed, so that the table can move it in its name
/// index: (table, object, old name, new name).
using TableRenameHook = void (*)(Table*, Object*, const lyr::String&, const lyr::String&);
/// Installs the rename hook and returns the one it replaces; the table unit installs it before any object joins a
/// table.
TableRenameHook setTableRenameHook(TableRenameHook hook);
} // namespace internal

/// Base of every object that can be stored in a database table and saved to JSON. It carries the
/// identity every stored object has and hands everything about its properties to its schema.
/// Not synchronised: an object belongs to the thread that owns it.
class Object : public lyr::RefCountable
{
public:
    Object();
    ~Object() override;

    /// Writes the object's JSON through its schema; without a schema the value is left alone.
    virtual void save(picojson::value& value);
    /// Reads the object from JSON through its schema; false without a schema or when the schema
    /// rejects the value. Value readers' exceptions pass through.
    virtual bool load(const picojson::value& value);
    /// Does nothing here; scene classes override it.
    virtual void reset();
    virtual Table* table() const;
    virtual void setTable(Table* table);
    /// The class schema; here basicSchema().
    virtual schema::Schema* schema() const;
    /// "lyr::db::Object" here; classes with metadata answer with their class name.
    virtual const lyr::String& serializableName() const;
    /// Does nothing here; classes that hold resource links resolve them in that renderer's tree.
    virtual void setTreeName(lyr::Renderer* renderer, const lyr::String& treeName);
    /// True for "lyr::db::Object" and for the serializable name.
    virtual bool isInstanceOf(const lyr::String& className);

    unsigned long long majorId() const { return m_major_id; }
    void setMajorId(unsigned long long id) { m_major_id = id; }
    unsigned long long minorId() const { return m_minor_id; }
    void setMinorId(unsigned long long id) { m_minor_id = id; }
    bool active() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    const lyr::String& objectName() const;
    /// Tells the owning table first (so that its name index follows), then renames.
    void setObjectName(const lyr::String& name);

    /// The property of that name in the schema chain, or null. The object does not own it.
    Property* getObjectProperty(const lyr::String& name) const;

    /// Writes a property by name, converting the value when the property's type differs; false for
    /// a missing property, an incompatible type or a refused value.
    template <typename T>
    bool setProperty(const lyr::String& name, const T& value);

    /// Reads a property by name as a T; empty for a missing property, an incompatible type or a
    /// missing converter.
    template <typename T>
    lyr::Maybe<T> getProperty(const lyr::String& name) const;

    /// The schema of this class: "majorid", "minorid", "name" and "active", all required. It is the
    /// root parent of every class schema and is built once, on first use, from any thread.
    static schema::Schema* basicSchema();

    /// Name of the base class, "lyr::db::Object".
    static const lyr::String& dbObjectClassName();

protected:
    // Ids are "unsigned long long" in the schema and in the files.
    unsigned long long m_major_id = 0;
    unsigned long long m_minor_id = 0;
    bool m_active = true;
    Table* m_table = nullptr;
    lyr::String m_object_name;
};

} // namespace lyr::db

// setProperty and getProperty are defined in db/schema.h; these types are instantiated in the
// library, so callers that only include this header can use them.
#define LYR_DB_OBJECT_PROPERTY_EXTERN(...)                                                         \
    extern template bool lyr::db::Object::setProperty<__VA_ARGS__>(const lyr::String&,             \
                                                                   const __VA_ARGS__&);            \
    extern template lyr::Maybe<__VA_ARGS__> lyr::db::Object::getProperty<__VA_ARGS__>(            \
        const lyr::String&) const

LYR_DB_OBJECT_PROPERTY_EXTERN(lyr::Rect<lyr::Point2<double>>);
LYR_DB_OBJECT_PROPERTY_EXTERN(lyr::AColor);
LYR_DB_OBJECT_PROPERTY_EXTERN(lyr::String);
LYR_DB_OBJECT_PROPERTY_EXTERN(bool);
LYR_DB_OBJECT_PROPERTY_EXTERN(double);
LYR_DB_OBJECT_PROPERTY_EXTERN(unsigned int);
