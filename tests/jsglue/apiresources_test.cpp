/*
 * Runs script snippets against the native resource trees, databases, tables and ways and compares
 * each result, turned into text, with an expected string. The fixture publishes native objects as
 * script globals, and the rows of one table share a script context, so later rows build on
 * variables set by earlier ones. Many tests then turn to the native side and check reference
 * counts, files on disk or captured log lines. Two themes recur: who keeps an object alive once
 * script or native code lets go, and which file paths a script may reach.
 */
#include "enginetesting.h"
#include "jsgluetesting.h"

#include "tests/resource/testresources.h"

#include "db/dbdatabase.h"
#include "jsglue/values.h"
#include "render/renderer.h"
#include "resource/factory.h"
#include "resource/tree.h"
#include "scene/scenegraph.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

using jsgluetesting::ScopedLogCapture;
using lyr::resource::Tree;

// Adds to the library fixture what resource tests need: native objects as script globals and files
// below root / "bin". The helpers list() and path() return JavaScript source, quotes included,
// ready to be pasted into a snippet.
class ResourcesAPI : public jsgluetesting::Library
{
protected:
    // The base set-up runs first because setGlobal() needs a working context. Tests may then count
    // on the script global "renderer" being the process renderer, the same one that
    // Renderer::ref() returns.
    void SetUp() override
    {
        Library::SetUp();
        lyr::registerSceneGraphClasses();
        setGlobal("renderer", lyr::Renderer::ref());
    }
    template <typename T>
    void setGlobal(const char* name, T* value)
    {
        // Pushing leaves the wrapped value on top of the Duktape stack and the put call pops it
        // again, so the stack ends as it began. The script value holds its own reference to a
        // counted object, which AResetReleasesWhatScriptsHeld measures.
        jsglue::PushValue<T*>::perform(&context, value);
        duk_put_global_string(context.context(), name);
    }
    // A tree that loads text files as "lyrtest::TextResource".
    static lyr::Ref<Tree> textTree()
    {
        lyr::Ref<Tree> tree = lyr::makeRef<Tree>();
        // The type name has to be the same here, in the file creator below and in the "type" field
        // that list() writes, since it is the key that ties an entry to its creators.
        tree->factory()->add("lyrtest::TextResource", new lyr::resource::CreatorFor<lyrtest::TextResource>());
        tree->factory()->registerFileCreator("lyrtest::TextResource",
                                             new lyr::resource::FileCreatorFor<lyr::resource::ResourceFile>());
        return tree;
    }
    // A resource list text naming the files, each resource named after its file.
    std::string list(std::initializer_list<std::string> files)
    {
        // Starts both the JavaScript literal and the JSON array. Single quotes surround the text
        // because the JSON inside is full of double quotes.
        std::string text = "'[";
        for (const std::string& file : files) {
            // The file must exist before the script loads the list, so it is written while the
            // entry is built. For a.txt its content is "text of a.txt".
            jsgluetesting::writeFile(root / "bin" / file, "text of " + file);
            // The opening '[ is two characters long, so a size above 2 means an entry is already
            // there and a comma is due. Two files thus give '[{...},{...}]'. Names are inserted
            // unescaped and must not contain quotes or backslashes.
            text += (text.size() > 2 ? "," : "") + std::string(R"({"type":"lyrtest::TextResource","filename":")") +
                    (root / "bin" / file).string() + R"(","name":")" + file + R"("})";
        }
        return text + "]'";
    }
    std::string path(const std::string& file) { return "'" + (root / "bin" / file).string() + "'"; }
};

