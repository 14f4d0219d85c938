/*
 * Checks how a JSON texture atlas is loaded into a resource tree, reloaded and unloaded. The tests
 * write a small BMP and an atlas document into a folder of their own, load the document through
 * the tree or through a TextureAtlasFile made by hand, and then look at what the root holds: a
 * texture, and a Sprite2D::Options for each entry. Errors come back as heap objects, which
 * report() turns into strings and deletes. Reload tests overwrite the same atlas.json between
 * steps, so their steps depend on each other's order.
 */
#include "textureatlas/textureatlasfile.h"

#include "core/refcountable.h"
#include "imageformats/decoders.h"
#include "resource/factory.h"
#include "resource/link.h"
#include "resource/tree.h"
#include "scene/sprite2d.h"
#include "tar7z/tar7z.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using lyr::Rect2D;
using lyr::Texture;
using lyr::resource::ErrorList;
using lyr::resource::TextureAtlasFile;
using lyr::resource::Tree;
using Options = lyr::Sprite2D::Options;

namespace
{

const char* const AtlasType = "lyr::resource::TextureAtlasFile";

// The class names of the errors and their messages; the errors are deleted.
struct Reported
{
    // The two vectors run in parallel: messages[i] belongs to classes[i], in the order of the
    // error list.
    std::vector<std::string> classes;
    std::vector<std::string> messages;
};

// Copies the name and text out of each error before deleting it. The pointers in the caller's list
// dangle afterwards, so a list may be passed here once.
Reported report(const ErrorList& errors)
{
    Reported r;
    for (lyr::resource::Error* e : errors)
    {
        r.classes.push_back(e->metaData()->name());
        r.messages.push_back(e->what());
        delete e;
    }
    return r;
}

// Builds the name under which a file inside an archive is loaded. The number is the length of the
// archive path, which tells where the path ends although it contains slashes itself. Archive
// /t/a.tar with entry img.bmp gives "tar7z:8:  /t/a.tar/img.bmp"; the two spaces belong to the
// format.
std::string archiveId(const std::string& archive, const std::string& entry)
{
    return "tar7z:" + std::to_string(archive.size()) + ":  " + archive + "/" + entry;
}

class AtlasTest : public ::testing::Test
{
protected:
    // Runs once for the suite. The tree finds the atlas class by its type name and the atlas makes
    // a texture, so both registrations must come before the first load.
    static void SetUpTestSuite()
    {
        lyr::registerTextureResourceTypes();
        lyr::resource::registerTextureAtlasFileType();
    }

