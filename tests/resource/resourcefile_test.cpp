/*
 * Tests how resource files are named, read, compared and reloaded. A name is parsed into a plain
 * path or into an archive and an entry inside it; contents then come from the given path, from
 * beside the executable or out of a tar archive. Later tests check how old and new resource lists
 * are split into additions, replacements and removals, and that a reload swaps the resource and
 * moves its links, or leaves the old one in place when it fails. The fixture's hook places the
 * executable's folder inside a scratch folder.
 */
#include "resource/resourcefile.h"

#include "resource/factory.h"
#include "resource/link.h"
#include "resource/services.h"
#include "resource/tree.h"
#include "tar7z/tar7z.h"
#include "testresources.h"

#include <gtest/gtest.h>

namespace
{

using namespace lyr::resource;
using lyrtest::TextResource;

TEST(ResourceFileIdentifierTest, Parse)
{
    struct Case
    {
        const char* text;
        bool valid;
        // 0 for a plain name, 1 for a tar7z name; it is set even when the rest of the name turns
        // out malformed.
        int type;
        const char* archive;
        const char* path;
    };
    // After "tar7z:" comes the length of the archive name, a colon and two characters that are
    // skipped; then the archive name, one skipped character and the entry path. With 8,
    // "data.tar/a.png" splits into "data.tar" and "a.png"; with 9 the slash joins the archive
    // name, the "a" is skipped and ".png" remains. A missing number counts as 0. A length beyond
    // the text, a number with letters and an empty entry path are invalid.
    const Case cases[] = {
        {"images/a.png", true, 0, "", "images/a.png"},
        {"", true, 0, "", ""},
        {"tar7z:8:  data.tar/a.png", true, 1, "data.tar", "a.png"},
        {"tar7z:0:__|x", true, 1, "", "x"},
        {"tar7z::__|x", true, 1, "", "x"},
        {"tar7z:9:  data.tar/a.png", true, 1, "data.tar/", ".png"},
        {"tar7z:80:  data.tar/a.png", false, 1, "", ""},
        {"tar7z:8x:  data.tar/a.png", false, 1, "", ""},
        {"tar7z:8", false, 1, "", ""},
        {"tar7z:8:  data.tar/", false, 1, "data.tar", ""},
        {"tar7z:8:  data.tar", false, 1, "data.tar", ""},
        {"tar7z:99999999999999999999999:  x", false, 1, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ResourceFileIdentifier id;
        ResourceFileIdentifier::parse(c.text, id);
        EXPECT_EQ(id.valid, c.valid);
        EXPECT_EQ(id.type, c.type);
        EXPECT_EQ(id.archive, c.archive);
        // A failed parse may already have filled in the archive, so that is compared in each row,
        // but the path has a defined value only when the name is valid.
        if (c.valid) {
            EXPECT_EQ(id.path, c.path);
        }
    }
    // An empty name is invalid when given to the constructor but valid when set through setName(),
    // as it is in the table above.
    EXPECT_FALSE(ResourceFile("").rfi().valid);
    ResourceFile named("x");
    named.setName("");
    EXPECT_TRUE(named.rfi().valid);
}

class ResourceFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RendererHooks hooks;
        hooks.executableFolder = [](lyr::Renderer*) { return s_exe; };
        setRendererHooks(hooks);
        // The hook reads s_exe when it is called, so it may be filled in after the hooks are
        // installed. It is static because the lambda captures nothing.
        s_exe = lyr::String(scratch.path("bin").c_str());
        tree = lyr::makeRef<Tree>();
        // Two registrations under one type name: the first makes the resource, the second the file
        // object that loads it.
        tree->factory()->add("lyrtest::TextResource", new CreatorFor<TextResource>());
        tree->factory()->registerFileCreator("lyrtest::TextResource", new FileCreatorFor<ResourceFile>());
    }
    void TearDown() override { setRendererHooks(RendererHooks()); }

    lyrtest::ScratchFolder scratch{"file"};
    lyr::Ref<Tree> tree;
    static inline lyr::String s_exe;
};

