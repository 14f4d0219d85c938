/*
 * Tests loading and saving a whole database as JSON text and as files. A reference document is
 * loaded, checked through the tables and ids, and compared byte for byte when saved again; broken
 * variants must leave the database untouched. Object types have to be registered with a database's
 * factory before it loads, which the fixture does for its own database and the tests repeat for
 * second ones. The file tests also alter process-wide state, namely the renderer hooks, a signal
 * handler and the file size limit, and put it back afterwards.
 */
#include "db/dbdatabase.h"
#include "db/dbobjectfactory.h"
#include "db/enginehooks.h"
#include "storetestclasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using lyr::db::Database;
using lyr::db::Table;
using storetest::Thing;

namespace
{

// A file that round-trips byte for byte: ids are set, keys are sorted, layout is the writer's.
const char* const kGolden = R"({
    "properties":{
        "speed":{
            "type":"double",
            "value":2.5
        },
        "title":{
            "type":"lyr::String",
            "value":"Level 1"
        }
    },
    "tables":{
        "others":[
            {
                "active":true,
                "majorid":3,
                "minorid":1,
                "name":"",
                "type":"storetest::Other"
            }
        ],
        "things":[
            {
                "active":true,
                "majorid":1,
                "minorid":4,
                "name":"a",
                "type":"storetest::Thing",
                "value":1.5
            },
            {
                "active":true,
                "majorid":2,
                "minorid":7,
                "name":"b",
                "type":"storetest::Thing",
                "value":-2
            }
        ]
    }
})";

// Each Database has its own factory, so this is needed for every database that loads a document
// with these types. Other is registered with the plain object schema, which is why its entry in
// kGolden carries no "value" member while the Thing entries do.
void registerTestClasses(Database& db)
{
    db.factory()->add("storetest::Thing", Thing::basicSchema(), false, new lyr::db::ObjectFactory::Delegate<Thing>());
    db.factory()->add("storetest::Other", lyr::db::Object::basicSchema(), false,
                      new lyr::db::ObjectFactory::Delegate<storetest::Other>());
}

// Builds one Thing entry. An id of 0 asks the loader to assign one. The extra text is pasted in
// just before the closing brace, so it has to start with its own comma, as in ", \"value\":
// \"high\"".
std::string thing(unsigned long long major, unsigned long long minor, const char* extra = "")
{
    return "{\"type\": \"storetest::Thing\", \"majorid\": " + std::to_string(major) +
           ", \"minorid\": " + std::to_string(minor) + ", \"name\": \"\", \"active\": true" + extra + "}";
}

class DatabaseFile : public ::testing::Test
{
protected:
    void SetUp() override { registerTestClasses(db); }
    // The hooks are set through a free function and would leak into later tests, where the
    // executable folder of FilesAndTheExecutableFolder no longer exists.
    void TearDown() override
    {
        lyr::db::setRendererHooks({});
        db.setFactory(new lyr::db::ObjectFactory(true));
    }

    // A new fixture object is built for each test, so ids and the snapshot count start afresh.
    Database db;
};

} // namespace

// A successful load takes one snapshot and moves the id counter past the highest major id read:
// kGolden uses 1, 2 and 3, so the next is 4. Comparing the saved text exactly also pins key order,
// indentation and number format.
TEST_F(DatabaseFile, LoadsAndSavesTheGoldenText)
{
    ASSERT_TRUE(db.load(kGolden));
    EXPECT_EQ(db.snapshotsCount(), 1u);
    EXPECT_EQ(db.nextMajorId(), 4u);
    ASSERT_NE(db.table("things"), nullptr);
    EXPECT_EQ(db.table("things")->objectList().size(), 2u);
    EXPECT_EQ(db.getProperty<lyr::String>("title").valueOr(""), lyr::String("Level 1"));
    EXPECT_EQ(db.save(), lyr::String(kGolden));
}

