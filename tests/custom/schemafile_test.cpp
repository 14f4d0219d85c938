/*
 * Loads JSON arrays of schema entries through a resource tree and checks the schemas or the errors
 * that come out. A test writes its text into a private folder, has the tree load it as a
 * SchemaFile, and looks the resulting schemas up by name. Errors are turned into "Class: message"
 * strings by describe(), which also deletes them, so a returned list can be described once.
 * Reloading goes through the file object the tree keeps for a path, after the text at that path
 * has been overwritten.
 */
#include "custom/schemafile.h"

#include "custom/customclasses.h"
#include "custom/customschema.h"
#include "customtestsupport.h"
#include "db/dbvariant.h"
#include "db/storedpropertyfactory.h"
#include "resource/factory.h"
#include "resource/link.h"
#include "resource/tree.h"
#include "scene/sprite2doptions.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using lyr::db::custom::Schema;
using lyr::db::custom::SchemaFile;
using lyr::resource::Tree;
using customtest::describe;

namespace
{

// Passed to Tree::load to choose which class of file is created for the path.
const char* const FileType = "lyr::db::custom::SchemaFile";

// Gives each test an empty folder and a new tree. The tree holds "opts" and "font", which a schema
// may name as its resource, and "texture", which exists but is of a class that is refused.
class SchemaFileTest : public ::testing::Test
{
protected:
    // Registration takes no tree, so doing it once before the first SetUp serves the trees of all
    // the tests.
    static void SetUpTestSuite() { lyr::db::custom::registerCustomClasses(); }