TEST_F(ResourceFileTest, ReadsWithFallbacks)
{
    scratch.write("bin/only-next-to-exe.txt", "exe");
    const std::string absolute = scratch.write("abs.txt", "absolute");
    tar7z::Archive archive;
    // The zero byte in the middle shows whether contents are read by length or cut off like a C
    // string.
    ASSERT_TRUE(archive.add("e.bin", std::vector<char>{'a', '\0', 'b'}, true));
    ASSERT_EQ(tar7z::Writer().write(scratch.path("bin/data.tar"), archive), tar7z::Ok);

    struct Case
    {
        std::string name;
        bool exists;
        // Built with an explicit length where the contents hold a zero byte; from a plain literal
        // only the "a" would arrive.
        std::string contents;
    };
    // The first file exists under bin alone, so reading it proves the retry beside the executable.
    // The archive lies there too, so its relative name takes the same retry.
    const Case cases[] = {
        {"only-next-to-exe.txt", true, "exe"},
        {absolute, true, "absolute"},
        {scratch.path("only-next-to-exe.txt"), false, ""}, // absolute: not retried
        {"missing.txt", false, ""},
        {"tar7z:8:  data.tar/e.bin", true, std::string("a\0b", 3)},
        {"tar7z:8:  data.tar/none", false, ""},
        {"tar7z:80:  data.tar/e.bin", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResourceFile file(lyr::String(c.name.c_str(), int32_t(c.name.size())));
        file.setTree(tree.get());
        const lyr::Maybe<lyr::String> read = file.tryReadToString(false);
        EXPECT_EQ(read.exists(), c.exists);
        if (c.exists) {
            EXPECT_EQ(std::string(read.value()), c.contents);
        }
    }
}

TEST_F(ResourceFileTest, DiffResourcesLists)
{
    TextResource a, b, c, d, e;
    const ResourceList oldList = {{"x", &a}, {"y", &b}, {"z", &c}};
    const ResourceList newList = {{"y", &d}, {"w", &e}, {"y", &e}};
    ResourceList toAdd, toReplace, toRemove;
    // "y" is in both lists, so its first new entry replaces the old one. The second "y" finds no
    // old partner left and counts as an addition, like "w". "x" and "z" have no new entry and are
    // to be removed.
    ResourceFile::diffResourcesLists(oldList, newList, toAdd, toReplace, toRemove);
    EXPECT_EQ(toReplace, (ResourceList{{"y", &d}}));
    EXPECT_EQ(toAdd, (ResourceList{{"w", &e}, {"y", &e}}));
    EXPECT_EQ(toRemove, (ResourceList{{"x", &a}, {"z", &c}}));

    // Only a records a link, so of the two resources to be removed just "x" becomes an error.
    a.enableStoringLinks();
    Link<TextResource> link;
    link.attach(&a);
    ErrorList errors;
    ResourceFile::convertReferencedOptionsToBeRemovedToErrors(toRemove, errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_STREQ(errors[0]->what(), "Cannot delete resource \"x\", which is referenced in database");
    lyr::util::free(errors);
    link.attach(nullptr);
}

TEST_F(ResourceFileTest, ReloadSwapsAndHandsLinksOver)
{
    const std::string path = scratch.write("r.txt", "one");
    // Switched on before loading, so that the resource records the link which the reload has to
    // hand over.
    tree->setStoreLinks(true);
    const lyr::String list = lyr::String(R"([{"type":"lyrtest::TextResource","filename":")") + path.c_str() +
                             R"(","name":"r","force_archive_reload":false}])";
    ErrorList errors = tree->loadFromString(list);
    ASSERT_TRUE(errors.empty()) << errorsToString(errors).valueOr("");
    auto* before = tree->get<TextResource>("r");
    ASSERT_NE(before, nullptr);
    Link<TextResource> link;
    link.setTree(tree.get());
    link.setPath("r");
    ASSERT_EQ(link.get(), before);

    scratch.write("r.txt", "two");
    ResourceFile* file = tree->file(path.c_str());
    ASSERT_NE(file, nullptr);
    // An empty Maybe means success; a failure comes back as the message text.
    EXPECT_FALSE(file->tryReload().exists());
    auto* after = tree->get<TextResource>("r");
    // before is compared as an address and not read, since the reload has replaced that object.
    ASSERT_NE(after, before);
    EXPECT_EQ(after->text, "two");
    EXPECT_EQ(link.resource(), after);
    EXPECT_EQ(file->resources()[0], after);
    EXPECT_EQ(after->file(), file);
    // A key already present keeps its value.
    EXPECT_EQ(after->options()->get("force_archive_reload").serialize(), "false");

    // A failing reload leaves everything as it was.
    scratch.write("r.txt", "fail");
    EXPECT_EQ(file->tryReload().valueOr(""), "Cannot load or reload resource \"r\"");
    EXPECT_EQ(tree->get<TextResource>("r"), after);

    // Without a path in the tree: anonymous-resource error, the old resource stays in the file.
    after->addRef();
    tree->root()->removeResource("r", true);
    EXPECT_EQ(file->tryReload().valueOr(""),
              "A resource with type  \"lyrtest::TextResource\" has no type. Please review your JSON source and name it");
    EXPECT_EQ(file->resources()[0], after);
    link.attach(nullptr);
    after->delRef();
}

// No f.snd is written here, yet the plain ResourceFile answers that loading is not implemented
// rather than that the file is missing.
TEST_F(ResourceFileTest, BaseLoadIsNotImplemented)
{
    ResourceFile file("f.snd");
    EXPECT_EQ(file.tryLoad(tree.get()).valueOr(""), "A file of name does not implement  \"f.snd\" loading of type");
}

} // namespace
