#pragma once

#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/dbtypename.h"
#include "db/json.h"
#include "resource/errors.h"
#include "resource/folder.h"
#include "resource/resourcefile.h"

namespace lyr::db
{
class StoredPropertyFactory;
}

namespace lyr::db::custom
{

/// A resource file holding a JSON array of custom schemas:
/// [{"name": path, "resource": sprite options or font, "schema": {field: {"type", "value"[, "default"]}}}].
/// All or nothing: every problem of the file becomes an error and a file with any error adds no
/// schema. A reload swaps the schemas in the tree in one step, handing links of kept names over, and
/// is refused while a schema it would drop is still linked.
class SchemaFile : public lyr::resource::ResourceFile
{
public:
    /// Field name, type name, value, default.
    using FieldRecord = lyr::Quadruplet<lyr::String, lyr::String, picojson::value, lyr::Maybe<picojson::value>>;
    /// Entry name, resource name, fields.
    using Entry = lyr::Triplet<lyr::String, lyr::String, lyr::Vector<FieldRecord>>;

    explicit SchemaFile(const lyr::String& name = lyr::String());
    ~SchemaFile() override;

    /// Stores a clone of the factory; the caller keeps it.
    void setFactory(lyr::db::StoredPropertyFactory* factory);
    lyr::db::StoredPropertyFactory* factory() const { return m_factory; }

    lyr::resource::ErrorList load(lyr::resource::Folder* folder) override;
    lyr::resource::ErrorList reload() override;
    bool supportsLoadingFromTar7z() const override { return true; }

protected:
    /// Reads and checks every entry; names repeated inside the file are reported only when nothing
    /// else failed.
    void tryParsePartial(lyr::Vector<Entry>& entries, lyr::resource::ErrorList& errors,
                         lyr::resource::Folder* folder) const;
    bool tryParseEntry(Entry& entry, lyr::resource::ErrorList& errors, const picojson::value& value) const;
    /// A MissingResource unless the resource name is sprite options or a font in the tree; always true.
    bool validateTreeReferences(const Entry& entry, lyr::resource::ErrorList& errors,
                                lyr::resource::Folder* folder) const;
    /// A ResourceAlreadyExists for every entry whose name the tree already holds.
    void convertNonUniqueResourceNamesToErrors(const lyr::Vector<Entry>& entries,
                                               lyr::resource::ErrorList& errors) const;
    /// One new schema per entry.
    void fillOptionsList(const lyr::Vector<Entry>& entries, lyr::resource::ResourceList& list);

private:
    // The tree's temporary root while a list loads, otherwise its root; null without a tree.
    lyr::resource::Folder* lookupFolder() const;

    lyr::db::StoredPropertyFactory* m_factory = nullptr;
};

} // namespace lyr::db::custom

LYR_DB_TYPENAME("lyr::db::custom::SchemaFile", false, lyr::db::custom::SchemaFile);