// Both root members are written even when empty, and an empty object holds a blank line between
// its braces.
TEST_F(DatabaseFile, EmptyDatabaseText)
{
    EXPECT_EQ(db.save(), lyr::String("{\n    \"properties\":{\n\n    },\n    \"tables\":{\n\n    }\n}"));
}

// Both "properties" and "tables" are expected: neither {} nor properties alone loads. White space
// around the document and unknown members such as "extra" are tolerated, but other text after the
// closing brace is not.
TEST_F(DatabaseFile, RootShapes)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool ok;
    } cases[] = {
        {"empty text", "", false},
        {"white space", " \t\r\n", false},
        {"empty object", "{}", false},
        {"properties only", R"({"properties": {}})", false},
        {"tables not an object", R"({"properties": {}, "tables": []})", false},
        {"syntax error", R"({"properties": {}, "tables": {})", false},
        {"trailing text", R"({"properties": {}, "tables": {}} x)", false},
        {"empty members", R"({"properties": {}, "tables": {}})", true},
        {"padded", " \n{\"properties\": {}, \"tables\": {}, \"extra\": 1}\n ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read again for each case, because the accepted documents raise the count by one and the
        // refused ones must leave it alone.
        const unsigned long before = db.snapshotsCount();
        EXPECT_EQ(db.load(c.text), c.ok);
        EXPECT_EQ(db.snapshotsCount(), before + (c.ok ? 1 : 0));
    }
}

// Loading is all or nothing. In each case at least one part of the document is valid, so a loader
// that applied entries while reading would be caught by the checks on ids, tables and saved text.
TEST_F(DatabaseFile, BrokenFileLeavesTheDatabaseAsItWas)
{
    ASSERT_TRUE(db.load(kGolden));
    Table* things = db.table("things");
    lyr::db::Object* a = things->queryByMajorId(1);
    const unsigned long long next = db.nextMajorId();
    const lyr::String before = db.save();

    // Each document would displace object 1 of the current database if it loaded.
    const std::string tables = "\"tables\": {\"a\": [" + thing(1, 1) + "], \"b\": [";
    // The tables prefix leaves array "b" open, so each text supplies its content and then "]}}" to
    // close the array, the tables and the root. In the property cases the tables are valid and
    // just the property is at fault.
    struct Case
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"unknown type", "{\"properties\": {}, " + tables + R"({"type": "lyr::Nothing"}]}})"},
        {"missing key", "{\"properties\": {}, " + tables + R"({"type": "storetest::Thing", "majorid": 9}]}})"},
        {"wrong kind of value", "{\"properties\": {}, " + tables + thing(0, 0, R"(, "value": "high")") + "]}}"},
        // Ids from 2^63 up would wrap the id counters onto ids in use.
        {"major id 2^64-1", "{\"properties\": {}, " + tables + thing(18446744073709551615ull, 0) + "]}}"},
        {"minor id 2^64-1", "{\"properties\": {}, " + tables + thing(0, 18446744073709551615ull) + "]}}"},
        {"major id 2^63", "{\"properties\": {}, " + tables + thing(1ull << 63, 0) + "]}}"},
        {"minor id 2^63", "{\"properties\": {}, " + tables + thing(0, 1ull << 63) + "]}}"},
        {"table not an array", "{\"properties\": {}, \"tables\": {\"a\": [" + thing(1, 1) + "], \"b\": {}}}"},
        {"property without value", "{\"properties\": {\"p\": {\"type\": \"int\"}}, " + tables + "]}}"},
        {"property type not a string", "{\"properties\": {\"p\": {\"type\": 1, \"value\": 1}}, " + tables + "]}}"},
        {"property type unknown", "{\"properties\": {\"p\": {\"type\": \"lyr::Label\", \"value\": 1}}, " + tables +
                                      "]}}"},
        {"property value of the wrong kind",
         "{\"properties\": {\"p\": {\"type\": \"int\", \"value\": \"x\"}}, " + tables + "]}}"},
        {"property type without a reader",
         "{\"properties\": {\"p\": {\"type\": \"lyr::Point3I\", \"value\": {\"x\": 1, \"y\": 2, \"z\": 3}}}, " +
             tables + "]}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(db.load(lyr::String(c.text)));
        EXPECT_EQ(db.nextMajorId(), next);
        EXPECT_EQ(db.snapshotsCount(), 1u);
        // Pointer identity matters, not just equal content: the same table and object must still
        // be in place, so pointers held by callers stay usable after a failed load.
        EXPECT_EQ(db.table("things"), things);
        EXPECT_EQ(db.queryByMajorId(1), a);
        EXPECT_EQ(a->table(), things);
        EXPECT_EQ(db.save(), before);
    }
}

