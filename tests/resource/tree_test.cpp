/*
 * Tests the resource tree from loading JSON lists to unloading files. List entries become file and
 * resource objects through creators registered in the tree's factory; a list either goes under the
 * root as a whole or leaves the tree as it was, with its errors returned and also sent to the
 * error callback. Other tests cover files and archives found beside the executable, links and
 * references during an unload, subtrees, and the factory's types. The fixture writes callbacks
 * into one list of strings, so a test can compare the exact sequence of events.
 */
#include "resource/tree.h"

#include "resource/factory.h"
#include "resource/link.h"
#include "resource/resourcefile.h"
#include "resource/services.h"
#include "tar7z/tar7z.h"
#include "testresources.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

using namespace lyr::resource;
using lyrtest::OtherResource;
using lyrtest::TextResource;

// The members are public because the table lambdas use entry() and the file paths through a
// TreeTest&, which protected access from the derived test classes would not allow.
class TreeTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        s_exe = lyr::String(scratch.path("bin").c_str());
        // The archive test lets tar7z::Writer write straight into bin, so the folder is made here
        // instead of being left to ScratchFolder::write().
        std::filesystem::create_directories(scratch.path("bin"));
        // SetUp() runs more than once in ListsLoadAllOrNothing, so what an earlier round recorded
        // is dropped, and the new tree below replaces the old one.
        calls.clear();
        RendererHooks hooks;
        hooks.executableFolder = [](lyr::Renderer*) { return s_exe; };
        setRendererHooks(hooks);
        tree = lyr::makeRef<Tree>();
        tree->factory()->add("lyrtest::TextResource", new CreatorFor<TextResource>());
        tree->factory()->registerFileCreator("lyrtest::TextResource", new FileCreatorFor<ResourceFile>());
        // The three callbacks report the number of entries in the list, then the start and the
        // finish of each file. They capture this, so they must not run once the fixture is gone.
        tree->setOnLoad([this](uint32_t n) { calls.push_back("count " + std::to_string(n)); },
                        [this](const lyr::String& f) { calls.push_back("start " + std::string(f)); },
                        [this](const lyr::String& f) { calls.push_back("finish " + std::string(f)); });
        // The text is copied at once, because the error object is freed later, for example by
        // load() below.
        tree->setOnError([this](Error* e) { calls.push_back(std::string("error ") + e->what()); });
        a = scratch.write("a.txt", "A");
        b = scratch.write("b.txt", "B");
        // TextResource::load() returns false for exactly this content, which makes an entry that
        // fails although its file can be read.
        bad = scratch.write("bad.txt", "fail");
    }
    void TearDown() override { setRendererHooks(RendererHooks()); }

    // Builds one JSON object of a list. An empty name leaves the key out altogether, which is how
    // an entry without a name is made. Values are inserted without escaping, so they must not
    // contain quotes or backslashes.
    std::string entry(const std::string& file, const std::string& name, const std::string& type = "lyrtest::TextResource")
    {
        std::string text = R"({"type":")" + type + R"(","filename":")" + file + "\"";
        if (!name.empty())
            text += R"(,"name":")" + name + "\"";
        return text + "}";
    }
    // Loads a list and returns the error messages; an empty result means success. loadFromString()
    // hands its errors to the caller, so the texts are copied before the errors are freed.
    std::vector<std::string> load(const std::string& list)
    {
        std::vector<std::string> messages;
        ErrorList errors = tree->loadFromString(list.c_str());
        for (Error* error : errors)
            messages.push_back(error->what());
        lyr::util::free(errors);
        return messages;
    }

    lyrtest::ScratchFolder scratch{"tree"};
    lyr::Ref<Tree> tree;
    std::vector<std::string> calls;
    std::string a, b, bad;
    // Static because the hook lambda captures nothing and still has to reach it.
    static inline lyr::String s_exe;
};