// Walks one tree through loading, lookup, reload and unloading, and checks that file objects still
// held by the script notice when their file is gone.
TEST_F(ResourcesAPI, TreesLoadAndUnloadFilesFromScript)
{
    lyr::Ref<Tree> tree = textTree();
    setGlobal("tree", tree.get());
    // The temporary Ref dies at the end of this statement, so from here on the script global alone
    // keeps this second tree alive.
    setGlobal("other", textTree().get());
    // A null from a tryLoad call means success and a string is the error. Null elements join as
    // empty text, so ",false," reads as no file found, nothing unloaded, reload succeeded. In the
    // unload row, a.txt goes by name, the other tree refuses files[1] because it does not hold it,
    // and its own tree then accepts it. After that files[0] is still a script object, but using it
    // throws.
    check({
        {"new LyrResourceTree(5)", "TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::Renderer *"},
        {"var own = new lyr.resource.Tree(renderer); [own.files().length, own.renderer() !== null].join()", "0,true"},
        {"var scripted = new LyrRenderer(); new lyr.resource.Tree(scripted).renderer() !== null", "true"},
        {"tree.tryLoadFromString(" + list({"a.txt", "b.txt"}) + ")", "null"},
        {"tree.tryLoadFromString('not json') === null", "false"},
        {"typeof tree.tryLoadFromFile('missing.json')", "string"},
        {"var files = tree.files(); files.map(function(f) { return f.isAnonymous() + ' ' + f.name(); }).join()",
         "false " + (root / "bin" / "a.txt").string() + ",false " + (root / "bin" / "b.txt").string()},
        {"[tree.file('none'), tree.unload('none'), tree.file(" + path("a.txt") + ").tryReload()].join()", ",false,"},
        // A string picks the by-name overload, a file object the by-file one.
        {"[tree.unload(" + path("a.txt") + "), other.unload(files[1]), tree.unload(files[1])].join()",
         "true,false,true"},
        {"tree.files().length", "0"},
        {"files[0].name()", "Error: The resource file was unloaded from its tree"},
        {"tree.unload(files[1])", "false"},
        {"tree.unload(5)", "TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::String"},
    });
    // The native tree has to agree with what the script saw, as both look at the same object.
    EXPECT_EQ(tree->files().size(), 0u);
}

// Drops each direct hold on the tree, native and script, and then uses one of its files.
TEST_F(ResourcesAPI, AFileObjectKeepsItsTreeAlive)
{
    {
        // The inner block ends the native reference, while the snippet sets the script global to
        // null. What remains is the reference that the file object kept in the script has to its
        // tree.
        lyr::Ref<Tree> tree = textTree();
        setGlobal("tree", tree.get());
        check({{"tree.tryLoadFromString(" + list({"kept.txt"}) + ")", "null"},
               {"var kept = tree.file(" + path("kept.txt") + "); tree = null; 'dropped'", "dropped"}});
    }
    // Forces a collection now, so that a tree without a holder would be gone before the next
    // snippet touches the file.
    duk_gc(context.context(), 0);
    check({{"kept.setName('renamed'); kept.name()", "renamed"}});
}

// Checks that resetting the context gives back the references scripts took, without destroying
// what native code or a database still owns.
TEST_F(ResourcesAPI, AResetReleasesWhatScriptsHeld)
{
    lyr::Ref<Tree> tree = textTree();
    lyr::Ref<lyr::db::Database> db = lyr::makeRef<lyr::db::Database>();
    setGlobal("tree", tree.get());
    setGlobal("db", db.get());
    // Builds several holds at once: a file of the tree, a table and a way created by script, and a
    // second script value for the same table. Each of them has to be released by the reset.
    check({{"tree.tryLoadFromString(" + list({"r.txt"}) + ")", "null"},
           {"var f = tree.files()[0], t = new lyr.db.Table(), w = new lyr.Way(); db.addTable('t', t); t.add(w);"
            "var again = db.table('t'); 'held'",
            "held"}});
    // One reference is the local Ref; whatever exceeds it comes from the script side. After the
    // reset exactly that one must be left.
    EXPECT_GT(tree->refsCount(), 1);
    context.reset();
    EXPECT_EQ(tree->refsCount(), 1);
    EXPECT_EQ(db->refsCount(), 1);
    // The table was created by script but added to the database, so it has to survive the reset.
    // The check is fatal because the following lines dereference the pointer.
    ASSERT_NE(db->table("t"), nullptr);
    EXPECT_EQ(db->table("t")->refsCount(), 1);
    EXPECT_EQ(db->table("t")->objectList().front()->refsCount(), 1) << "the way belongs to its table alone";
}

// Adding a subtree twice or adding a tree to itself changes nothing: the three addSubtree calls
// leave a length of 1. Removing one that is no longer there is equally harmless.
TEST_F(ResourcesAPI, SubtreesAndLinkStoring)
{
    check({
        {"var t = new lyr.resource.Tree(), s = new lyr.resource.Tree(); t.addSubtree(s); t.addSubtree(s);"
         "t.addSubtree(t); t.subtrees().length",
         "1"},
        {"t.removeSubtree(s); t.removeSubtree(s); t.subtrees().length", "0"},
        {"var was = t.shouldStoreLinks(); t.setStoreLinks(true); was + ',' + t.shouldStoreLinks()", "false,true"},
        {"t.addSubtree({})", "TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::resource::Tree *"},
    });
}