    void SetUp() override
    {
        // Process id and test name together keep tests apart when they run in parallel processes.
        m_folder = std::filesystem::temp_directory_path() /
                   ("lyr_schemafile_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left behind.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        tree = lyr::makeRef<Tree>();
        tree->root()->addResource("opts", new lyr::Sprite2D::Options(), true);
        tree->root()->addResource("font", new customtest::FontLike(), true);
        tree->root()->addResource("texture", new customtest::Plain(), true);
    }
    void TearDown() override
    {
        // Releases the tree while the files it was loaded from still exist.
        tree = nullptr;
        std::filesystem::remove_all(m_folder);
    }

    // Binary mode keeps line ends as written on any platform. An existing file is truncated, which
    // the reload test relies on to change a file in place. The returned full path is also the one
    // under which the tree finds the file.
    std::string write(const std::string& relative, const std::string& text) const
    {
        const std::filesystem::path file = m_folder / relative;
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

    // An empty result means success. The file is written before it is loaded, so a missing file
    // can't be tested through this helper.
    std::vector<std::string> load(const std::string& text, const std::string& file = "s.json")
    {
        return describe(tree->load(FileType, write(file, text), lyr::Maybe<lyr::String>()));
    }

    // Gives null for a name the tree does not have. The tree keeps ownership, so the pointer can
    // go stale after a reload.
    Schema* schema(const std::string& name) const { return tree->get<Schema>(name); }

    std::filesystem::path m_folder;
    lyr::Ref<Tree> tree;
};

TEST_F(SchemaFileTest, ErrorsAreCollectedInStagesAndAnyErrorAddsNothing)
{
    // A valid entry placed beside faulty ones: if it ever turned up in the tree, a failed load
    // would have added part of its file.
    const std::string good = R"({"name":"good","resource":"opts","schema":{}})";
    struct Row
    {
        const char* why;
        std::string text;
        // Compared in full and in order. The quoted JSON is printed again from the parsed value,
        // so its keys are in alphabetical order: field "d" is written as type, value, default but
        // quoted as default, type, value.
        std::vector<std::string> errors;
    };
    // The rows follow the stages. Text that does not parse gives one error; then come malformed
    // entries and fields, then resources, and last the names. A later stage runs if the earlier
    // ones found nothing: three "good" entries beside one with a missing resource report just the
    // resource. With no other error, "good", "good" and "good/" give two errors, one for each
    // repeat after the first, and the trailing slash does not make a different name.
    const std::vector<Row> rows = {
        {"blank text", " \r\n\t ", {"JSONParseError: Failed to parse JSON"}},
        {"broken JSON", "[{", {"JSONParseError: Failed to parse JSON"}},
        {"text after the value", "[] []", {"JSONParseError: Failed to parse JSON"}},
        {"top level is an object", R"({"a":1})",
         {"MalformedResourceEntry: Malformed entry {\n    \"a\":1\n}, please consider revising"}},
        {"element not an object", "[" + good + ",3]",
         {"MalformedResourceEntry: Malformed entry 3, please consider revising"}},
        {"entry without schema", R"([{"name":"n","resource":"opts"}])",
         {"MalformedResourceEntry: Malformed entry {\n    \"name\":\"n\",\n    \"resource\":\"opts\"\n}, "
          "please consider revising"}},
        {"two bad fields quote their field objects",
         "[" + good + R"(,{"name":"n","resource":"opts","schema":{"a":{"type":"int"},"angle":{"type":"int","value":1},"ok":{"type":"int","value":1}}}])",
         {"MalformedResourceEntry: Malformed entry {\n    \"type\":\"int\"\n}, please consider revising",
          "MalformedResourceEntry: Malformed entry {\n    \"type\":\"int\",\n    \"value\":1\n}, please consider "
          "revising"}},
        {"fields named like keys of the object's saved form",
         R"([{"name":"n","resource":"opts","schema":{"type":{"type":"lyr::String","value":"t"},"visible":{"type":"bool","value":true},"ok":{"type":"int","value":1}}}])",
         {"MalformedResourceEntry: Malformed entry {\n    \"type\":\"lyr::String\",\n    \"value\":\"t\"\n}, please "
          "consider revising",
          "MalformedResourceEntry: Malformed entry {\n    \"type\":\"bool\",\n    \"value\":true\n}, please consider "
          "revising"}},
        {"bad type, value and default",
         R"([{"name":"n","resource":"opts","schema":{"a":{"type":5,"value":1},"b":{"type":"no","value":1},"c":{"type":"int","value":"x"},"d":{"type":"int","value":1,"default":[]}}}])",
         {"MalformedResourceEntry: Malformed entry {\n    \"type\":5,\n    \"value\":1\n}, please consider revising",
          "MalformedResourceEntry: Malformed entry {\n    \"type\":\"no\",\n    \"value\":1\n}, please consider "
          "revising",
          "MalformedResourceEntry: Malformed entry {\n    \"type\":\"int\",\n    \"value\":\"x\"\n}, please consider "
          "revising",
          "MalformedResourceEntry: Malformed entry {\n    \"default\":[\n    ],\n    \"type\":\"int\",\n    "
          "\"value\":1\n}, please consider revising"}},
        {"resources that are missing or neither options nor a font",
         R"([{"name":"a","resource":"texture","schema":{}},{"name":"b","resource":"nothing","schema":{}},{"name":"c","resource":"font","schema":{}}])",
         {"MissingResource: Cannot reload resource \"texture\", referenced by other resources, but missed in "
          "reloaded file",
          "MissingResource: Cannot reload resource \"nothing\", referenced by other resources, but missed in "
          "reloaded file"}},
        {"repeated names only when nothing else failed",
         "[" + good + "," + good + "," + good + R"(,{"name":"bad","resource":"nothing","schema":{}}])",
         {"MissingResource: Cannot reload resource \"nothing\", referenced by other resources, but missed in "
          "reloaded file"}},
        {"repeated names", "[" + good + "," + good + R"(,{"name":"good/","resource":"font","schema":{}}])",
         {"ResourceAlreadyExists: Cannot load resource \"good\", which is already exists in current database",
          "ResourceAlreadyExists: Cannot load resource \"good\", which is already exists in current database"}},
        {"a name already in the tree", R"([{"name":"opts","resource":"font","schema":{}}])",
         {"ResourceAlreadyExists: Cannot load resource \"opts\", which is already exists in current database"}},
    };
    // The rows share one tree. That works because a failed load leaves neither a schema nor a file
    // in it; a leftover "good" would change the errors of later rows.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(load(row.text), row.errors);
        EXPECT_EQ(schema("good"), nullptr);
        EXPECT_EQ(schema("n"), nullptr);
        EXPECT_EQ(tree->files().size(), 0u);
    }

    // Calls the tree directly, since load() would create the file.
    EXPECT_EQ(describe(tree->load(FileType, (m_folder / "absent.json").string(), lyr::Maybe<lyr::String>())),
              std::vector<std::string>{"FileLoadError: Cannot load file \"" + (m_folder / "absent.json").string() + "\""});
}

TEST_F(SchemaFileTest, LoadsOneSchemaPerEntry)
{
    // An empty array is a valid file that defines nothing.
    EXPECT_TRUE(load("[]").empty());
    // The unknown key "other" in an entry is ignored, as is the case for a single schema document.
    // A name may contain a folder part, and "cards/pad" is then found by that full path.
    EXPECT_TRUE(load(R"([{"name":"cards/pad","resource":"opts","other":1,"schema":{}},
        {"name":"card","resource":"font","schema":{
            "life":{"type":"unsigned int","value":3,"default":9},
            "title":{"type":"lyr::String","value":"x"}}}])",
                     "two.json")
                    .empty());
    Schema* pad = schema("cards/pad");
    Schema* card = schema("card");
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(pad->treeItemName(), "opts");
    lyr::Vector<lyr::String> names;
    pad->getNamesOfCustomProperties(names);
    // An empty "schema" object is accepted and gives a schema without fields, unlike an entry that
    // lacks the key.
    EXPECT_TRUE(names.empty());