// Each row loads one list into a fresh tree and compares errors, callbacks and what is left in the
// tree.
TEST_F(TreeTest, ListsLoadAllOrNothing)
{
    struct Case
    {
        const char* name;
        // A function instead of a string, since the list needs the paths of the files that SetUp()
        // writes.
        std::function<std::string(TreeTest&)> list;
        std::vector<std::string> errors;
        std::vector<std::string> calls;
        // Paths that must resolve after a successful load; rows with errors leave it empty because
        // nothing of their list may remain.
        std::vector<const char*> present;
    };
    // The calls show how far a list got. Text that is no JSON array gives an error without a
    // count; an entry with a malformed shape fails after the count but before a start; a failure
    // within a file is framed by its start and finish. Loading stops at the first failure: with a,
    // bad and b the count is 3, A finishes, BAD reports its error, and B is not started.
    const Case cases[] = {
        {"whitespace", [](TreeTest&) { return " \n\t\r "; }, {}, {}, {}},
        {"empty list", [](TreeTest&) { return "[]"; }, {}, {"count 0"}, {}},
        {"two entries", [](TreeTest& t) { return "[" + t.entry(t.a, "x/a") + "," + t.entry(t.b, "b") + "]"; },
         {},
         {"count 2", "start A", "finish A", "start B", "finish B"},
         {"x/a", "b"}},
        {"failing middle entry",
         [](TreeTest& t) { return "[" + t.entry(t.a, "a") + "," + t.entry(t.bad, "bad") + "," + t.entry(t.b, "b") + "]"; },
         {"Cannot load or reload resource \"bad\""},
         {"count 3", "start A", "finish A", "start BAD", "error Cannot load or reload resource \"bad\"", "finish BAD"},
         {}},
        {"duplicate names",
         [](TreeTest& t) { return "[" + t.entry(t.a, "same") + "," + t.entry(t.b, "same") + "]"; },
         {"Cannot load resource \"same\", which is already exists in current database"},
         {"count 2", "start A", "finish A", "start B",
          "error Cannot load resource \"same\", which is already exists in current database", "finish B"},
         {}},
        {"not JSON", [](TreeTest&) { return "[{"; }, {"Failed to parse JSON"}, {"error Failed to parse JSON"}, {}},
        {"object instead of array", [](TreeTest&) { return R"({"type":"x"})"; },
         {"Malformed entry {\n    \"type\":\"x\"\n}, please consider revising"},
         {"error Malformed entry {\n    \"type\":\"x\"\n}, please consider revising"},
         {}},
        {"type is a number", [](TreeTest&) { return R"([{"type":1,"filename":"f"}])"; },
         {"Malformed entry {\n    \"filename\":\"f\",\n    \"type\":1\n}, please consider revising"},
         {"count 1", "error Malformed entry {\n    \"filename\":\"f\",\n    \"type\":1\n}, please consider revising"},
         {}},
        {"element is a string", [](TreeTest&) { return R"(["x"])"; },
         {"Malformed entry \"x\", please consider revising"},
         {"count 1", "error Malformed entry \"x\", please consider revising"},
         {}},
        {"no name", [](TreeTest& t) { return "[" + t.entry(t.a, "") + "]"; },
         {"A resource with type  \"lyrtest::TextResource\" has no type. Please review your JSON source and name it"},
         {"count 1", "start A",
          "error A resource with type  \"lyrtest::TextResource\" has no type. Please review your JSON source and name it",
          "finish A"},
         {}},
        {"sprite options have no file", [](TreeTest& t) { return "[" + t.entry(t.a, "s", "lyr::Sprite2D::Options") + "]"; },
         {"Cannot load file type with name \"lyr::Sprite2D::Options\""},
         {"count 1", "start A", "error Cannot load file type with name \"lyr::Sprite2D::Options\"", "finish A"},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // gtest has already called SetUp() once for the test; calling it again for each row gives
        // a new tree, factory and call list. The TearDown() at the end of the row pairs with it,
        // and resetting the hooks once more afterwards changes nothing.
        SetUp();
        std::string list = c.list(*this);
        // File names in the calls are shortened to the stem, upper case, for readability.
        EXPECT_EQ(load(list), c.errors);
        for (std::string& call : calls)
        {
            for (const auto& [path, label] : {std::pair{bad, "BAD"}, std::pair{a, "A"}, std::pair{b, "B"}})
            {
                // Calls without a path, such as "count 2", pass through unchanged.
                const size_t at = call.find(path);
                if (at != std::string::npos)
                    call.replace(at, path.size(), label);
            }
        }
        EXPECT_EQ(calls, c.calls);
        for (const char* path : c.present)
            EXPECT_NE(tree->get<TextResource>(path), nullptr) << path;
        if (!c.errors.empty())
        {
            // Whatever was loaded before the failing entry is undone as well: in the row with the
            // bad middle entry, "a" had already finished and still must not leave a resource, a
            // folder or a file behind.
            EXPECT_FALSE(tree->root()->hasResources());
            EXPECT_FALSE(tree->root()->hasFolders());
            EXPECT_TRUE(tree->files().empty());
        }
        // The temporary root exists only during a load; it has to be gone after success and
        // failure alike.
        EXPECT_EQ(tree->temporaryRoot(), nullptr);
        TearDown();
    }
}

// A clash with the root is handled differently from a duplicate inside one list: the load does not
// stop at the first one but reports both "a" and "b".
TEST_F(TreeTest, NamesClashingWithTheRootFailAtTheEnd)
{
    ASSERT_TRUE(load("[" + entry(a, "a") + "," + entry(b, "b") + "]").empty());
    calls.clear();
    const std::string c = scratch.write("c.txt", "C");
    // The order of clash errors follows the folder's own order.
    std::vector<std::string> errors = load("[" + entry(b, "b") + "," + entry(c, "c") + "," + entry(a, "a") + "]");
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, (std::vector<std::string>{"Cannot load resource \"a\", which is already exists in current database",
                                        "Cannot load resource \"b\", which is already exists in current database"}));
    // c has a free name and still is not kept, because the list fails as a whole; the two files
    // are those of the first load.
    EXPECT_EQ(tree->resource("c"), nullptr);
    EXPECT_EQ(tree->files().size(), 2u);
}

