/*
 * Reads a database from JSON text or a file and writes it back. Loading works in two stages:
 * properties and table objects are first built apart from the database, and only when all of them
 * succeed are they exchanged for the current ones; otherwise they are destroyed again. Saving
 * collects properties and tables into one JSON tree, in the shape that load() expects, and hands
 * the finished text to a file replacement. File loading tries the path as given, then with forward
 * slashes, then below the executable's folder.
 */
#include "db/dbdatabase.h"

#include "db/dberrors.h"
#include "db/dbobjectfactory.h"
#include "db/enginehooks.h"
#include "db/jsonlayout.h"
#include "db/jsonreaders.h"
#include "db/storedpropertyfactory.h"
#include "os/replacefile.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>

namespace lyr::db
{

namespace
{

// A leading slash or a drive prefix counts, so "/a/b" and "C:/a" are absolute and "a/b" is not.
// The cast matters because isalpha is undefined for negative char values.
bool isAbsolute(const std::string& path)
{
    return (!path.empty() && path[0] == '/') ||
           (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':');
}

bool readWholeFile(const std::string& path, std::string& text)
{
    // Only a regular file: a device or a FIFO in a database's place would never end.
    std::error_code error;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    // An empty file sets the fail bit on content, not on the input stream, so it counts as read
    // and gives empty text. On any failure text keeps its old value.
    if (in.bad()) {
        return false;
    }
    text = content.str();
    return true;
}

} // namespace

bool Database::load(const lyr::String& text)
{
    if (text.consistsOfWhitespaceCharacters()) {
        return false;
    }
    std::string error;
    picojson::value root = picojson::parse_string(text, &error);
    if (!error.empty() || !root.is<picojson::object>()) {
        return false;
    }
    const picojson::object& members = root.get<picojson::object>();
    auto properties = members.find("properties");
    auto tables = members.find("tables");
    // Both members must be present and be objects, even if empty: {"properties": {}, "tables": {}}
    // is accepted and leaves the database without tables. Other members are ignored.
    if (properties == members.end() || tables == members.end() || !properties->second.is<picojson::object>() ||
        !tables->second.is<picojson::object>()) {
        return false;
    }
    if (!loadPropertiesAndTables(properties->second.get<picojson::object>(), tables->second.get<picojson::object>())) {
        return false;
    }
    // Reached only after a complete load, so a refused text takes no snapshot.
    saveSnapshot();
    return true;
}

// Goes through all entries even after a failure and returns false if any failed. The properties
// that did load stay in result either way, and the caller has to delete them when it gives up.
bool Database::loadProperties(const picojson::object& properties, lyr::Hash<lyr::String, lyr::db::Property*>& result)
{
    bool ok = true;
    for (const auto& [name, entry] : properties) {
        const picojson::value* type = picojson::get_property(entry, lyr::String("type"));
        const picojson::value* value = picojson::get_property(entry, lyr::String("value"));
        if (!type || !value || !type->is<std::string>() || !m_stored_property_factory) {
            ok = false;
            continue;
        }
        lyr::db::Property* property = m_stored_property_factory->create(lyr::String(type->get<std::string>()));
        if (!property) {
            ok = false;
            continue;
        }
        bool loaded = false;
        try {
            lyr::db::Variant variant;
            // The property's current value goes into the variant first, so that load() has a value
            // of the property's own type to read the JSON into.
            property->get(nullptr, variant);
            loaded = variant.load(*value) && property->set(nullptr, variant);
        } catch (const lyr::db::Error&) {
            // A type with no reader: the value cannot come from a file.
            loaded = false;
        }
        if (!loaded) {
            delete property;
            ok = false;
            continue;
        }
        // Replacing an entry deletes the property it held, so result keeps one property per name.
        auto previous = result.find(lyr::String(name));
        if (previous != result.end()) {
            delete previous->second;
            previous->second = property;
        } else {
            result.insert(lyr::String(name), property);
        }
    }
    return ok;
}

bool Database::loadPropertiesAndTables(const picojson::object& properties, const picojson::object& tables)
{
    lyr::Hash<lyr::String, lyr::db::Property*> loadedProperties;
    bool ok = loadProperties(properties, loadedProperties);

    // Every object of the file is made and loaded before anything of the database changes, so
    // that a failed load leaves the database, and the objects a successful one would displace,
    // exactly as they were.
    lyr::Renderer* target = renderer();
    lyr::Vector<lyr::Pair<lyr::String, lyr::Vector<lyr::db::Object*>>> staged;
    staged.reserve(tables.size());
    // After a failed property no table objects are made at all, since the load is refused anyway.
    if (ok) {
        for (const auto& [name, entries] : tables) {
            lyr::Vector<lyr::db::Object*> created;
            if (!Table::createObjects(entries, m_factory, target, m_default_tree_name, created)) {
                ok = false;
                break;
            }
            staged.push_back({lyr::String(name), std::move(created)});
        }
    }

    // Nothing of the database has been touched up to here, so undoing the load means destroying
    // only what was staged.
    if (!ok) {
        for (auto& table : staged) {
            Table::destroyUnowned(table.second);
        }
        for (auto& entry : loadedProperties) {
            delete entry.second;
        }
        return false;
    }

    // The room covers old and new ids together, because the outgoing ones are erased only further
    // down: with 10 ids held and staged tables of 3 and 2 objects it is 15.
    size_t total = 0;
    for (const auto& table : staged) {
        total += table.second.size();
    }
    m_major_ids.reserve(m_major_ids.size() + total);
    lyr::Vector<lyr::Pair<lyr::String, Table*>> fresh;
    fresh.reserve(staged.size());
    for (auto& [name, objects] : staged) {
        Table* table = new Table();
        table->addRef();
        table->setDatabase(this);
        table->reserve(objects.size());
        for (lyr::db::Object* object : objects) {
            table->add(object);
        }
        fresh.push_back({name, table});
    }

    // The registry keeps only the ids of the objects read.
    std::unordered_set<Table*> outgoing;
    for (const auto& entry : m_tables) {
        outgoing.insert(entry.second);
    }
    // Ids are dropped by the table they point to rather than all at once, so those of a table
    // outside m_tables, such as a fresh one, stay. erase() returns the next entry, which keeps the
    // loop valid.
    for (auto entry = m_major_ids.begin(); entry != m_major_ids.end();) {
        if (outgoing.count(entry->second)) {
            entry = m_major_ids.erase(entry);
        } else {
            ++entry;
        }
    }
    setPropertiesFrom(loadedProperties);

    // The swap empties m_tables before any old table is released. A table that someone else still
    // references outlives delRef(), so its database pointer is cleared first.
    lyr::Hash<lyr::String, Table*> previous;
    std::swap(previous, m_tables);
    for (auto& entry : previous) {
        entry.second->setDatabase(nullptr);
        entry.second->delRef();
    }
    // The pointers in previous may be dangling by now; only whether there were any is read.
    if (!previous.empty()) {
        internal::bumpRemovalEpoch();
    }
    for (auto& entry : fresh) {
        // The reference taken above becomes the database's.
        m_tables.insert(entry.first, entry.second);
    }
    return true;
}

bool Database::loadFromFile(const lyr::String& path, lyr::Renderer* renderer)
{
    std::string text;
    // The first file that can be read decides: if its content is refused, the later places are not
    // tried.
    if (readWholeFile(path, text)) {
        return load(lyr::String(text));
    }
    if (path.empty() || isAbsolute(path)) {
        return false;
    }
    std::string relative = path;
    for (char& c : relative) {
        if (c == '\\') {
            c = '/';
        }
    }
    // The path "data\a.json" is tried here as "data/a.json", and below, with "/opt/app" as the
    // executable's folder, as "/opt/app/data/a.json".
    if (relative != path && readWholeFile(relative, text)) {
        return load(lyr::String(text));
    }
    lyr::Renderer* source = renderer ? renderer : this->renderer();
    std::string folder = executableFolder(source);
    // Without this check an empty folder would be passed to back(), which needs at least one
    // character.
    if (folder.empty()) {
        return false;
    }
    if (folder.back() != '/') {
        folder += '/';
    }
    if (!readWholeFile(folder + relative, text)) {
        return false;
    }
    return load(lyr::String(text));
}

bool Database::tryLoadFrom(const lyr::String& path)
{
    return loadFromFile(path, defaultRenderer());
}

void Database::saveProperties(picojson::object& properties) const
{
    for (const auto& [name, property] : m_properties) {
        // Names already in the object given by the caller are kept and not overwritten.
        if (properties.count(name)) {
            continue;
        }
        lyr::db::Variant value;
        property->get(nullptr, value);
        picojson::value json;
        try {
            json = value.save();
        } catch (const lyr::db::Error&) {
            // A type without a writer is left out rather than written as something unreadable.
            continue;
        }
        picojson::object entry;
        // The type name is what loadProperties hands to the property factory, so it has to be
        // stored beside the value.
        entry["type"] = picojson::value(static_cast<const std::string&>(property->serializableType()));
        entry["value"] = json;
        properties[name] = picojson::value(entry);
    }
}

void Database::save(lyr::String& text)
{
    picojson::object properties;
    saveProperties(properties);
    picojson::object tables;
    for (const auto& [name, table] : m_tables) {
        // Starting from an array gives a table without objects a valid entry too.
        picojson::value entries{picojson::array()};
        table->save(entries);
        tables[name] = std::move(entries);
    }
    picojson::object root;
    root["properties"] = picojson::value(std::move(properties));
    root["tables"] = picojson::value(std::move(tables));
    std::string written;
    writeIndentedJson(picojson::value(std::move(root)), written);
    text = lyr::String(std::move(written));
}

lyr::String Database::save()
{
    lyr::String text;
    save(text);
    return text;
}

// The path is used exactly as given, without the fallbacks of loadFromFile, so a file found below
// the executable's folder is not necessarily the one written under the same relative path.
bool Database::saveToFile(const lyr::String& path)
{
    // The saves' own rule: a temporary file of a name no other file has, made exclusively, renamed over the file,
    // so a file or a link of any other name beside it is never touched.
    return lyr::os::replace_file(path, save());
}

} // namespace lyr::db