// A second load of the same document puts new objects under the same ids and detaches the old ones
// from their table.
TEST_F(DatabaseFile, LoadingTwiceReplacesTheObjects)
{
    ASSERT_TRUE(db.load(kGolden));
    // The reference keeps the replaced object alive, so its table() can still be asked below and
    // its address cannot be reused for the new object 1.
    lyr::Ref<lyr::db::Object> first(db.queryByMajorId(1));
    ASSERT_TRUE(db.load(kGolden));
    EXPECT_EQ(db.snapshotsCount(), 2u);
    for (unsigned long long id : {1ull, 2ull, 3ull}) {
        SCOPED_TRACE(id);
        ASSERT_NE(db.queryByMajorId(id), nullptr);
        // Object 3 is the one entry of "others"; 1 and 2 are in "things".
        EXPECT_EQ(db.queryByMajorId(id)->table(), db.table(id == 3 ? "others" : "things"));
    }
    EXPECT_NE(db.queryByMajorId(1), first.get());
    EXPECT_EQ(first->table(), nullptr);
}

// Major ids continue across loads, while minor ids count per table. After kGolden the next major
// id is 4, so the entry with 0 gets 4, and minor id 1 as the first in the new table "t". The
// explicit 10 is kept and moves the counter to 11.
TEST_F(DatabaseFile, FreshIdsContinueTheNumbering)
{
    ASSERT_TRUE(db.load(kGolden));
    const std::string text = "{\"properties\": {}, \"tables\": {\"t\": [" + thing(0, 0) + "," + thing(10, 0) + "]}}";
    ASSERT_TRUE(db.load(lyr::String(text)));
    lyr::Vector<lyr::db::Object*> objects = db.table("t")->objectList();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->majorId(), 4u);
    EXPECT_EQ(objects[0]->minorId(), 1u);
    EXPECT_EQ(objects[1]->majorId(), 10u);
    EXPECT_EQ(db.nextMajorId(), 11u);
    // Only the ids of the objects read stay registered.
    EXPECT_EQ(db.queryByMajorId(1), nullptr);

    // The largest ids a file may hold still leave room to count on.
    const unsigned long long high = 1ull << 62;
    const std::string highText =
        "{\"properties\": {}, \"tables\": {\"t\": [" + thing(high, high) + "," + thing(0, 0) + "]}}";
    // The first entry takes 2^62 for both ids, so the entry with zeros gets 2^62 + 1 for both and
    // the next major id is 2^62 + 2.
    ASSERT_TRUE(db.load(lyr::String(highText)));
    objects = db.table("t")->objectList();
    ASSERT_EQ(objects.size(), 2u);
    // The database looks up by major id and the table by minor id; both have to arrive at the same
    // object.
    EXPECT_EQ(db.queryByMajorId(high + 1), db.table("t")->queryByMinorId(high + 1));
    EXPECT_EQ(db.nextMajorId(), high + 2);
}