TEST_F(TreeTest, FileFallbacksAndListFolder)
{
    // A relative list path missing here is read next to the executable.
    scratch.write("bin/list.json", "[" + entry(a, "a") + "]");
    // tryLoadFromFile() returns the error text, so an empty Maybe is success. The entry itself has
    // an absolute path and does not depend on where the list was found.
    EXPECT_FALSE(tree->tryLoadFromFile("list.json").exists());
    EXPECT_NE(tree->resource("a"), nullptr);
    EXPECT_EQ(tree->listFolder(), "");

    // An absolute list names its files relative to its folder.
    scratch.write("lists/data/d.txt", "D");
    // data/d.txt exists only under lists, so loading it proves that the name was resolved against
    // the folder of the list file.
    const std::string list = scratch.write("lists/l.json", "[" + entry("data/d.txt", "d") + "]");
    EXPECT_FALSE(tree->tryLoadFromFile(list.c_str()).exists());
    auto* d = tree->get<TextResource>("d");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->text, "D");

    EXPECT_EQ(tree->tryLoadFromFile("nowhere.json").valueOr(""), "Cannot load file \"nowhere.json\"");
    // The failure is both returned as text and sent to the error callback.
    EXPECT_EQ(calls.back(), "error Cannot load file \"nowhere.json\"");
}