TEST_F(ResourcesAPI, DatabasesHoldPropertiesAndTables)
{
    // Arrays are joined so that one row checks several calls; null and undefined turn into empty
    // text. The property of unknown type is not created, hence [title]. A second table named
    // 'ways' is refused and the first one keeps its single object. The snapshot is taken before
    // 'title' is removed, so restoring index 0 brings it back, while index 7 does not exist and
    // gives false. Removing the table also clears the database it points to.
    check({
        {"var db = new lyr.db.Database(); db.addPropertyOfType('title', 'lyr::String');"
         "db.addPropertyOfType('odd', 'lyr::Unknown');"
         "[db.setDBProperty('title', 'Level 1'), db.getDBProperty('title'), db.setDBProperty('missing', 1),"
         " db.getDBProperty('missing'), db.hasDBProperty('missing'), db.hasDBProperty('title')].join()",
         "true,Level 1,false,,false,true"},
        {"db.propertyNames()", "[title]"},
        {"var t = new lyr.db.Table(), w = new lyr.Way(); w.setObjectName('path');"
         "[db.addTable('ways', t), t.add(w), db.addTable('ways', new lyr.db.Table()), db.table('ways').objectList().length,"
         " db.table('none'), db.tableList()[0][0], db.tablesAreEmpty()].join()",
         "true,,false,1,,ways,false"},
        {"[db.objectByName('path').serializableName(), db.queryByName('path').length, db.queryByName('no').length,"
         " db.queryByMajorId(w.MajorId).objectName(), db.queryByMajorId(9999), db.queryByMinorId(w.MinorId).length]"
         ".join()",
         "lyr::Way,1,0,path,,1"},
        {"db.saveSnapshot(); db.removeProperty('title'); "
         "[db.snapshotsCount(), db.hasDBProperty('title'), db.restoreSnapshot(0), db.hasDBProperty('title'),"
         " db.restoreSnapshot(7)].join()",
         "1,false,true,true,false"},
        {"db.setDefaultTreeName('sprites'); db.defaultTreeName()", "sprites"},
        {"var copy = new lyr.db.Database(); [copy.load(db.save()), copy.objectByName('path').objectName(),"
         " copy.getDBProperty('title'), copy.load('{broken')].join()",
         "true,path,Level 1,false"},
        {"db.removeTable('ways'); [db.table('ways'), t.database(), db.tablesAreEmpty()].join()", ",,true"},
        {"db.addTable('x', {})",
         "TypeError: Invalid type passed for argument #2. Argument #2 must have type lyr::db::Table *"},
    });
}

// A script may save a database below the game folder, but neither a climbing relative path nor an
// absolute one may lead out of it.
TEST_F(ResourcesAPI, DatabaseFilesAreWrittenInsideTheGameFolderOnly)
{
    ScopedLogCapture log;
    // Saving uses the bare name, but loading gets the whole path because a relative one would be
    // resolved against the process renderer's folder.
    const std::string level = path("level.json");
    check({
        {"var db = new lyr.db.Database(); db.addPropertyOfType('n', 'int'); db.setDBProperty('n', 5);"
         "[db.saveToFile('level.json'), db.saveToFile('../../escape.json'), db.saveToFile('/tmp/lyr_escape.json')]"
         ".join()",
         "true,false,false"},
        {"var a = new lyr.db.Database(), b = new lyr.db.Database();"
         "[a.loadFromFile(" + level + ", renderer), b.tryLoadFrom(" + level + ", renderer), a.getDBProperty('n'),"
         " b.getDBProperty('n'), a.loadFromFile('none.json', renderer), b.tryLoadFrom('none.json', renderer)].join()",
         "true,true,5,5,false,false"},
        {"a.renderer() !== null", "true"},
    });
    EXPECT_TRUE(std::filesystem::exists(root / "bin" / "level.json"));
    // Two steps up from root / "bin" is the parent of root, so this is where '../../escape.json'
    // would have landed.
    EXPECT_FALSE(std::filesystem::exists(root.parent_path() / "escape.json"));
}

