/*
 * Fills schemas from JSON literals and checks what they then hold: which documents and field names
 * are accepted, how a later document merges into an earlier one, and how custom properties are
 * listed and cloned. The usual path is json() to parse a literal, Schema::load to apply it, then
 * names() and valueOf() to read the result back. The remaining tests treat the schema as an
 * object: copying it, handing it to a folder and loading it from disk. Schemas are created inside
 * the test that uses them, so the tests can run in any order.
 */
#include "custom/customschema.h"

#include "core/refcountable.h"
#include "db/dbvariant.h"
#include "db/storedpropertyfactory.h"
#include "resource/folder.h"
#include "resource/resourcefile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using lyr::db::custom::Schema;
using lyr::db::custom::is_not_inherited;
using lyr::db::custom::is_object_key;

namespace
{

// A literal that does not parse is reported together with its text, but the value is still
// returned, because a fatal gtest assertion can't be used in a function with a return value.
// Broken JSON is therefore tested through files instead.
picojson::value json(const std::string& text)
{
    std::string error;
    picojson::value value = picojson::parse_string(text, &error);
    EXPECT_TRUE(error.empty()) << text;
    return value;
}

// Sorting makes the result independent of the order in which the schema hands out its fields, so
// expected lists are written alphabetically.
std::vector<std::string> names(Schema& schema)
{
    lyr::Vector<lyr::String> out;
    schema.getNamesOfCustomProperties(out);
    std::vector<std::string> sorted(out.begin(), out.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// An unknown name gives an empty Maybe. The property is read with a null object, since a schema's
// field carries its own value. T has to be the type the field was declared with, as the callers
// take value() without asking first.
template <typename T>
lyr::Maybe<T> valueOf(Schema& schema, const std::string& name)
{
    lyr::db::Property* property = schema.getProperty(name);
    if (!property)
        return lyr::Maybe<T>();
    lyr::db::Variant v;
    property->get(nullptr, v);
    return v.get<T>();
}

TEST(CustomSchema, InheritedNamesAreExactWholeNames)
{
    struct Row
    {
        const char* name;
        bool custom;
    };
    // The comparison is case-sensitive and covers the whole string: "Pos" differs in case,
    // "position" merely starts with an inherited name and "angle " has a trailing space, so all
    // three count as custom. The empty name does too.
    const Row rows[] = {{"pos", false}, {"size", false}, {"angle", false}, {"rect", false},
                        {"Pos", true},  {"position", true}, {"", true},    {"angle ", true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(is_not_inherited(row.name), row.custom);
    }
}

// A field named like a key of the object's own saved form would be lost on every save.
TEST(CustomSchema, KeysOfTheObjectsSavedFormAreNoFieldNames)
{
    struct Row
    {
        const char* name;
        bool key;
    };
    // "pos" is no key here although it is reserved as an inherited name; the two checks are
    // separate lists.
    const Row rows[] = {{"type", true},        {"majorid", true},     {"minorid", true}, {"name", true},
                        {"active", true},      {"visible", true},     {"scene", true},   {"layer", true},
                        {"schema", true},      {"text", true},        {"hasformatting", true},
                        {"Type", false},       {"types", false},      {"", false},       {"pos", false},
                        {"life", false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(is_object_key(row.name), row.key);
        Schema schema;
        // A field loads when it passes both checks. "type" fails as a key, "pos" is no key but
        // fails as inherited, while "life" and even the empty name pass both and load.
        EXPECT_EQ(schema.load(json(std::string(R"({"resource":"r","schema":{")") + row.name +
                                   R"(":{"type":"int","value":1}}})")),
                  !row.key && is_not_inherited(row.name));
    }
}

TEST(CustomSchema, RefusedDocumentsLeaveTheSchemaUnchanged)
{
    struct Row
    {
        const char* why;
        const char* document;
    };
    // Each document breaks one rule. The two rows with a "good" field show that a valid neighbour
    // is not kept when another field is refused, so load has to check the whole document before it
    // changes anything.
    const Row rows[] = {
        {"not an object", R"([1])"},
        {"no resource", R"({"schema":{}})"},
        {"number resource", R"({"resource":5,"schema":{}})"},
        {"no schema", R"({"resource":"r"})"},
        {"schema not an object", R"({"resource":"r","schema":[]})"},
        {"field not an object", R"({"resource":"r","schema":{"a":3}})"},
        {"field without value", R"({"resource":"r","schema":{"a":{"type":"double"}}})"},
        {"field without type", R"({"resource":"r","schema":{"a":{"value":1}}})"},
        {"inherited name beside a good field",
         R"({"resource":"r","schema":{"angle":{"type":"double","value":1},"good":{"type":"double","value":1}}})"},
        {"a key of the object beside a good field",
         R"({"resource":"r","schema":{"type":{"type":"lyr::String","value":"t"},"good":{"type":"double","value":1}}})"},
        {"type not a string", R"({"resource":"r","schema":{"a":{"type":1,"value":1}}})"},
        {"unknown type", R"({"resource":"r","schema":{"a":{"type":"no::Such","value":1}}})"},
        {"value of the wrong kind", R"({"resource":"r","schema":{"a":{"type":"double","value":"x"}}})"},
        {"default of the wrong kind",
         R"({"resource":"r","schema":{"a":{"type":"double","value":1,"default":"x"}}})"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.why);
        Schema schema;
        // Gives the schema a known state first, so that a refused document which got partly
        // applied would show up in the resource, the field list or the value 7.
        ASSERT_TRUE(schema.load(json(R"({"resource":"before","schema":{"kept":{"type":"int","value":7}}})")));
        EXPECT_FALSE(schema.load(json(row.document)));
        EXPECT_EQ(schema.treeItemName(), "before");
        EXPECT_EQ(names(schema), std::vector<std::string>{"kept"});
        EXPECT_EQ(valueOf<int>(schema, "kept").value(), 7);
    }
}

TEST(CustomSchema, FieldsTakeValueAndOptionalDefault)
{
    Schema schema;
    // The unknown top-level key "extra" is ignored and does not cause a refusal. Value and default
    // differ, 3 and 9, so that mixing them up can't go unnoticed.
    ASSERT_TRUE(schema.load(json(R"({"resource":"cards/a","extra":1,"schema":{
        "life":{"type":"unsigned int","value":3,"default":9},
        "title":{"type":"lyr::String","value":"x"}}})")));
    EXPECT_EQ(schema.treeItemName(), "cards/a");
    EXPECT_EQ(valueOf<unsigned int>(schema, "life").value(), 3u);
    // Fatal on purpose: the next check dereferences defaultValue().
    ASSERT_TRUE(schema.getProperty("life")->hasDefaultValue());
    EXPECT_EQ(schema.getProperty("life")->defaultValue()->get<unsigned int>().value(), 9u);
    EXPECT_FALSE(schema.getProperty("title")->hasDefaultValue());

    // An empty field list still sets the resource.
    ASSERT_TRUE(schema.load(json(R"({"resource":"font","schema":{}})")));
    EXPECT_EQ(schema.treeItemName(), "font");
    // Both fields come from the first document. Loading adds or replaces fields and does not clear
    // those the new document leaves out.
    EXPECT_EQ(names(schema), (std::vector<std::string>{"life", "title"}));
}

TEST(CustomSchema, ASecondDocumentReplacesNamedFieldsAndKeepsTheOthers)
{
    Schema schema;
    ASSERT_TRUE(schema.load(json(R"({"resource":"r","schema":{
        "a":{"type":"int","value":1},"b":{"type":"double","value":2}}})")));
    ASSERT_TRUE(schema.load(json(R"({"resource":"r2","schema":{"a":{"type":"lyr::String","value":"s","default":"d"}}})")));
    // The whole property is replaced, not just its value: "a" turns from int into lyr::String and
    // gains a default, while "b", which the second document does not name, keeps 2.0.
    EXPECT_EQ(schema.getProperty("a")->baseType(), "lyr::String");
    EXPECT_EQ(valueOf<lyr::String>(schema, "a").value(), "s");
    EXPECT_TRUE(schema.getProperty("a")->hasDefaultValue());
    EXPECT_DOUBLE_EQ(valueOf<double>(schema, "b").value(), 2.0);
}

TEST(CustomSchema, CustomPropertiesSkipInheritedNamesAndAppend)
{
    Schema schema;
    ASSERT_TRUE(schema.load(json(R"({"resource":"r","schema":{"life":{"type":"int","value":4}}})")));
    lyr::db::StoredPropertyFactory factory;
    // Calls add of the base class directly to get an inherited name into the schema, which load
    // would refuse. Without it there would be nothing for the two listing methods to skip.
    ASSERT_TRUE(schema.lyr::db::schema::Schema::add("rect", factory.create("lyr::Rect2D")));

    lyr::Hash<lyr::String, lyr::db::Property*> clones;
    clones.insert("life", factory.create("int")); // replaced (and deleted)
    clones.insert("other", factory.create("int"));
    schema.getCustomProperties(clones);
    // The two are "life", now a clone from the schema, and "other", which has no counterpart there
    // and stays as it was. "rect" is left out.
    ASSERT_EQ(clones.size(), 2u);
    ASSERT_NE(clones["life"], schema.getProperty("life"));
    lyr::db::Variant v;
    clones["life"]->get(nullptr, v);
    EXPECT_EQ(v.get<int>().value(), 4);
    EXPECT_FALSE(clones.contains("rect"));
    // The clones belong to the caller, as does "other", so they are deleted here; the schema keeps
    // its own property for "life".
    for (auto& [name, property] : clones)
        delete property;

    lyr::Vector<lyr::String> list;
    list.push_back("first");
    schema.getNamesOfCustomProperties(list);
    // Compared without sorting, because the point is that the existing element stays in front.
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), (std::vector<std::string>{"first", "life"}));
}

TEST(CustomSchema, CopiesAreRefused)
{
    Schema schema;
    // A try block is used instead of EXPECT_THROW so that the message can be compared as well.
    try
    {
        Schema copy(schema);
        FAIL() << "copied";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "Not implemented!");
    }
    Schema other;
    EXPECT_THROW(other = schema, std::logic_error);
}

TEST(CustomSchema, IsAResourceHeldThroughItsResourcePart)
{
    // Allocated with new because the folder takes it over. There is no delete here, and the
    // pointer is no longer valid after removeResource.
    auto* schema = new Schema();
    EXPECT_TRUE(schema->isInstanceOf("lyr::resource::Resource"));
    EXPECT_TRUE(schema->isInstanceOf("lyr::db::custom::Schema"));
    EXPECT_EQ(schema->metaData()->name(), "lyr::db::custom::Schema");
    EXPECT_FALSE(schema->supportsLoadingFromTar7z());

    lyr::resource::Folder folder;
    ASSERT_TRUE(folder.addResource("s", schema, true));
    // The schema has two base classes that each count references. The casts choose which counter
    // is read: the folder holds the object through the resource part, so that one is 1 and the
    // other stays 0.
    EXPECT_EQ(static_cast<lyr::resource::Resource*>(schema)->refsCount(), 1);
    EXPECT_EQ(static_cast<lyr::db::schema::Schema*>(schema)->refsCount(), 0);
    EXPECT_EQ(folder.resource("s"), static_cast<lyr::resource::Resource*>(schema));
    folder.removeResource("s", true); // the folder's release deletes it (ASan reports a leak otherwise)
}

TEST(CustomSchema, LoadsAFileAsOneDocument)
{
    // The process id keeps runs that happen at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lyr_custom_schema_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before anything reads it.
    std::ofstream(dir / "good.json") << R"({"resource":"r","schema":{"a":{"type":"bool","value":true}}})";
    std::ofstream(dir / "broken.json") << R"({"resource":"r",)";

    struct Row
    {
        std::string file;
        bool loads;
    };
    const Row rows[] = {{(dir / "good.json").string(), true},
                        {(dir / "broken.json").string(), false},
                        {(dir / "missing.json").string(), false},
                        {dir.string(), false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.file);
        Schema schema;
        lyr::resource::ResourceFile file(row.file);
        EXPECT_EQ(schema.load(file, nullptr, picojson::value()), row.loads);
        // "good.json" defines the one field "a"; after a failed load the new schema still has
        // none.
        EXPECT_EQ(names(schema).size(), row.loads ? 1u : 0u);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