TEST_F(TreeTest, ArchivesAreReadOnceUnlessForced)
{
    tar7z::Archive archive;
    ASSERT_TRUE(archive.add("e.txt", std::vector<char>{'E'}, true));
    const std::string path = scratch.path("bin/pack.tar");
    ASSERT_EQ(tar7z::Writer().write(path, archive), tar7z::Ok);

    // pack.tar is a relative name and lies under bin, so it is found through the executable's
    // folder. The last argument forces a new read from disk.
    tar7z::Entry* first = tree->archiveEntry("pack.tar", "e.txt", false);
    ASSERT_NE(first, nullptr);
    // Once the file is gone, a cached answer and a fresh read can be told apart: without force the
    // same entry comes back, with force there is none.
    std::filesystem::remove(path);
    EXPECT_EQ(tree->archiveEntry("pack.tar", "e.txt", false), first); // from the cache
    EXPECT_EQ(tree->archiveEntry("pack.tar", "e.txt", true), nullptr); // gone from disk

    // Stores the same entry name again with other contents, so that 'E' and 'F' tell which read an
    // entry came from.
    ASSERT_TRUE(archive.add("e.txt", std::vector<char>{'F'}, true));
    ASSERT_EQ(tar7z::Writer().write(path, archive), tar7z::Ok);
    tar7z::Entry* second = tree->archiveEntry("pack.tar", "e.txt", true);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(first->contents()[0], 'E'); // the earlier entry stays usable
    EXPECT_EQ(second->contents()[0], 'F');

    // Archive entries in a list: types that cannot load from archives are refused up front.
    EXPECT_TRUE(load("[" + entry("tar7z:8:  pack.tar/e.txt", "e") + "]").empty());
    // TextResource asks for the archive without force, so it gets the copy left by the last forced
    // read, whose entry holds "F". The 8 in the name is the length of "pack.tar".
    EXPECT_EQ(tree->get<TextResource>("e")->text, "F");
    // OtherResource does not override supportsLoadingFromTar7z(), so it is refused here. The entry
    // also has no name, but the archive check comes first, as the message about the file shows.
    tree->factory()->add("lyrtest::OtherResource", new CreatorFor<OtherResource>());
    tree->factory()->registerFileCreator("lyrtest::OtherResource", new FileCreatorFor<ResourceFile>());
    EXPECT_EQ(load("[" + entry("tar7z:8:  pack.tar/e.txt", "", "lyrtest::OtherResource") + "]"),
              (std::vector<std::string>{"Resource \"tar7z:8:  pack.tar/e.txt\" cannot be loaded from archive"}));
}

// An archive that cannot be read (a folder, an empty name that lands on the executable's folder, a folder given
// as a plain file) is a load error of its entry, never an exception out of the list.
TEST_F(TreeTest, UnreadableArchivesAndFilesAreLoadErrors)
{
    const std::string folder = scratch.path("bin");
    // The length prefix covers the folder's full path, so the folder itself is taken as the
    // archive and "e.txt" as the entry within it.
    const std::string archiveInFolder = "tar7z:" + std::to_string(folder.size()) + ":  " + folder + "/e.txt";
    // In the second row a length of 0 gives an empty archive name and the slash is the skipped
    // character, leaving "e.txt". In the third a length of 1 takes just "." as the archive. The
    // last row has no archive at all and names a folder where a file is expected.
    const struct
    {
        const char* name;
        std::string file;
    } cases[] = {
        {"archive path names a folder", archiveInFolder},
        {"empty archive path", "tar7z:0:  /e.txt"},
        {"relative archive path naming the executable's folder", "tar7z:1:  ./e.txt"},
        {"plain file path names a folder", folder},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> messages;
        // An escaping exception is reported for its row and the loop goes on; messages would then
        // be empty and fail the next check too.
        EXPECT_NO_THROW(messages = load("[" + entry(c.file, "e") + "]"));
        EXPECT_EQ(messages, (std::vector<std::string>{"Cannot load or reload resource \"e\""}));
        EXPECT_EQ(tree->root()->resource("e"), nullptr);
    }
}