// Resource lists and database files scripts name are read only inside the game folder, links followed: one outside
// reads as missing (and its path is named in a warning).
TEST_F(ResourcesAPI, ListsAndDatabaseFilesAreReadInsideTheGameFolderOnly)
{
    ScopedLogCapture log;
    // A sibling of root, not a child: for a root named abc it is abc_outside next to it. Deriving
    // the name from root keeps it apart from the folders of other roots.
    const std::filesystem::path outside = root.parent_path() / (root.filename().string() + "_outside");
    // The outside files exist and hold well-formed JSON, so a failed load can be put down to their
    // place and not to their content.
    jsgluetesting::writeFile(outside / "list.json", "[]");
    jsgluetesting::writeFile(outside / "level.json", "{}");
    // The link makes 'out/list.json' look like a path inside the game folder although it resolves
    // to the outside one. A check of the spelling alone would let it through.
    std::filesystem::create_symlink(outside, root / "bin" / "out");
    jsgluetesting::writeFile(root / "bin" / "list.json", "[]");
    jsgluetesting::writeFile(root / "bin" / "level.json", R"({"properties":{},"tables":{}})");
    const std::string list = "'" + (outside / "list.json").string() + "'";
    const std::string level = "'" + (outside / "level.json").string() + "'";
    // Inside files by their whole path: the process renderer's executable folder is not the test's.
    const std::string ownList = path("list.json"), ownLevel = path("level.json");
    // A successful tryLoad gives null, which joins as nothing; that is why the expected texts end
    // right after the last '|'.
    check({
        {"var t = new lyr.resource.Tree(renderer); [t.tryLoadFromFile(" + list + "), t.tryLoadFromFile('out/list.json'),"
         " t.tryLoadFromFile(" + ownList + ")].join('|')",
         "Cannot load file \"" + (outside / "list.json").string() + "\"|Cannot load file \"out/list.json\"|"},
        {"[renderer.tryLoadResources('out/list.json', ''), renderer.tryLoadResources(" + ownList + ", '')].join('|')",
         "Cannot load file \"out/list.json\"|"},
        {"var d = new lyr.db.Database(); [d.loadFromFile(" + level + ", renderer), d.tryLoadFrom('out/level.json', renderer),"
         " d.loadFromFile(" + ownLevel + ", renderer)].join()",
         "false,false,true"},
    });
    size_t refused = 0;
    for (const auto& line : log->lines) {
        // The comparison adds 1 for a matching line and 0 otherwise. Five are due: the list by
        // whole path, by link and by link through the renderer, then the database by whole path
        // and by link.
        refused += line.text.find("outside the game folder") != std::string::npos;
    }
    EXPECT_EQ(refused, 5u);
    // This folder lies beside root and not in it, so the test removes it itself.
    std::filesystem::remove_all(outside);
}

TEST_F(ResourcesAPI, TablesFindTheirObjects)
{
    ScopedLogCapture log;
    // Adding an object twice stores it once, so three add calls give a length of 2. queryById
    // needs both ids to match the same object: the major id of a with the minor id of b finds
    // nothing. setDatabase accepts a database that already holds the table, as the row with
    // addTable shows, and passing null detaches it.
    check({
        {"var t = new lyr.db.Table(), a = new lyr.Way(), b = new lyr.Way(); a.setObjectName('a'); b.setObjectName('b');"
         "t.add(a); t.add(b); t.add(a); [t.objectList().length, t.objectListOfType('lyr::Way').length,"
         " t.objectListOfType('lyr::Sprite2D').length, t.empty()].join()",
         "2,2,0,false"},
        {"[t.queryById(a.MajorId, a.MinorId).objectName(), t.queryById(a.MajorId, b.MinorId),"
         " t.queryByMinorId(b.MinorId).objectName(), t.queryByMajorId(b.MajorId).objectName(),"
         " t.queryByName('a').length, t.objectByName('b').objectName(), t.objectByName('c')].join()",
         "a,,b,b,1,b,"},
        {"t.remove(a); t.remove(a); t.objectList().length", "1"},
        {"t.clear(); t.empty()", "true"},
        // A table never points at a database that does not hold it.
        {"var lone = new lyr.db.Table(); lone.setDatabase(new lyr.db.Database()); lone.database()", "null"},
        {"var db = new lyr.db.Database(); db.addTable('t', t); t.setDatabase(null); var was = t.database();"
         "t.setDatabase(db); was + ',' + (t.database() !== null)",
         "null,true"},
        {"t.add(5)", "TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::db::Object *"},
    });
    // The refusal shows in script merely as a null database, so the log line is what proves that
    // the call was turned down on purpose.
    bool refused = false;
    for (const auto& line : log->lines) {
        refused = refused || line.text == "A table can only be given a database that holds it";
    }
    EXPECT_TRUE(refused);
}