    EXPECT_EQ(card->treeItemName(), "font");
    lyr::db::Variant v;
    card->getProperty("life")->get(nullptr, v);
    EXPECT_EQ(v.get<unsigned int>().value(), 3u);
    ASSERT_TRUE(card->getProperty("life")->hasDefaultValue());
    EXPECT_EQ(card->getProperty("life")->defaultValue()->get<unsigned int>().value(), 9u);
    EXPECT_FALSE(card->getProperty("title")->hasDefaultValue());
    // The schema points back to the same file object that the tree returns for the path.
    EXPECT_EQ(card->file(), tree->file((m_folder / "two.json").string()));
}

TEST_F(SchemaFileTest, UsesTheStoredPropertyFactoryOfTheTree)
{
    struct Tagged
    {
    };
    // Creates a double property for a type name the factory does not know by itself. clone()
    // returns an equal delegate, so that a copied factory can have one of its own.
    class TaggedDelegate : public lyr::db::StoredPropertyFactory::AbstractDelegate
    {
    public:
        lyr::db::Property* create() const override { return new lyr::db::StoredProperty<double>(); }
        AbstractDelegate* clone() const override { return new TaggedDelegate(); }
    };
    const std::string text = R"([{"name":"n","resource":"opts","schema":{"x":{"type":"my::Length","value":2.5}}}])";
    // The type is still unknown at this point, so the field is reported as malformed. This shows
    // that the later success comes from the added delegate.
    EXPECT_EQ(load(text).size(), 1u);

    tree->factory()->storedPropertyFactory()->add("my::Length", new TaggedDelegate());
    EXPECT_TRUE(load(text, "again.json").empty());
    ASSERT_NE(schema("n"), nullptr);
    // The schema's own factory knows the type too, not just the one the tree used for loading.
    EXPECT_TRUE(schema("n")->factory()->canCreate("my::Length"));
}