TEST_F(TreeTest, UnloadRespectsLinksAndOtherHolders)
{
    // Switched on before the loads, because a link can only hold back an unload when the resource
    // has recorded it.
    tree->setStoreLinks(true);
    // The third entry makes this list fail with one error. The same two names load in the next
    // line, which would clash if the failed list had left anything behind.
    ASSERT_TRUE(load("[" + entry(a, "a") + "," + entry(b, "b") + "," + entry(bad, "") + "]").size() == 1u);
    ASSERT_TRUE(load("[" + entry(a, "a") + "," + entry(b, "b") + "]").empty());
    Link<TextResource> link;
    link.setTree(tree.get());
    link.setPath("a");
    // Resolves the link, so that the resource counts as referenced when the unload is tried.
    ASSERT_NE(link.get(), nullptr);
    // A recorded link blocks the unload, and the refusal leaves the resource where it was.
    EXPECT_FALSE(tree->unload(a.c_str()));
    EXPECT_NE(tree->resource("a"), nullptr);
    // With an empty path the link lets go of the resource, which clears the way for the unload.
    link.setPath("");

    // An ordinary reference, unlike a recorded link, does not hold back the unload: the tree gives
    // up its share and the count falls to the one held here.
    lyr::Ref<TextResource> held(tree->get<TextResource>("a"));
    EXPECT_TRUE(tree->unload(a.c_str()));
    EXPECT_EQ(tree->resource("a"), nullptr);
    EXPECT_EQ(held->text, "A"); // released, not destroyed: the holder keeps it
    EXPECT_EQ(held->refsCount(), 1);
    // The file is no longer known after the first unload, so a second one reports false, as does a
    // null file.
    EXPECT_FALSE(tree->unload(a.c_str()));
    EXPECT_FALSE(tree->unload(static_cast<ResourceFile*>(nullptr)));
}

TEST_F(TreeTest, UnreachableNamesBelongToTheirFile)
{
    // Reset because the counter is shared by the process; the checks below rely on absolute
    // numbers.
    lyrtest::CountedResource::alive = 0;
    tree->factory()->add("lyrtest::CountedResource", new CreatorFor<lyrtest::CountedResource>());
    tree->factory()->registerFileCreator("lyrtest::CountedResource", new FileCreatorFor<ResourceFile>());
    // "///" contains no name, so there is no place for the resource in the folders. The load
    // succeeds all the same, and the resource is alive without being found under the root.
    ASSERT_TRUE(load("[" + entry(a, "///", "lyrtest::CountedResource") + "]").empty());
    EXPECT_EQ(lyrtest::CountedResource::alive, 1);
    EXPECT_FALSE(tree->root()->hasResources());
    // The file is what leads to the resource, so unloading the file destroys it: alive goes from 1
    // to 0.
    EXPECT_TRUE(tree->unload(a.c_str()));
    EXPECT_EQ(lyrtest::CountedResource::alive, 0);

    // Kept until the tree goes, and freed with it; freed at once when its list fails.
    ASSERT_TRUE(load("[" + entry(a, "", "lyrtest::CountedResource").insert(1, R"("name":"/",)") + "]").empty());
    EXPECT_EQ(lyrtest::CountedResource::alive, 1);
    // The second entry fails, so the resource already made for "/" is freed with its list. The
    // count of 1 that remains is the resource of the list before.
    load("[" + entry(b, "/", "lyrtest::CountedResource") + "," + entry(bad, "x") + "]");
    EXPECT_EQ(lyrtest::CountedResource::alive, 1);
    // Drops the only Ref to the tree, which destroys the tree and the resource still kept by its
    // file.
    tree = nullptr;
    EXPECT_EQ(lyrtest::CountedResource::alive, 0);
}