// Trees, databases and what a database made keep no hold on a script renderer given to them: once it is collected
// they forget it (a tree has no renderer, a database uses the process renderer again).
TEST_F(ResourcesAPI, NativesGivenAScriptRendererForgetItWhenItIsCollected)
{
    // Each renderer is created inside a call or a function that returns, so no script variable
    // keeps it reachable. Collecting twice covers objects whose finalizer runs in one pass and
    // whose memory goes in a later one. The calls afterwards would reach a freed renderer if a
    // tree, database or sprite had kept a plain pointer to it.
    check({
        {"var t = new lyr.resource.Tree(new lyr.Renderer()); var u = new lyr.resource.Tree();"
         "(function() { u.setRenderer(new lyr.Renderer()); })(); Duktape.gc(); Duktape.gc();"
         "[t.renderer(), u.renderer(), typeof t.tryLoadFromFile('missing.json')].join()",
         ",,string"},
        {"var d = new lyr.db.Database(); (function() { d.setRenderer(new lyr.Renderer()); })(); Duktape.gc();"
         "Duktape.gc(); d.renderer().executablePath() === renderer.executablePath()",
         "true"},
        // A sprite given a script renderer, kept by a table after its script value is gone.
        {"var kept = new lyr.db.Table(); (function() { var n = new lyr.Sprite2D(); n.setTreeName(new lyr.Renderer(), '');"
         "n.setTexureName('x'); kept.add(n); })(); Duktape.gc(); Duktape.gc();"
         "kept.objectList()[0].setTextureCoordinate(0, 1, 1); 'drawn from no tree'",
         "drawn from no tree"},
        // The sprites a table loads look their texture up in the database's renderer.
        {"var source = new lyr.db.Database(), table = new lyr.db.Table(), sprite = new lyr.Sprite2D();"
         "source.addTable('s', table); sprite.setTexureName('x'); table.add(sprite); var text = source.save();"
         "var loaded = new lyr.db.Database(); (function() { loaded.setRenderer(new lyr.Renderer()); loaded.load(text); })();"
         "Duktape.gc(); Duktape.gc(); var o = loaded.table('s').objectList()[0]; o.setTextureCoordinate(0, 1, 1);"
         "o.textureCoordinates().width()",
         "1"},
    });
}

TEST_F(ResourcesAPI, WaysFromScript)
{
    // On a way from x 0 to 100 lasting 1000, the times 250 and 250 amount to 500, half the way, so
    // x is 50. Inserting at 99 appends and inserting at 0 prepends, which makes four points;
    // setting or removing at an index out of range leaves them alone. In the construction row x is
    // 1 because the first point, set to (1, 2) earlier, stays when construction starts again.
    check({
        {"var w = new lyr.Way(); w.addPoint(new lyr.Point2D(0, 0)); w.addPoint(new lyr.Point2D(100, 0));"
         "w.setTotalTime(1000); [w.getPointInTime(250, 250).x, w.totalTime(), w.closed()].join()",
         "50,1000,false"},
        {"w.insertPoint(99, new lyr.Point2D(100, 100)); w.insertPoint(0, new lyr.Point2D(-5, 0));"
         "w.setPoint(9, new lyr.Point2D(7, 7)); w.removePoint(-1); w.removePoint(42); w.removePoint(1e12);"
         "w.wayPoints().length",
         "4"},
        {"w.setPoint(0, new lyr.Point2D(1, 2)); w.removePoint(3); w.wayPoints()[0].y + ',' + w.wayPoints().length",
         "2,3"},
        {"w.makeClosed(); var c = w.closed(); w.makeOpen(); w.setClosed(true); [c, w.closed()].join()", "true,true"},
        {"w.startConstruction(); w.addPoint(new lyr.Point2D(0, 0)); w.construct(); w.getPointInTime(0, 0).x", "1"},
        {"w.MajorId = 42; w.MinorId = 7; w.setObjectName('route');"
         "[w.MajorId, w.MinorId, w.objectName(), w.serializableName()].join()",
         "42,7,route,lyr::Way"},
        {"w.addPoint('x')", "TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::Point2D"},
        {"new LyrWay(1)", "Error: Function expects 0 arguments, but 1 given"},
    });
}

} // namespace