// The added Thing gets major id 4, after 3, and minor id 8, after the 7 already in "things". With
// object 1 switched off, the saved text holds objects 2 and 4, and the copy must show their ids
// unchanged instead of renumbered.
TEST_F(DatabaseFile, InactiveObjectsAreNotSaved)
{
    ASSERT_TRUE(db.load(kGolden));
    Table* things = db.table("things");
    things->add(new Thing());
    things->queryByMajorId(1)->setActive(false);
    const lyr::String text = db.save();

    Database copy;
    registerTestClasses(copy);
    ASSERT_TRUE(copy.load(text));
    lyr::Vector<lyr::db::Object*> objects = copy.table("things")->objectList();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->majorId(), 2u);
    EXPECT_EQ(objects[0]->minorId(), 7u);
    EXPECT_EQ(objects[1]->majorId(), 4u);
    EXPECT_EQ(objects[1]->minorId(), 8u);
}

// Saves to a folder of its own and then loads by bare file name, which can succeed only through
// the hook that reports that folder as the executable's.
TEST_F(DatabaseFile, FilesAndTheExecutableFolder)
{
    // The process's own folder: another test program may run this test at the same time.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lyr_db_file_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The hook's lambda captures nothing, so it reaches the folder through a static. It is
    // assigned separately from its definition because a static is initialised just once, even if
    // the test is repeated in one process.
    static std::string executableFolder;
    executableFolder = folder.string();
    lyr::db::RendererHooks hooks;
    hooks.executableFolder = [](lyr::Renderer*) { return lyr::String(executableFolder); };
    lyr::db::setRendererHooks(hooks);

    const std::string name = "lyr_db_file_test_level.json";
    ASSERT_TRUE(db.load(kGolden));
    ASSERT_TRUE(db.saveToFile(lyr::String((folder / name).string())));
    EXPECT_FALSE(std::filesystem::exists(folder / (name + ".tmp")));

    Database other;
    registerTestClasses(other);
    // Not in the working directory, but next to the executable.
    EXPECT_TRUE(other.loadFromFile(lyr::String(name), nullptr));
    EXPECT_EQ(other.save(), lyr::String(kGolden));
    EXPECT_TRUE(other.tryLoadFrom(lyr::String(name)));
    // An absolute path is taken as given: a file with the same last name sits in the executable
    // folder, but it is not picked up instead.
    EXPECT_FALSE(other.loadFromFile(lyr::String("/nonexistent/" + name), nullptr));
    EXPECT_FALSE(other.loadFromFile(lyr::String("missing.json"), nullptr));
    // Saving does not create missing parent folders; it reports failure.
    EXPECT_FALSE(db.saveToFile(lyr::String((folder / "no/such/dir/x.json").string())));
    std::filesystem::remove_all(folder);
}