TEST_F(TreeTest, SubtreesAndClassLookups)
{
    lyr::Ref<Tree> sub = lyr::makeRef<Tree>();
    lyr::Ref<Tree> leaf = lyr::makeRef<Tree>();
    // "p" holds an OtherResource here and a TextResource in the subtree, so a look-up by class and
    // one by path alone give different answers.
    tree->root()->addResource("p", new OtherResource(), true);
    auto* inSub = new TextResource();
    sub->root()->addResource("p", inSub, true);
    auto* inLeaf = new TextResource();
    leaf->root()->addResource("q", inLeaf, true);

    EXPECT_TRUE(tree->addSubtree(sub.get()));
    EXPECT_FALSE(tree->addSubtree(sub.get()));
    // A refused second add takes no reference: one belongs to the local Ref and one to the parent
    // tree.
    EXPECT_EQ(sub->refsCount(), 2);
    EXPECT_TRUE(sub->addSubtree(leaf.get()));
    EXPECT_FALSE(leaf->addSubtree(tree.get())); // would close a cycle
    EXPECT_FALSE(tree->addSubtree(tree.get()));
    EXPECT_FALSE(tree->addSubtree(nullptr));

    // The search by class passes over the root's "p" and goes on into the subtree; "q" is found
    // two levels down, through sub into leaf.
    EXPECT_EQ(tree->get<TextResource>("p"), inSub);
    EXPECT_NE(tree->resource("p"), inSub); // the root's resource of any class wins
    EXPECT_EQ(tree->get<TextResource>("q"), inLeaf);
    EXPECT_EQ(tree->get<TextResource>("none"), nullptr);

    tree->removeSubtree(sub.get());
    // The repeated call finds nothing to remove and must not release again, or the local Ref would
    // lose its own reference; the count stays at 1.
    tree->removeSubtree(sub.get());
    EXPECT_EQ(sub->refsCount(), 1);
    EXPECT_EQ(tree->get<TextResource>("p"), nullptr);
}

TEST_F(TreeTest, FactoryTypes)
{
    struct Maker
    {
        // Static, so that its address is an ordinary function pointer, as passed to
        // registerCreator() below.
        static Resource* text() { return new TextResource(); }
    };
    // The built-in creator is registered just while the factory is constructed and taken out right
    // after. The first row still expects a resource, so a factory picks up the built-ins at
    // construction and keeps them.
    builtins::registerCreator("lyr::Texture", &Maker::text);
    Factory factory;
    builtins::unregister("lyr::Texture");

    struct Case
    {
        const char* type;
        bool resource;
        bool file;
    };
    // Resource and file creators are separate: the two fonts have a file but no resource creator.
    // "lyr::texture" differs from the first row only in case and is unknown, so type names are
    // case-sensitive.
    const Case cases[] = {
        {"lyr::Texture", true, true},
        {"lyr::TextureMappedFont", false, true},
        {"lyr::freetype::Font", false, true},
        {"lyr::irrklang::Sound", false, false},
        {"lyr::resource::TextureAtlasFile", false, false}, // its area has not registered it
        {"lyr::texture", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // The caller owns what the factory makes; an unknown type gives null, which unique_ptr
        // accepts.
        std::unique_ptr<Resource> resource(factory.create(c.type));
        std::unique_ptr<ResourceFile> file(factory.fileByType(c.type));
        EXPECT_EQ(resource != nullptr, c.resource);
        EXPECT_EQ(file != nullptr, c.file);
        if (file) {
            // A file comes from the factory without a name, which has to be set afterwards.
            EXPECT_TRUE(file->name().empty());
        }
    }

    // A file creator without a resource creator: the plain file's own load reports it.
    tree->factory()->registerFileCreator("lyr::freetype::Font", new FileCreatorFor<ResourceFile>());
    EXPECT_EQ(load("[" + entry("f.ttf", "f", "lyr::freetype::Font") + "]"),
              (std::vector<std::string>{"A file of name does not implement  \"f.ttf\" loading of type"}));

    // A second creator replaces the first; a null one is ignored.
    tree->factory()->add("lyrtest::TextResource", new CreatorFor<OtherResource>());
    tree->factory()->add("lyrtest::TextResource", nullptr);
    std::unique_ptr<Resource> made(tree->factory()->create("lyrtest::TextResource"));
    // className() comes from the object and not from the name asked for, so it shows which creator
    // ran: the replacement, still in force after the null one.
    EXPECT_EQ(made->className(), "lyrtest::OtherResource");
}

} // namespace