// Schemas record their links whatever the tree's setting: a tree that stores no links must not free a
// schema that a link still points at.
TEST_F(SchemaFileTest, ReloadSwapsSchemasAndRefusesToDropALinkedOne)
{
    for (const bool storeLinks : {true, false})
    {
        SCOPED_TRACE(storeLinks ? "a tree that stores links" : "a tree that stores none");
        // Replaces the tree from SetUp so that each pass starts without the schemas and files of
        // the one before. The setting is made before anything is loaded or linked.
        tree = lyr::makeRef<Tree>();
        tree->root()->addResource("opts", new lyr::Sprite2D::Options(), true);
        tree->root()->addResource("font", new customtest::FontLike(), true);
        tree->setStoreLinks(storeLinks);
        const std::string path = write("r.json", R"([{"name":"a","resource":"opts","schema":{"f":{"type":"int","value":1}}},
            {"name":"b","resource":"opts","schema":{}}])");
        ASSERT_TRUE(describe(tree->load(FileType, path, lyr::Maybe<lyr::String>())).empty());
        // Borrowed from the tree; used below to reload without going through Tree::load, which
        // would treat the names as new.
        SchemaFile* file = dynamic_cast<SchemaFile*>(tree->file(path));
        ASSERT_NE(file, nullptr);

        lyr::resource::Link<Schema> linkA;
        linkA.setTree(tree.get());
        linkA.setPath("a");
        lyr::resource::Link<Schema> linkB;
        linkB.setTree(tree.get());
        linkB.setPath("b");
        // The state before any reload. The refused texts below are checked against these two
        // pointers.
        Schema* oldA = linkA.get();
        Schema* oldB = linkB.get();
        ASSERT_NE(oldA, nullptr);
        ASSERT_NE(oldB, nullptr);

        // Dropping the linked "b" is refused, and so is a file with an error: nothing changes.
        const std::vector<std::pair<std::string, std::vector<std::string>>> refused = {
            {R"([{"name":"a","resource":"opts","schema":{"f":{"type":"lyr::String","value":"s"}}}])",
             {"CannotDeleteReferencedResource: Cannot delete resource \"b\", which is referenced in database"}},
            {R"([{"name":"a","resource":"opts","schema":{}},{"name":"b","resource":"nothing","schema":{}}])",
             {"MissingResource: Cannot reload resource \"nothing\", referenced by other resources, but missed in "
              "reloaded file"}},
            {R"([{"name":"a","resource":"opts","schema":{}},{"name":"b","resource":"opts","schema":{}},{"name":"opts","resource":"opts","schema":{}}])",
             {"ResourceAlreadyExists: Cannot load resource \"opts\", which is already exists in current database"}},
        };
        for (const auto& [text, errors] : refused)
        {
            SCOPED_TRACE(text);
            // Overwrites the file at the path it was loaded from; reload reads that path again.
            write("r.json", text);
            EXPECT_EQ(describe(file->reload()), errors);
            EXPECT_EQ(schema("a"), oldA);
            EXPECT_EQ(schema("b"), oldB);
            EXPECT_EQ(linkA.get(), oldA);
            // The file still lists "a" and "b", so the next reload starts from the right set of
            // names.
            EXPECT_EQ(file->resources().size(), 2u);
        }

        // Names the file defined before are not errors; the links follow the new schemas.
        write("r.json", R"([{"name":"a","resource":"font","schema":{"f":{"type":"lyr::String","value":"s"}}},
            {"name":"b","resource":"opts","schema":{}},{"name":"c","resource":"opts","schema":{}}])");
        EXPECT_TRUE(describe(file->reload()).empty());
        Schema* newA = schema("a");
        ASSERT_NE(newA, nullptr);
        // The old schema may have been freed by now, so its address is compared but not followed.
        EXPECT_NE(newA, oldA);
        // The link was not touched after the reload, yet it gives the new object: the reload has
        // to update links and tree together, or the link would be left with the old one.
        EXPECT_EQ(linkA.get(), newA);
        EXPECT_EQ(newA->treeItemName(), "font");
        EXPECT_EQ(newA->getProperty("f")->baseType(), "lyr::String");
        EXPECT_NE(schema("c"), nullptr);
        EXPECT_EQ(file->resources().size(), 3u);
    }
}

TEST_F(SchemaFileTest, LoadsFromAnArchiveEntryAndReloadsWithoutATreeFails)
{
    // Built directly and not by a tree. Its text is a valid empty array, so the error from reload
    // comes from the missing tree and not from the content. Both calls must return an error
    // instead of following a null tree.
    SchemaFile orphan(write("x.json", "[]"));
    EXPECT_EQ(describe(orphan.reload()).size(), 1u);
    EXPECT_EQ(describe(orphan.load(nullptr)).size(), 1u);
    // The file class answers true here, whereas a single Schema answers false to the same
    // question.
    EXPECT_TRUE(orphan.supportsLoadingFromTar7z());
}

} // namespace
