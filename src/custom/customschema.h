#pragma once

#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "db/json.h"
#include "db/schema.h"
#include "resource/resource.h"
#include "threads/mutex.h"

namespace lyr::db
{
class StoredPropertyFactory;
}

namespace lyr::db::custom
{

/// False for the names every custom object already has ("pos", "size", "angle", "rect"), which are
/// never custom fields; compared exactly.
bool is_not_inherited(const lyr::String& name);

/// True for the keys of a custom object's own saved form: "type", the database object's "majorid",
/// "minorid", "name" and "active", the scene node's "visible", "scene" and "layer", and the twenty keys of
/// the object's default schema. A field of such a name would be lost on every save, so none may be
/// defined; compared exactly.
bool is_object_key(const lyr::String& name);

/// A new stored property of the type holding value, optional with the default when one is given; the
/// caller owns it. Null when the factory has no such type or a value does not fit it.
lyr::db::Property* makeField(const lyr::db::StoredPropertyFactory& factory, const lyr::String& type,
                             const picojson::value& value, const picojson::value* defaultValue);

/// Fields defined by data, and the resource (sprite options or a font) that objects using them are
/// drawn with. It is a schema and a resource at once; folders hold it through its resource part,
/// whose reference count alone decides its life. The fields are the schema's own properties.
/// It always records the links that resolve to it, whatever its tree's setting: a reload hands them to
/// the schema that replaces it, refuses to drop it while one is recorded, and its destruction detaches
/// them, so no object is left pointing at a freed schema.
class Schema : public lyr::db::schema::Schema, public lyr::resource::Resource
{
public:
    /// Records links from the start.
    Schema();
    /// Copies are refused: std::logic_error("Not implemented!").
    Schema(const Schema& other);
    Schema& operator=(const Schema& other);
    ~Schema() override;

    LYR_CLASS_METADATA("lyr::db::custom::Schema", lyr::resource::Resource)

    // The property table is the schema part's.
    using lyr::db::schema::Schema::add;
    using lyr::db::schema::Schema::getProperty;
    using lyr::db::schema::Schema::remove;

    /// The class metadata answers for both parts.
    bool isInstanceOf(const lyr::String& className) override;
    const lyr::String& serializableName() const override;

    /// Stores a clone of the factory; the caller keeps it.
    void setFactory(lyr::db::StoredPropertyFactory* factory);
    lyr::db::StoredPropertyFactory* factory() const { return m_factory; }

    /// The sprite options or font objects with this schema are drawn with, as a path in the
    /// object's tree. Set before the schema is shared.
    void setTreeItemName(const lyr::String& name) { m_tree_item_name = name; }
    const lyr::String& treeItemName() const { return m_tree_item_name; }

    /// Defines fields from {"resource": name, "schema": {field: {"type", "value"[, "default"]}}}.
    /// All or nothing: on any problem false and the schema is unchanged. A field the schema has
    /// already is replaced; fields the document does not name stay.
    bool load(const picojson::value& document) override;
    /// Reads the file named by the resource file (a relative name is retried next to the executable)
    /// as one schema document; options are not read.
    bool load(lyr::resource::ResourceFile& file, lyr::Renderer* renderer, const picojson::value& options) override;
    /// Loads as every resource does, and keeps recording links whatever storeLinks says.
    bool tryLoad(lyr::resource::ResourceFile& file, lyr::Renderer* renderer, const picojson::value& options,
                 bool storeLinks) override;

    /// Puts a clone of every custom field (value and default kept) into out; an entry of the same
    /// name is deleted and replaced. The caller owns the clones.
    void getCustomProperties(lyr::Hash<lyr::String, lyr::db::Property*>& out);
    /// Appends the names of the custom fields to out.
    void getNamesOfCustomProperties(lyr::Vector<lyr::String>& out);

private:
    lyr::String m_tree_item_name;
    lyr::db::StoredPropertyFactory* m_factory = nullptr;
    lyr::Mutex m_properties_lock;
    lyr::Mutex m_factory_lock;
};

} // namespace lyr::db::custom

LYR_DB_TYPENAME("lyr::db::custom::Schema", true, lyr::db::custom::Schema);
