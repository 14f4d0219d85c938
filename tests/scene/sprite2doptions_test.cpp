/*
 * Checks sprite options as a resource: their defaults and type names, reading them from JSON,
 * copying, loading from a file and creation by the factory. The JSON tests start from filled
 * options, so a refused load that changed a field would be seen. The file test writes good and
 * broken files to a temporary folder and points a process-wide hook at it, which it has to restore
 * afterwards. The last test shows that the factory can make the type although a resource list
 * cannot load it from a file.
 */
#include "scene/sprite2d.h"

#include "core/refcountable.h"
#include "resource/errors.h"
#include "resource/factory.h"
#include "resource/resourcefile.h"
#include "resource/services.h"
#include "resource/tree.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

using lyr::Rect2D;
using Options = lyr::Sprite2D::Options;

namespace
{

// The two rectangles differ in size, so swapping the texture rectangle with the area would be
// caught.
const Rect2D Coordinates(0, 0, 32, 16);
const Rect2D Area(0, 0, 64, 48);

picojson::value parse(const std::string& text)
{
    picojson::value v;
    // picojson returns an empty string on success. A parse error marks the test as failed but does
    // not stop it.
    const std::string error = picojson::parse(v, text);
    EXPECT_TRUE(error.empty()) << error;
    return v;
}

// Gives each tested field a value other than its default, so both a lost copy and an unwanted
// overwrite become visible.
Options filled()
{
    Options o;
    o.Texture = "atlas";
    o.TextureRectangle = Coordinates;
    o.Rectangle = Area;
    o.Transparent = true;
    o.TransparentColor = lyr::Color(1, 2, 3);
    return o;
}

// Owns a folder in the system's temporary directory for the length of a test. The process id in
// its name keeps test processes running side by side apart; two objects in one process would share
// the same folder.
class ScratchFolder
{
public:
    ScratchFolder()
        : m_path(std::filesystem::temp_directory_path() / ("lyr_scene_options_" + std::to_string(::getpid())))
    {
        // Clears what an earlier run with the same process id may have left behind.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(m_path); }
    std::string write(const std::string& name, const std::string& text) const
    {
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before the path is returned. Binary mode keeps line ends as given.
        std::ofstream(m_path / name, std::ios::binary) << text;
        return (m_path / name).string();
    }
    std::string path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// Carries the folder's path to the hook in LoadsFromItsOwnFile, whose lambda captures nothing.
std::string g_executable_folder;

} // namespace

TEST(SpriteOptions, DefaultsNamesAndMetadata)
{
    const Options o;
    EXPECT_TRUE(o.Texture.empty());
    EXPECT_EQ(o.TextureRectangle, Rect2D());
    EXPECT_EQ(o.Rectangle, Rect2D());
    EXPECT_FALSE(o.Transparent);
    EXPECT_EQ(o.TransparentColor, lyr::Color(0, 0, 0));

    EXPECT_EQ(o.metaData()->name(), "lyr::Sprite2D::Options");
    EXPECT_EQ(Options::globalMetaData(), o.metaData());
    EXPECT_TRUE(o.metaData()->canBeCastedTo("lyr::resource::Resource"));
    EXPECT_FALSE(o.metaData()->canBeCastedTo("lyr::Texture"));
    EXPECT_EQ(lyr::db::TypeName<Options>::name(), "lyr::Sprite2D::Options");
    EXPECT_EQ(lyr::db::TypeName<Options>::baseName(), "lyr::Sprite2D::Options");
    EXPECT_FALSE(o.supportsLoadingFromTar7z());
}

TEST(SpriteOptions, LoadsAllThreeKeysOrNothing)
{
    struct Case
    {
        const char* json;
        bool ok;
    };
    // The object form gives corners p1 and p3, here (1, 2) and (4, 6), which equals "1;2;3;4" with
    // its width 3 and height 4. Unknown keys such as "extra" are ignored. The refused rows drop
    // each key in turn, then use a wrong type, too few numbers or an array at the top.
    const Case cases[] = {
        {R"({"texture":"t2","coordinates":"1;2;3;4","rect":"0;0;10;20"})", true},
        {R"({"texture":"t2","coordinates":{"p1":{"x":1,"y":2},"p3":{"x":4,"y":6}},"rect":"0;0;10;20","extra":1})", true},
        {R"({"coordinates":"1;2;3;4","rect":"0;0;10;20"})", false},
        {R"({"texture":"t2","rect":"0;0;10;20"})", false},
        {R"({"texture":"t2","coordinates":"1;2;3;4"})", false},
        {R"({"texture":5,"coordinates":"1;2;3;4","rect":"0;0;10;20"})", false},
        {R"({"texture":"t2","coordinates":"1;2;3","rect":"0;0;10;20"})", false},
        {R"({"texture":"t2","coordinates":"1;2;3;4","rect":[0,0,10,20]})", false},
        {R"(["t2"])", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        Options o = filled();
        EXPECT_EQ(o.load(parse(c.json)), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(o.Texture, "t2");
            EXPECT_EQ(o.TextureRectangle, Rect2D(1, 2, 4, 6));
            EXPECT_EQ(o.Rectangle, Rect2D(0, 0, 10, 20));
        }
        else
        {
            // A load that fails on its last key must not keep what it read before, so all three
            // fields are checked for their old values.
            EXPECT_EQ(o.Texture, "atlas");
            EXPECT_EQ(o.TextureRectangle, Coordinates);
            EXPECT_EQ(o.Rectangle, Area);
        }
        // The atlas-only fields are not part of the JSON form.
        EXPECT_TRUE(o.Transparent);
        EXPECT_EQ(o.TransparentColor, lyr::Color(1, 2, 3));
    }
}

TEST(SpriteOptions, CopiesFieldsAndNameButNoLinksOrFolder)
{
    Options original = filled();
    original.setName("frames/1");
    original.setFactoryName("lyr::Sprite2D::Options");
    original.enableStoringLinks();
    lyr::resource::Folder folder;
    original.setParentFolder(&folder);
    lyr::resource::ResourceFile file("atlas.json");
    original.setPhysicalFile(&file);

    const Options copy(original);
    EXPECT_EQ(copy.Texture, "atlas");
    EXPECT_EQ(copy.TextureRectangle, Coordinates);
    EXPECT_EQ(copy.Rectangle, Area);
    EXPECT_TRUE(copy.Transparent);
    EXPECT_EQ(copy.TransparentColor, lyr::Color(1, 2, 3));
    EXPECT_EQ(copy.name(), "frames/1");
    EXPECT_EQ(copy.factoryName(), "lyr::Sprite2D::Options");
    // The copy points to the same file object and does not get one of its own.
    EXPECT_EQ(copy.file(), &file);
    EXPECT_TRUE(copy.shouldStoreLinks());
    // Being in a folder and being referenced belong to the one object, not to its contents, so a
    // copy starts outside any folder with a count of zero.
    EXPECT_EQ(copy.parentFolder(), nullptr);
    EXPECT_EQ(copy.refsCount(), 0);

    Options assigned;
    assigned = original;
    EXPECT_EQ(assigned.Texture, "atlas");
    EXPECT_EQ(assigned.parentFolder(), nullptr);
}

TEST(SpriteOptions, LoadsFromItsOwnFile)
{
    ScratchFolder scratch;
    const std::string valid = R"({"texture":"t2","coordinates":"1;2;3;4","rect":"0;0;10;20"})";
    scratch.write("good.json", valid);
    scratch.write("bad.json", "{\"texture\":");
    scratch.write("short.json", R"({"texture":"t2"})");
    // The text begins with a complete valid object, so stopping after the first value is not
    // enough: whatever follows must cause a refusal.
    scratch.write("trailing.json", valid + " x");
    g_executable_folder = scratch.path();
    lyr::resource::RendererHooks hooks;
    hooks.executableFolder = [](lyr::Renderer*) { return lyr::String(g_executable_folder); };
    // The hooks are global, so the old ones are read before the change and put back at the end.
    // The loop uses EXPECT and not ASSERT, so a failed check does not skip that step.
    const lyr::resource::RendererHooks saved = lyr::resource::rendererHooks();
    lyr::resource::setRendererHooks(hooks);

    struct Case
    {
        std::string file;
        bool ok;
    };
    const Case cases[] = {
        {scratch.path() + "/good.json", true},
        {"good.json", true}, // relative: found in the executable's folder
        {"missing.json", false},
        {scratch.path() + "/bad.json", false},
        {scratch.path() + "/short.json", false},
        {scratch.path() + "/trailing.json", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        Options o;
        lyr::resource::ResourceFile file(c.file);
        // The renderer may be null here because the hook above ignores its argument.
        EXPECT_EQ(o.tryLoad(file, nullptr, picojson::value(picojson::object()), false), c.ok);
        EXPECT_EQ(o.Texture, c.ok ? "t2" : "");
    }
    lyr::resource::setRendererHooks(saved);
}

TEST(SpriteOptions, FactoryCreatesThemButListsCannotNameThem)
{
    lyr::registerSpriteOptionsResourceType();
    lyr::resource::Factory factory;
    lyr::resource::Resource* made = factory.create("lyr::Sprite2D::Options");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<Options*>(made), nullptr);
    // The factory returns a bare pointer that no reference holds, so the test deletes it itself.
    delete made;
    // No file type is tied to the options type, which is why the list entry below ends in an
    // UnregisteredFileType error although its type can be created.
    EXPECT_EQ(factory.fileByType("lyr::Sprite2D::Options"), nullptr);

    lyr::Ref<lyr::resource::Tree> tree = lyr::makeRef<lyr::resource::Tree>();
    const lyr::resource::ErrorList errors =
        tree->loadFromString(R"([{"type":"lyr::Sprite2D::Options","filename":"o.json","name":"o"}])");
    // Has to be an ASSERT, since the next line reads element 0.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->metaData()->name(), "lyr::resource::UnregisteredFileType");
    lyr::resource::errorsToString(errors);
}
