/*
 * Reads a JSON array of schema definitions and turns each element into a Schema resource. Parsing
 * first produces plain entries and collects errors; Schema objects are created only when that list
 * is empty, so a bad file allocates none. A first load puts the new schemas into the given folder,
 * while a reload compares them with the file's earlier ones and adds, replaces or removes in the
 * tree's root. Both report problems through the returned list and change no folder when a check
 * has failed.
 */
#include "custom/schemafile.h"

#include "custom/customschema.h"
#include "db/jsonreaders.h"
#include "db/storedpropertyfactory.h"
#include "resource/paths.h"
#include "resource/resource.h"
#include "resource/tree.h"

#include <algorithm>
#include <memory>

namespace lyr::db::custom
{

using lyr::resource::ErrorList;
using lyr::resource::Folder;
using lyr::resource::ResourceList;

namespace
{

lyr::Maybe<lyr::String> stringMember(const picojson::value& value, const char* key)
{
    return picojson::to_type<lyr::String>(picojson::get_property(value, key));
}

} // namespace

SchemaFile::SchemaFile(const lyr::String& name)
    : lyr::resource::ResourceFile(name), m_factory(new lyr::db::StoredPropertyFactory())
{
}

SchemaFile::~SchemaFile()
{
    delete m_factory;
}

void SchemaFile::setFactory(lyr::db::StoredPropertyFactory* factory)
{
    // This clone serves the parsing and building done from now on; schemas built earlier hold
    // clones of their own and keep their field types.
    lyr::db::StoredPropertyFactory* copy = factory ? factory->clone() : new lyr::db::StoredPropertyFactory();
    delete m_factory;
    m_factory = copy;
}

Folder* SchemaFile::lookupFolder() const
{
    if (!m_tree)
        return nullptr;
    // A temporary root, when the tree has one, is searched instead of the real root, not in
    // addition to it.
    return m_tree->temporaryRoot() ? m_tree->temporaryRoot() : m_tree->root();
}

void SchemaFile::tryParsePartial(lyr::Vector<Entry>& entries, ErrorList& errors, Folder* folder) const
{
    const lyr::Maybe<lyr::String> text = tryReadToString(false);
    if (!text.exists())
    {
        errors.push_back(new lyr::resource::FileLoadError(m_name));
        return;
    }
    if (text.value().consistsOfWhitespaceCharacters())
    {
        errors.push_back(new lyr::resource::JSONParseError());
        return;
    }
    std::string parseError;
    const picojson::value document = picojson::parse_string(text.value(), &parseError);
    if (!parseError.empty())
    {
        errors.push_back(new lyr::resource::JSONParseError());
        return;
    }
    if (!document.is<picojson::array>())
    {
        errors.push_back(new lyr::resource::MalformedResourceEntry(document));
        return;
    }
    for (const picojson::value& element : document.get<picojson::array>())
    {
        Entry entry;
        // A malformed element is skipped and the loop goes on, so one pass reports the problems of
        // the whole array. An entry with a missing reference is still stored, but the error it
        // leaves makes load and reload stop before building anything.
        if (tryParseEntry(entry, errors, element))
        {
            validateTreeReferences(entry, errors, folder);
            entries.push_back(entry);
        }
    }
    if (!errors.empty())
        return;
    // Names are compared in their stored form, so two spellings that are stored alike count as
    // repeats. A name used three times gives two errors, one for each use after the first.
    lyr::Vector<lyr::String> seen;
    for (const Entry& entry : entries)
    {
        if (std::find(seen.begin(), seen.end(), entry.first) != seen.end())
            errors.push_back(new lyr::resource::ResourceAlreadyExists(entry.first));
        else
            seen.push_back(entry.first);
    }
}

bool SchemaFile::tryParseEntry(Entry& entry, ErrorList& errors, const picojson::value& value) const
{
    if (!value.is<picojson::object>())
    {
        errors.push_back(new lyr::resource::MalformedResourceEntry(value));
        return false;
    }
    const lyr::Maybe<lyr::String> name = stringMember(value, "name");
    const lyr::Maybe<lyr::String> resourceName = stringMember(value, "resource");
    const picojson::value* fields = picojson::get_property(value, "schema");
    // A name no folder can hold would leave the schema listed by the file but held by nobody.
    const lyr::Maybe<lyr::String> stored =
        name.exists() ? lyr::resource::paths::storedName(name.value()) : lyr::Maybe<lyr::String>();
    if (!stored.exists() || !resourceName.exists() || !fields || !fields->is<picojson::object>())
    {
        errors.push_back(new lyr::resource::MalformedResourceEntry(value));
        return false;
    }
    entry.first = stored.value();
    entry.second = resourceName.value();

    bool ok = true;
    lyr::Vector<FieldRecord> records;
    for (const auto& [fieldName, field] : fields->get<picojson::object>())
    {
        const picojson::value* type = picojson::get_property(field, "type");
        const picojson::value* fieldValue = picojson::get_property(field, "value");
        const picojson::value* defaultValue = picojson::get_property(field, "default");
        // The property is built only to prove that the type and values fit, and is freed at the
        // end of each pass. The record keeps the raw JSON instead, so entries can be copied freely
        // and fillOptionsList can build the real property later.
        std::unique_ptr<lyr::db::Property> trial;
        if (type && fieldValue && is_not_inherited(fieldName) && !is_object_key(fieldName) && type->is<std::string>() &&
            m_factory->canCreate(type->get<std::string>()))
            trial.reset(makeField(*m_factory, type->get<std::string>(), *fieldValue, defaultValue));
        if (!trial)
        {
            errors.push_back(new lyr::resource::MalformedResourceEntry(field));
            // The remaining fields are still checked: with two bad fields out of three, two errors
            // are added and the whole entry is dropped.
            ok = false;
            continue;
        }
        FieldRecord record;
        record.first = fieldName;
        record.second = type->get<std::string>();
        record.third = *fieldValue;
        if (defaultValue)
            record.fourth.setValue(*defaultValue);
        records.push_back(record);
    }
    if (!ok)
        return false;
    entry.third = records;
    return true;
}

bool SchemaFile::validateTreeReferences(const Entry& entry, ErrorList& errors, Folder*) const
{
    Folder* folder = lookupFolder();
    lyr::resource::Resource* found = folder ? folder->resource(entry.second) : nullptr;
    // Sprite options must be of exactly that class, whereas anything that casts to a font passes.
    // The resource has to be in the searched folder before this file is parsed. Without a tree
    // nothing is found, so each entry is reported as missing its resource.
    const bool drawable = found && (found->metaData()->name() == "lyr::Sprite2D::Options" ||
                                    found->metaData()->canBeCastedTo("lyr::Font"));
    if (!drawable)
        errors.push_back(new lyr::resource::MissingResource(entry.second));
    return true;
}

void SchemaFile::convertNonUniqueResourceNamesToErrors(const lyr::Vector<Entry>& entries, ErrorList& errors) const
{
    Folder* folder = lookupFolder();
    for (const Entry& entry : entries)
    {
        if (folder && folder->resource(entry.first))
            errors.push_back(new lyr::resource::ResourceAlreadyExists(entry.first));
    }
}

// Expects entries that parsed without errors. The new schemas belong to no folder yet, so the
// caller has to hand the list on or free it.
void SchemaFile::fillOptionsList(const lyr::Vector<Entry>& entries, ResourceList& list)
{
    for (const Entry& entry : entries)
    {
        Schema* schema = new Schema();
        schema->setFactory(m_factory);
        schema->setTreeItemName(entry.second);
        schema->setPhysicalFile(this);
        for (const FieldRecord& record : entry.third)
        {
            // tryParseEntry has already built this field from the same type and values, so the
            // result is not null as long as m_factory has not been replaced in between.
            lyr::db::Property* property = makeField(*m_factory, record.second, record.third,
                                                    record.fourth.exists() ? &record.fourth.value() : nullptr);
            schema->lyr::db::schema::Schema::add(record.first, property);
        }
        schema->setName(entry.first);
        schema->setFactoryName(Schema::globalMetaData()->name());
        list.push_back({entry.first, schema});
    }
}

ErrorList SchemaFile::load(Folder* folder)
{
    ErrorList errors;
    if (!folder)
    {
        errors.push_back(new lyr::resource::ResourceLoadError(m_name));
        return errors;
    }
    lyr::Vector<Entry> entries;
    tryParsePartial(entries, errors, folder);
    if (errors.empty())
        convertNonUniqueResourceNamesToErrors(entries, errors);
    if (!errors.empty())
        return errors;
    ResourceList list;
    fillOptionsList(entries, list);
    // The first call updates the file's own list, which a later reload compares against; the
    // second makes the schemas reachable through the folder.
    replaceResources(list);
    folder->addResources(list, true);
    return errors;
}

ErrorList SchemaFile::reload()
{
    ErrorList errors;
    if (!m_tree || !m_tree->root())
    {
        errors.push_back(new lyr::resource::ResourceLoadError(m_name));
        return errors;
    }
    lyr::Vector<Entry> entries;
    tryParsePartial(entries, errors, nullptr);
    if (!errors.empty())
        return errors;

    ResourceList fresh;
    fillOptionsList(entries, fresh);
    ResourceList old;
    // Taken before replaceResources(fresh) below, since the comparison needs the file's earlier
    // list.
    createOldResourceList(old);
    ResourceList toAdd;
    ResourceList toReplace;
    ResourceList toRemove;
    // With a and b loaded before and b and c in the file now, c is added, b replaced and a
    // removed. A renamed schema therefore counts as one removal and one addition.
    diffResourcesLists(old, fresh, toAdd, toReplace, toRemove);

    Folder* root = m_tree->root();
    // Only added names are checked against the root. The ones being replaced are there already
    // because of this file, and would be reported as duplicates of themselves.
    errors << lyr::resource::Tree::duplicatesToErrors(root->duplicatesBetween(toAdd));
    // A schema that objects still link to may not disappear, so its removal becomes an error. Both
    // checks run before the root is changed, which lets a refused reload leave the old schemas in
    // use.
    convertReferencedOptionsToBeRemovedToErrors(toRemove, errors);
    if (errors.empty())
    {
        root->addResources(toAdd, true);
        root->replaceResources(toReplace);
        root->removeResources(toRemove, true);
        replaceResources(fresh);
    }
    else
    {
        // No folder has taken the new schemas, so they are released here. The add and replace
        // lists point into the same set and must not be freed as well.
        lyr::resource::free(fresh);
    }
    return errors;
}

} // namespace lyr::db::custom