// Runs saveToFile() against different obstacles and compares the whole folder afterwards. A save
// either replaces the target completely and leaves no stray file, or fails and leaves the target
// as it was. Files that merely carry the ".tmp" name belong to someone else and must survive.
TEST_F(DatabaseFile, SavingToAFileTouchesNothingButItsOwnTemporaryFile)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("lyr_db_save_" + std::to_string(::getpid()));
    const fs::path folder = root / "game";
    const fs::path target = folder / "level.json";
    const fs::path outside = root / "outside.txt";
    ASSERT_TRUE(db.load(kGolden));
    const auto readAll = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the save under test looks at it.
    const auto write = [](const fs::path& p, const char* text) { std::ofstream(p, std::ios::binary) << text; };
    // A write that fails part way: a file may not grow past a few bytes.
    const auto limitFileSize = [](rlim_t size) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit changes. The hard limit stays, which is what lets the process raise
        // the soft one again after the save.
        limit.rlim_cur = size;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    struct Case
    {
        const char* name;
        std::function<void()> before;
        bool saved;
        // What the folder holds afterwards (the target's text, when saved, is the document).
        std::set<std::string> names;
    } cases[] = {
        {"a player's file of the name an older save used", [&] { write(fs::path(target) += ".tmp", "mine"); }, true,
         {"level.json", "level.json.tmp"}},
        {"a link of that name out of the folder",
         [&] { fs::create_symlink(outside, fs::path(target) += ".tmp"); }, true, {"level.json", "level.json.tmp"}},
        {"a folder in the file's place", [&] { fs::create_directory(target); }, false, {"level.json"}},
        {"a FIFO in the file's place", [&] { ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); }, false, {"level.json"}},
        {"a link to a device in the file's place", [&] { fs::create_symlink("/dev/null", target); }, false,
         {"level.json"}},
        {"a write that fails", [&] { limitFileSize(16); }, false, {"level.json"}},
        {"nothing in the way", [] {}, true, {"level.json"}},
    };
    ::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ is ignored during the loop because its default action would end the process when a
    // write passes the limit; ignored, the write returns an error that the save can report.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so nothing left by the previous one can appear in
        // the set of names.
        fs::remove_all(root);
        fs::create_directories(folder);
        write(outside, "outside");
        c.before();
        // symlink_status() looks at the link itself, so a link to /dev/null counts as present and
        // is not written through. Where the case put nothing at the target, "old" gives the save
        // something to replace. Its 3 bytes fit under the 16 byte limit, the document does not.
        if (!fs::exists(fs::symlink_status(target))) {
            write(target, "old");
        }
        const fs::file_type kind = fs::symlink_status(target).type();
        const bool saved = db.saveToFile(lyr::String(target.string()));
        // Lifted right after the save, before anything else in the process writes a file.
        limitFileSize(RLIM_INFINITY);
        EXPECT_EQ(saved, c.saved);
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        // Comparing the complete set of names also catches a temporary file left behind by a
        // failed save.
        EXPECT_EQ(names, c.names);
        // Had the save written through the ".tmp" link, this file would now hold the document.
        EXPECT_EQ(readAll(outside), "outside");
        const fs::path old = fs::path(target) += ".tmp";
        if (fs::is_symlink(old)) {
            EXPECT_EQ(fs::read_symlink(old), outside) << "the link stays a link";
        } else if (fs::exists(old)) {
            EXPECT_EQ(readAll(old), "mine");
        }
        if (c.saved) {
            EXPECT_FALSE(fs::is_symlink(target));
            Database other;
            registerTestClasses(other);
            EXPECT_TRUE(other.loadFromFile(lyr::String(target.string()), nullptr));
            EXPECT_EQ(other.save(), lyr::String(kGolden));
        } else {
            EXPECT_EQ(fs::symlink_status(target).type(), kind) << "left as it was";
            // Content is read back for a regular file alone: opening a FIFO for reading would
            // block, and a folder has no text.
            if (kind == fs::file_type::regular) {
                EXPECT_EQ(readAll(target), "old");
            }
        }
    }
    ::signal(SIGXFSZ, SIG_DFL);
    fs::remove_all(root);
}

// A value that cannot be written must not make the save fail. The rectangle property is left out
// of the text, the NaN property keeps its name in it, and taking a snapshot has to cope with the
// same values.
TEST_F(DatabaseFile, SavingValuesWithoutAJsonFormDoesNotThrow)
{
    // A rectangle of ints has a reader but no writer; a NaN has no JSON number.
    ASSERT_TRUE(db.addPropertyOfType("area", "lyr::Rect2I"));
    ASSERT_TRUE(db.addPropertyOfType("ratio", "double"));
    lyr::db::Variant nan(std::nan(""));
    ASSERT_TRUE(db.setDBProperty("ratio", nan));
    lyr::String text;
    EXPECT_NO_THROW(text = db.save());
    EXPECT_EQ(text.find("\"area\""), std::string::npos);
    EXPECT_NE(text.find("\"ratio\""), std::string::npos);
    EXPECT_NO_THROW(db.saveSnapshot());
}