    void SetUp() override
    {
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders. Leftovers under a reused id are cleared before the folder is made.
        m_folder = std::filesystem::temp_directory_path() /
                   ("lyr_atlas_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        tree = lyr::makeRef<Tree>();
    }
    void TearDown() override
    {
        tree = nullptr;
        std::filesystem::remove_all(m_folder);
    }

    std::string path(const std::string& relative) const { return (m_folder / relative).string(); }

    // Creates missing parent folders and replaces an existing file, which is how the reload tests
    // change an atlas under an unchanged name. The temporary stream is closed by the end of its
    // statement, so the file can be read once this returns.
    std::string write(const std::string& relative, const std::string& text) const
    {
        const std::filesystem::path file = m_folder / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

    // A 4 x 2 picture; the colour key (255, 0, 255) sits at (0, 0) and (3, 0).
    static std::vector<unsigned char> picture()
    {
        std::vector<unsigned char> rgb = {255, 0, 255, 10, 20, 30, 40, 50, 60, 255, 0, 255,
                                          1,   2, 3,   4,  5,  6,  7,  8,  9,  11,  12, 13};
        // This overload returns the BMP as bytes, so the same picture can go into a plain file or
        // into an archive.
        return lyr::imageformats::dumpToBMP(4, 2, 3, rgb.data());
    }

    std::string writeImage(const std::string& relative) const
    {
        const std::vector<unsigned char> bytes = picture();
        return write(relative, std::string(bytes.begin(), bytes.end()));
    }

    // An atlas of the texture "t" with the entries a (a colour key over the left half) and b.
    static std::string atlasText(const std::string& file, const std::string& aRect = "0;0;2;2",
                                 bool withB = true, const std::string& extra = "")
    {
        // The parameters go into the JSON without escaping, so they must hold no quotes or
        // backslashes that would break a string. extra lands between two members and has to bring
        // its own trailing comma, as in "no-mipmaps":1, for example. Entry a covers the left half
        // of the 4 x 2 picture by default, and b, at 2;0;2;2, the right half.
        std::string text = R"({"resource":"t","file":")" + file + R"(",)" + extra + R"("atlas":[)" +
                           R"({"name":"a","size":"20;10","texrect":")" + aRect + R"(","transparent":"255;0;255"})";
        // The separating comma comes with b, so the array stays valid JSON when b is left out.
        if (withB)
            text += R"(,{"name":"b","size":"5;6","texrect":"2;0;2;2"})";
        return text + "]}";
    }

    // The empty Maybe means that no resource name is given: the names come from the document. The
    // caller has to pass the returned errors to report() or they leak.
    ErrorList loadAtlas(const std::string& atlasPath)
    {
        return tree->load(AtlasType, atlasPath, lyr::Maybe<lyr::String>());
    }

    TextureAtlasFile* atlas(const std::string& atlasPath) const
    {
        return dynamic_cast<TextureAtlasFile*>(tree->file(atlasPath));
    }

    // Gives null both when the name is missing and when another class holds it, so a null result
    // alone does not prove that the name is free.
    template <typename T>
    T* at(const std::string& name) const
    {
        return dynamic_cast<T*>(tree->root()->resource(name));
    }

    // The opacity byte of the pixel (x, y).
    static int alphaAt(const Texture* t, unsigned x, unsigned y)
    {
        // Needs a loaded texture with 32-bit pixels and checks no bounds. In the 4-wide picture
        // the pixel (3, 0) has its opacity at byte (0 * 4 + 3) * 4 + 3 = 15.
        return t->m_buffer->buffer()[(y * t->m_width + x) * 4 + 3];
    }

    std::filesystem::path m_folder;
    lyr::Ref<Tree> tree;
};

} // namespace

TEST_F(AtlasTest, RefusedDocumentsLeaveTheTreeEmpty)
{
    const std::string image = writeImage("img.bmp");
    const std::string good = atlasText(image);
    // Stops inside the open array; the cases append their entries and the closing "]}".
    const std::string head = R"({"resource":"t","file":")" + image + R"(","atlas":[)";
    struct Case
    {
        const char* name;
        std::string text; // empty name: no atlas file at all
        std::vector<std::string> classes;
        std::string inFirstMessage;
    };
    // The number of errors matters as well as their class. Missing members end the check at the
    // first bad entry, so entries two and four give one error, naming "second". Name clashes are
    // collected: "t", "/t/" and the bare 7 give three errors. Names are compared as paths without
    // empty parts, so "x//a/" repeats "x/a".
    const Case cases[] = {
        {"unreadable", "", {"lyr::resource::FileLoadError"}, "missing.json"},
        {"empty", "", {"lyr::resource::EmptyTextureAtlas"}, ""},
        {"white space", " \t\r\n ", {"lyr::resource::EmptyTextureAtlas"}, ""},
        {"text after the document", good + " x", {"lyr::resource::JSONParseError"}, ""},
        {"no atlas", R"({"resource":"t","file":"img.bmp"})", {"lyr::resource::MalformedResourceEntry"}, "img.bmp"},
        {"no resource", R"({"file":"img.bmp","atlas":[]})", {"lyr::resource::MalformedResourceEntry"}, "img.bmp"},
        {"no file", R"({"resource":"t","atlas":[]})", {"lyr::resource::MalformedResourceEntry"}, "\"t\""},
        {"atlas is an object", R"({"resource":"t","file":"img.bmp","atlas":{"k":"v"}})",
         {"lyr::resource::MalformedResourceEntry"}, "\"k\""},
        {"entries two and four lack texrect",
         head + R"({"name":"a","size":"1;1","texrect":"0;0;1;1"},{"name":"second","size":"1;1"},)" +
             R"({"name":"c","size":"1;1","texrect":"0;0;1;1"},{"name":"fourth","size":"1;1"}]})",
         {"lyr::resource::MalformedResourceEntry"}, "second"},
        {"entry named like the texture, later entries still examined",
         head + R"({"name":"t","size":"1;1","texrect":"0;0;1;1"},{"name":"ok","size":"1;1","texrect":"0;0;1;1"},)" +
             R"({"name":"/t/","size":"1;1","texrect":"0;0;1;1"},7]})",
         {"lyr::resource::MalformedResourceEntry", "lyr::resource::MalformedResourceEntry",
          "lyr::resource::MalformedResourceEntry"},
         "\"t\""},
        {"name repeated in the file",
         head + R"({"name":"a","size":"1;1","texrect":"0;0;1;1"},{"name":"x/a","size":"1;1","texrect":"0;0;1;1"},)" +
             R"({"name":"a","size":"2;2","texrect":"0;0;1;1"},{"name":"x//a/","size":"1;1","texrect":"0;0;1;1"}]})",
         {"lyr::resource::ResourceAlreadyExists", "lyr::resource::ResourceAlreadyExists"}, "a"},
        {"name no folder can hold", head + R"({"name":"//","size":"1;1","texrect":"0;0;1;1"}]})",
         {"lyr::resource::MalformedResourceEntry"}, "name"},
        {"image missing", atlasText(path("nothing.bmp")), {"lyr::resource::ResourceLoadError"}, "t"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case name selects the behaviour here: "unreadable" writes no file. Under another
        // name its empty text would be written and give EmptyTextureAtlas instead.
        const std::string file =
            std::string(c.name) == "unreadable" ? path("missing.json") : write("atlas.json", c.text);
        const Reported r = report(loadAtlas(file));
        EXPECT_EQ(r.classes, c.classes);
        if (!r.messages.empty())
        {
            EXPECT_NE(r.messages[0].find(c.inFirstMessage), std::string::npos) << r.messages[0];
        }
        // The tree is shared by all the cases, so anything left behind would also disturb the next
        // one. The folder check matters for names like "x/a", which must not leave a folder x.
        EXPECT_FALSE(tree->root()->hasResources());
        EXPECT_FALSE(tree->root()->hasFolders());
        EXPECT_TRUE(tree->files().empty());
    }
}

TEST_F(AtlasTest, LoadsTheTextureAndOneOptionsResourcePerEntry)
{
    const std::string image = writeImage("img.bmp");
    const std::string file = write("atlas.json", atlasText(image));
    ASSERT_TRUE(report(loadAtlas(file)).classes.empty());

    TextureAtlasFile* atlasFile = atlas(file);
    ASSERT_NE(atlasFile, nullptr);
    Texture* t = at<Texture>("t");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(atlasFile->imageFile(), nullptr);
    EXPECT_EQ(atlasFile->imageFile()->name(), image);
    EXPECT_EQ(t->file(), atlasFile->imageFile());
    EXPECT_TRUE(t->m_build_mipmaps);

    Options* a = at<Options>("a");
    Options* b = at<Options>("b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->Texture, "t");
    EXPECT_EQ(a->TextureRectangle, Rect2D(0, 0, 2, 2));
    EXPECT_EQ(a->Rectangle, Rect2D(0, 0, 20, 10));
    EXPECT_TRUE(a->Transparent);
    EXPECT_EQ(a->TransparentColor, lyr::Color(255, 0, 255));
    EXPECT_EQ(b->Rectangle, Rect2D(0, 0, 5, 6));
    EXPECT_FALSE(b->Transparent);
    EXPECT_EQ(a->file(), atlasFile);
    // The atlas lists its options in document order. The texture is not among them, because it
    // belongs to the image file.
    EXPECT_EQ(atlasFile->resources(), (lyr::Vector<lyr::resource::Resource*>{a, b}));

    // The key clears its colour inside the entry's rectangle only.
    EXPECT_EQ(alphaAt(t, 0, 0), 0);
    // (1, 0) lies inside the rectangle of a but has another colour; (3, 0) has the key colour but
    // lies outside. Both must stay opaque.
    EXPECT_EQ(alphaAt(t, 1, 0), 255);
    EXPECT_EQ(alphaAt(t, 3, 0), 255);
}

TEST_F(AtlasTest, NoMipmapsFlag)
{
    const std::string image = writeImage("img.bmp");
    struct Case
    {
        const char* value; // null: absent
        bool mipmaps;
    };
    // Numbers count when they differ from zero by more than a small tolerance: -0.5 turns mipmaps
    // off, so the value is not cut to an integer, while 0.0000001 passes for zero. The string
    // "yes" has no effect.
    const Case cases[] = {{nullptr, true}, {"1", false}, {"0", true}, {"\"yes\"", true},
                          {"true", false}, {"-0.5", false}, {"0.0000001", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value ? c.value : "absent");
        // The texture of the case before would be found under "t" and reused, so the flag needs an
        // empty tree.
        tree = lyr::makeRef<Tree>();
        const std::string extra = c.value ? std::string(R"("no-mipmaps":)") + c.value + "," : "";
        const std::string file = write("atlas.json", atlasText(image, "0;0;2;2", true, extra));
        ASSERT_TRUE(report(loadAtlas(file)).classes.empty());
        ASSERT_NE(at<Texture>("t"), nullptr);
        EXPECT_EQ(at<Texture>("t")->m_build_mipmaps, c.mipmaps);
    }
}

TEST_F(AtlasTest, ReusesATextureTheFolderHolds)
{
    const std::string image = writeImage("img.bmp");
    // No file of this name is ever written, so the load can succeed only by taking the texture
    // already in the folder.
    const std::string file = write("atlas.json", atlasText("not-read.bmp"));
    Texture* existing = new Texture();
    ASSERT_TRUE(existing->load(lyr::String(image)));
    tree->root()->addResource("t", existing, true);

    TextureAtlasFile reader(file);
    reader.setTree(tree.get());
    EXPECT_FALSE(reader.tryLoad(tree.get()).exists());
    EXPECT_EQ(reader.imageFile(), nullptr);
    EXPECT_EQ(at<Texture>("t"), existing);
    ASSERT_NE(at<Options>("a"), nullptr);
    EXPECT_EQ(at<Options>("a")->Texture, "t");
    EXPECT_EQ(alphaAt(existing, 0, 0), 0);
    EXPECT_EQ(alphaAt(existing, 3, 0), 255);
    // The reader lives on the stack and is gone before TearDown releases the tree. The options it
    // made refer to it as their file, so they have to leave the tree first.
    tree->root()->removeResources({{"a", nullptr}, {"b", nullptr}}, true);
}

TEST_F(AtlasTest, RefusesAFolderThatHoldsTheNamesAlready)
{
    const std::string image = writeImage("img.bmp");
    const std::string file = write("atlas.json", atlasText(image));
    struct Case
    {
        const char* name;
        const char* taken;
        std::string errorClass;
        std::string inMessage;
    };
    // The holder is an Options object in both cases. Under "t" it has the wrong class to be reused
    // as the texture, and under "b" it clashes with the second entry.
    const Case cases[] = {
        {"texture name held by another class", "t", "lyr::resource::ResourceLoadError", file},
        {"options name held", "b", "lyr::resource::ResourceAlreadyExists", "b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tree = lyr::makeRef<Tree>();
        Options* holder = new Options();
        tree->root()->addResource(c.taken, holder, true);
        TextureAtlasFile reader(file);
        reader.setTree(tree.get());
        const Reported r = report(reader.load(tree->root()));
        ASSERT_EQ(r.classes, std::vector<std::string>{c.errorClass});
        EXPECT_NE(r.messages[0].find(c.inMessage), std::string::npos) << r.messages[0];
        // Loading is all or nothing: entry a, which comes before the clashing b and has a free
        // name, must not be added either.
        EXPECT_EQ(tree->root()->resourceCount(), 1u);
        EXPECT_EQ(tree->root()->resource(c.taken), holder);
        EXPECT_EQ(reader.imageFile(), nullptr);
        EXPECT_TRUE(reader.resources().empty());
    }
}

TEST_F(AtlasTest, RelativeImageIsFoundNextToTheAtlasOnLoadAndReload)
{
    writeImage("sub/img.bmp");
    const std::string file = write("sub/atlas.json", atlasText("img.bmp"));
    ASSERT_TRUE(report(loadAtlas(file)).classes.empty());
    TextureAtlasFile* atlasFile = atlas(file);
    ASSERT_NE(atlasFile->imageFile(), nullptr);
    // The document says just img.bmp, so the name shows that it was resolved against the folder of
    // the atlas and not the working directory.
    EXPECT_EQ(atlasFile->imageFile()->name(), path("sub/img.bmp"));
    Texture* first = at<Texture>("t");

    write("sub/atlas.json", atlasText("img.bmp", "0;0;1;1"));
    ASSERT_TRUE(report(atlasFile->reload()).classes.empty());
    EXPECT_NE(at<Texture>("t"), first);
    EXPECT_EQ(at<Texture>("t")->file(), atlasFile->imageFile());
    EXPECT_EQ(atlasFile->imageFile()->name(), path("sub/img.bmp"));
    EXPECT_EQ(at<Options>("a")->TextureRectangle, Rect2D(0, 0, 1, 1));
}

TEST_F(AtlasTest, ReloadKeepsLinkedResources)
{
    // Switched on before any link is made, since the refusal below depends on the tree knowing
    // which resources are linked.
    tree->setStoreLinks(true);
    const std::string image = writeImage("img.bmp");
    const std::string file = write("atlas.json", atlasText(image));
    ASSERT_TRUE(report(loadAtlas(file)).classes.empty());
    TextureAtlasFile* atlasFile = atlas(file);

    lyr::resource::Link<Options> linkA;
    linkA.setTree(tree.get());
    linkA.setPath("a");
    lyr::resource::Link<Texture> linkT;
    linkT.setTree(tree.get());
    linkT.setPath("t");
    Options* oldA = linkA.get();
    Options* oldB = at<Options>("b");
    Texture* oldT = linkT.get();
    ASSERT_NE(oldA, nullptr);
    ASSERT_NE(oldT, nullptr);

    {
        SCOPED_TRACE("dropping a linked entry is refused");
        // This link lives only in this block. Once it is destroyed nothing refers to b, which lets
        // the later step drop the same entry without an error.
        lyr::resource::Link<Options> linkB;
        linkB.setTree(tree.get());
        linkB.setPath("b");
        ASSERT_EQ(linkB.get(), oldB);
        write("atlas.json", atlasText(image, "0;0;1;1", false));
        const Reported r = report(atlasFile->reload());
        ASSERT_EQ(r.classes, std::vector<std::string>{"lyr::resource::CannotDeleteReferencedResource"});
        EXPECT_NE(r.messages[0].find("b"), std::string::npos);
        EXPECT_EQ(at<Options>("a"), oldA);
        EXPECT_EQ(at<Options>("b"), oldB);
        EXPECT_EQ(at<Texture>("t"), oldT);
        EXPECT_EQ(linkA.get(), oldA);
        // The file on disk now says 0;0;1;1, so the old rectangle shows that the refused reload
        // changed nothing, not even the entry that could have been updated.
        EXPECT_EQ(oldA->TextureRectangle, Rect2D(0, 0, 2, 2));
        EXPECT_EQ(atlasFile->resources(), (lyr::Vector<lyr::resource::Resource*>{oldA, oldB}));
    }
    {
        SCOPED_TRACE("new rectangles: the links move to the new resources");
        write("atlas.json", atlasText(image, "0;0;1;1", true));
        ASSERT_TRUE(report(atlasFile->reload()).classes.empty());
        EXPECT_NE(linkA.get(), nullptr);
        // Compared with the tree and not with oldA: the reload replaced the resources, so the old
        // pointers must not be used from here on.
        EXPECT_EQ(linkA.get(), at<Options>("a"));
        EXPECT_EQ(linkA.get()->TextureRectangle, Rect2D(0, 0, 1, 1));
        EXPECT_EQ(linkT.get(), at<Texture>("t"));
        EXPECT_EQ(linkT.get()->file(), atlasFile->imageFile());
        EXPECT_EQ(atlasFile->resources().size(), 2u);
    }
    {
        SCOPED_TRACE("dropping an unlinked entry removes it");
        write("atlas.json", atlasText(image, "0;0;1;1", false));
        ASSERT_TRUE(report(atlasFile->reload()).classes.empty());
        EXPECT_EQ(at<Options>("b"), nullptr);
        EXPECT_EQ(atlasFile->resources(), (lyr::Vector<lyr::resource::Resource*>{at<Options>("a")}));
    }
    {
        SCOPED_TRACE("a missing image leaves everything in place");
        Options* keptA = at<Options>("a");
        Texture* keptT = at<Texture>("t");
        // The document is still valid; only its picture is gone, so the reload fails after the
        // parsing has succeeded.
        std::filesystem::remove(image);
        const Reported r = report(atlasFile->reload());
        ASSERT_EQ(r.classes, std::vector<std::string>{"lyr::resource::ResourceLoadError"});
        EXPECT_EQ(at<Options>("a"), keptA);
        EXPECT_EQ(at<Texture>("t"), keptT);
        EXPECT_EQ(keptT->file(), atlasFile->imageFile());
    }
}

TEST_F(AtlasTest, ReloadOfATextureLoadedElsewhere)
{
    const std::string image = writeImage("img.bmp");
    const std::string file = write("atlas.json", atlasText("unused.bmp"));
    struct Case
    {
        const char* name;
        bool fromList; // else made in code, with no file of its own
    };
    for (const Case& c : {Case{"listed texture: its file lists the new one", true},
                          Case{"texture made in code: the atlas reads its own file", false}})
    {
        SCOPED_TRACE(c.name);
        tree = lyr::makeRef<Tree>();
        lyr::resource::ResourceFile* listed = nullptr;
        if (c.fromList)
        {
            ASSERT_TRUE(report(tree->load("lyr::Texture", image, lyr::Maybe<lyr::String>("t"))).classes.empty());
            listed = tree->file(image);
            ASSERT_NE(listed, nullptr);
        }
        else
        {
            Texture* made = new Texture();
            ASSERT_TRUE(made->load(lyr::String(image)));
            tree->root()->addResource("t", made, true);
            // The first load reuses the texture made in code. That texture has no file to reload
            // from, so the atlas is pointed at a real image, which reload() has to read itself.
            write("unused.bmp", std::string()); // unreadable picture
            write("atlas.json", atlasText(image));
        }
        TextureAtlasFile* reader = new TextureAtlasFile(file);
        reader->setTree(tree.get());
        // Puts the reader in the tree's own list of files, which tree->load would otherwise do;
        // nothing here deletes it.
        tree->files().push_back(reader);
        ASSERT_TRUE(report(reader->load(tree->root())).classes.empty());
        Texture* old = at<Texture>("t");

        ASSERT_TRUE(report(reader->reload()).classes.empty());
        Texture* fresh = at<Texture>("t");
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, old);
        if (c.fromList)
        {
            // The atlas still names unused.bmp, which does not exist in this case. The new texture
            // must therefore come from the listed file, and the atlas gets no image file of its
            // own.
            EXPECT_EQ(reader->imageFile(), nullptr);
            EXPECT_EQ(fresh->file(), listed);
            EXPECT_EQ(listed->resources(), (lyr::Vector<lyr::resource::Resource*>{fresh}));
        }
        else
        {
            ASSERT_NE(reader->imageFile(), nullptr);
            EXPECT_EQ(fresh->file(), reader->imageFile());
        }
        write("atlas.json", atlasText("unused.bmp"));
    }
}

TEST_F(AtlasTest, ReloadForcesReadingAnotherArchive)
{
    const std::vector<unsigned char> bmp = picture();
    const std::string archiveA = path("a.tar");
    const std::string archiveB = path("b.tar");
    struct Case
    {
        const char* name;
        bool atlasInArchive;
        std::string image;
        // Expected to be true when the image lies in an archive other than the one the atlas was
        // read from; a plain image needs no archive at all.
        bool forced;
    };
    const Case cases[] = {
        {"image in the atlas's archive", true, archiveId(archiveA, "img.bmp"), false},
        {"image in another archive", true, archiveId(archiveB, "img.bmp"), true},
        {"plain atlas, image in an archive", false, archiveId(archiveB, "img.bmp"), true},
        {"plain atlas, plain image", false, path("img.bmp"), false},
    };
    writeImage("img.bmp");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tree = lyr::makeRef<Tree>();
        const std::string text = atlasText(c.image);
        // Archive A holds the atlas text, which differs from case to case, so both archives are
        // written anew each time.
        tar7z::Archive a;
        ASSERT_TRUE(a.add("atlas.json", std::vector<char>(text.begin(), text.end()), true));
        ASSERT_TRUE(a.add("img.bmp", bmp, true));
        ASSERT_EQ(tar7z::Writer().write(archiveA, a), tar7z::Ok);
        tar7z::Archive b;
        ASSERT_TRUE(b.add("img.bmp", bmp, true));
        ASSERT_EQ(tar7z::Writer().write(archiveB, b), tar7z::Ok);
        const std::string file = c.atlasInArchive ? archiveId(archiveA, "atlas.json") : write("atlas.json", text);

        ASSERT_TRUE(report(loadAtlas(file)).classes.empty());
        ASSERT_TRUE(report(atlas(file)->reload()).classes.empty());
        Texture* t = at<Texture>("t");
        ASSERT_NE(t, nullptr);
        // picojson's get() needs a value of the matching type, so the type is asserted first.
        ASSERT_TRUE(t->options()->is<picojson::object>());
        const picojson::object& options = t->options()->get<picojson::object>();
        EXPECT_EQ(options.at("type").to_str(), "lyr::Texture");
        EXPECT_EQ(options.at("name").to_str(), "t");
        EXPECT_EQ(options.at("filename").to_str(), c.image);
        EXPECT_EQ(options.count("force_archive_reload") == 1, c.forced);
        EXPECT_EQ(alphaAt(t, 0, 0), 0);
    }
}

// A list or a single atlas whose names clash with the tree's root fails as a whole: the texture the atlas made
// goes with it (the leak checker sees it otherwise), and the root keeps only what it held.
TEST_F(AtlasTest, FailedListFreesTheTextureItsAtlasMade)
{
    const std::string image = writeImage("img.bmp");
    const std::string file = write("atlas.json", atlasText(image));
    struct Case
    {
        const char* name;
        bool list;
    };
    for (const Case& c : {Case{"list", true}, Case{"single file", false}})
    {
        SCOPED_TRACE(c.name);
        tree = lyr::makeRef<Tree>();
        auto* held = new Options();
        ASSERT_TRUE(tree->root()->addResource("b", held, true));
        // Both ways must end alike: a list that names the atlas as one of its items, and the atlas
        // loaded directly. The name b is already taken at the root, so each gives one error.
        const ErrorList errors =
            c.list ? tree->loadFromString(R"([{"type":")" + std::string(AtlasType) + R"(","filename":")" + file + R"("}])")
                   : loadAtlas(file);
        EXPECT_EQ(report(errors).classes, (std::vector<std::string>{"lyr::resource::ResourceAlreadyExists"}));
        EXPECT_EQ(at<Options>("b"), held);
        EXPECT_EQ(at<Texture>("t"), nullptr);
        EXPECT_TRUE(tree->files().empty());
    }
}

TEST_F(AtlasTest, UnloadingTheAtlasLeavesNoTextureWithAFreedFile)
{
    const std::string image = writeImage("img.bmp");
    const std::string file = write("atlas.json", atlasText(image));
    ASSERT_TRUE(report(loadAtlas(file)).classes.empty());
    Texture* t = at<Texture>("t");
    // The extra reference keeps the texture alive after the unload removes it from the tree. Its
    // image file goes away with the atlas, so file() must have become null by then. delRef() gives
    // the reference back.
    t->addRef();
    ASSERT_TRUE(tree->unload(file));
    EXPECT_EQ(at<Options>("a"), nullptr);
    EXPECT_EQ(t->file(), nullptr);
    t->delRef();
}

TEST_F(AtlasTest, FactoryKnowsTheAtlasAndTheOptions)
{
    lyr::resource::Factory factory;
    lyr::resource::ResourceFile* made = factory.fileByType(AtlasType);
    EXPECT_NE(dynamic_cast<TextureAtlasFile*>(made), nullptr);
    // EXPECT does not stop the test, so a null result has to be caught before the call.
    EXPECT_TRUE(made && made->supportsLoadingFromTar7z());
    delete made;
    // The atlas is registered as a file type, so asking for it as a single resource gives null.
    EXPECT_EQ(factory.create(AtlasType), nullptr);
    lyr::resource::Resource* options = factory.create("lyr::Sprite2D::Options");
    EXPECT_NE(dynamic_cast<Options*>(options), nullptr);
    delete options;
}
