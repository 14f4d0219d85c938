// A database file with custom objects of two schemas (one drawn as a sprite from an atlas, one as a label
// with a FreeType font) loads, draws on the driver's path, and saves to text that loads back unchanged.

#include "custom/customclasses.h"
#include "custom/customobject.h"

#include "db/dbdatabase.h"
#include "db/populate.h"
#include "font/ftfont.h"
#include "font/texturemappedfont.h"
#include "imageformats/decoders.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "resource/factory.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/scenegraph.h"
#include "texture/texture.h"
#include "textureatlas/textureatlasfile.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using lyr::db::custom::Object;

namespace
{

// The font entry in list.json names this absolute path, so the test needs the font installed
// there; a load error stops it before anything is drawn.
const char* const DejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The JSON of one custom object; extra holds its custom fields.
std::string node(const std::string& name, unsigned minor, const std::string& schema, const std::string& options,
                 const std::string& font, const std::string& area, const std::string& text, const std::string& color,
                 const std::string& extra)
{
    // The area is given as x;y;width;height. The color argument is pasted in as a JSON object,
    // without quotes, and extra must bring its own leading comma. For minor 2 the node gets
    // majorid 12, minorid 2 and layer 1.
    return R"({"type":"lyr::db::custom::Object","majorid":)" + std::to_string(10 + minor) +
           R"(,"minorid":)" + std::to_string(minor) + R"(,"name":")" + name +
           R"(","active":true,"visible":true,"scene":1,"layer":)" + std::to_string(minor - 1) +
           R"(,"schema":")" + schema + R"(","font":")" + font + R"(","fontsize":40,"options":")" + options +
           R"(","linespacing":1,"texturecoordinates":"0;0;32;32","angle":0,"area":")" + area + R"(","text":")" +
           text + R"(","color":)" + color + R"(,"flipx":false,"flipy":false)" + extra + "}";
}

// Drives a real renderer with a window. The pixel-reading step runs inside the renderer's own
// frame, so each runOnce() leaves the drawn picture in the fixture, where the test body counts
// colours.
class CustomObjectDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The JSON files and the database name their classes as strings, so the classes are
        // registered before anything is loaded.
        lyr::registerTextureResourceTypes();
        lyr::registerFontResourceTypes();
        lyr::resource::registerTextureAtlasFileType();
        lyr::registerSceneGraphClasses();
        lyr::db::custom::registerCustomClasses();

        // The process id keeps two runs on one machine from writing into the same folder.
        folder = std::filesystem::temp_directory_path() / ("lyr_custom_gl_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);

        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings());
        // A fatal failure here skips the test body, but googletest still calls TearDown, which
        // therefore has to cope with a pipeline that never got the pixel step.
        ASSERT_TRUE(renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        tree = new lyr::resource::Tree(renderer);
        // The creator is stored under the very type name that the font entry of list.json uses.
        tree->factory()->add("lyr::freetype::Font", new lyr::resource::CreatorFor<lyr::freetype::Font>());
        renderer->addTree("", tree);

        // Appended behind the steps already in the pipeline, so the pixels are read after those
        // have drawn. The lambda holds the fixture's this pointer, so the step has to leave the
        // pipeline before the fixture is destroyed.
        auto* step = new lyr::pipeline::Process(lyr::pipeline::makeFunction([this] { readPixels(); }));
        step->mark("test::custom pixels");
        renderer->pipeline()->append(step);
    }
    void TearDown() override
    {
        // Removed before the last runOnce() below, which then draws a frame without calling back
        // into this fixture. The check covers a SetUp that failed before the step was appended.
        if (renderer->pipeline()->contains("test::custom pixels"))
            renderer->pipeline()->removeByMarkWith("test::custom pixels");
        renderer->clear();
        renderer->runOnce();
        renderer->removeTree("");
        renderer->deinitRendererAfterLoop();
        std::filesystem::remove_all(folder);
    }

    std::string write(const std::string& name, const std::string& text) const
    {
        const std::string path = (folder / name).string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a loader opens it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A 64 x 64 picture: its top half red, its bottom half blue (rows from the top).
    std::string writePicture() const
    {
        std::vector<unsigned char> pixels(64 * 64 * 3, 0);
        // Three bytes a pixel, red first. Row 40, column 2 lies in the lower half, so byte (40 *
        // 64 + 2) * 3 + 2 = 7688, its blue one, becomes 255.
        for (int row = 0; row < 64; ++row)
            for (int column = 0; column < 64; ++column)
                pixels[(row * 64 + column) * 3 + (row < 32 ? 0 : 2)] = 255;
        const std::string path = (folder / "picture.bmp").string();
        EXPECT_TRUE(lyr::imageformats::dumpToBMP(path, 64, 64, 3, pixels.data()));
        return path;
    }

    void readPixels()
    {
        glFinish();
        // Four bytes a pixel make 800 * 600 * 4 = 1920000 bytes. The buffer must have its full
        // size before glReadPixels writes into it, because OpenGL does not check the length.
        frame.assign(static_cast<size_t>(Width * Height * 4), 0);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    }
    // Rows count from the bottom, as glReadPixels delivers them, so a larger y is higher on the
    // screen. Pixel (150, 250) starts at byte (250 * 800 + 150) * 4 = 800600. There is no range
    // check: x must stay below Width and y below Height.
    const unsigned char* at(int x, int y) const { return &frame[static_cast<size_t>((y * Width + x) * 4)]; }
    // Pixels in the box [x0, x1) x [y0, y1) that are mostly of the one channel.
    int count(int x0, int y0, int x1, int y1, int channel) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const unsigned char* p = at(x, y);
                // The wanted channel must be above 150 and the other two below 90. Pure red counts
                // for channel 0; white counts for none, and neither does a faint letter edge such
                // as (140, 0, 0).
                bool strong = p[channel] > 150;
                for (int c = 0; c < 3; ++c)
                    strong = strong && (c == channel || p[c] < 90);
                n += strong ? 1 : 0;
            }
        return n;
    }

    static constexpr int Width = 800;
    static constexpr int Height = 600;
    std::filesystem::path folder;
    lyr::Renderer* renderer = nullptr;
    lyr::resource::Tree* tree = nullptr;
    // The last frame read; empty until the pixel step has run once, and overwritten by each later
    // frame.
    std::vector<unsigned char> frame;
};

TEST_F(CustomObjectDrawing, ADatabaseOfTwoSchemasDrawsAndSavesTheSameText)
{
    writePicture();
    // Each texrect is x;y;width;height in the picture, counted from the top: "red" is rows 0 to 31
    // and "blue" rows 32 to 63.
    write("atlas.json", R"({"resource":"picture","file":"picture.bmp","atlas":[
        {"name":"red","size":"100;100","texrect":"0;0;64;32"},{"name":"blue","size":"100;100","texrect":"0;32;64;32"}]})");
    // "power" has no default, so the object's text must supply it. "label" has both a value and a
    // default, and they differ, which shows later which of the two a load uses.
    write("schemas.json", R"([
        {"name":"pad","resource":"red","schema":{"power":{"type":"unsigned int","value":1},"label":{"type":"lyr::String","value":"p","default":"none"}}},
        {"name":"card","resource":"font","schema":{"life":{"type":"double","value":2.5}}}])");
    const std::string list = write("list.json", std::string(R"([
        {"type":"lyr::resource::TextureAtlasFile","filename":"atlas.json"},
        {"type":"lyr::freetype::Font","filename":")") + DejaVu + R"(","name":"font"},
        {"type":"lyr::db::custom::SchemaFile","filename":"schemas.json"}])");
    // The returned errors belong to the caller. Each is reported as a non-fatal failure and
    // deleted, so all of them show up before the assertion below ends the test.
    const lyr::Vector<lyr::resource::Error*> errors = tree->loadFromFile(list);
    for (lyr::resource::Error* e : errors)
    {
        ADD_FAILURE() << e->what();
        delete e;
    }
    ASSERT_TRUE(errors.empty());

    const std::string text =
        std::string(R"({"properties":{},"tables":{"scenes":[{"type":"lyr::Scene","majorid":1,"minorid":1,"name":"s","active":true,"layer":0}],"scenenodes":[)") +
        node("pad", 1, "pad", "red", "", "150;250;100;100", "", R"({"r":255,"g":255,"b":255,"a":0})",
             R"(,"power":7)") +
        "," +
        node("card", 2, "card", "", "font", "450;450;300;100", "WWWW", R"({"r":255,"g":0,"b":0,"a":0})",
             R"(,"life":4.5)") +
        "]}}";
    lyr::db::Database db;
    ASSERT_TRUE(db.load(text));
    auto* pad = dynamic_cast<Object*>(db.objectByName("pad"));
    auto* card = dynamic_cast<Object*>(db.objectByName("card"));
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(pad->innerTypeIs("lyr::Sprite2D"));
    EXPECT_TRUE(card->innerTypeIs("lyr::Label"));
    // The text gives 7, which wins over the schema's 1. The text leaves "label" out, so it takes
    // the default "none" and not the schema's value "p".
    EXPECT_EQ(pad->getProperty<unsigned int>("power").value(), 7u);
    EXPECT_EQ(pad->getProperty<lyr::String>("label").value(), "none");
    EXPECT_DOUBLE_EQ(card->getProperty<double>("life").value(), 4.5);
    EXPECT_EQ(card->fontSize(), 40u);
    EXPECT_EQ(card->label()->size(), 40u);

    const lyr::String saved = db.save();
    lyr::db::Database again;
    ASSERT_TRUE(again.load(saved));
    // The second save is compared with the first, not with the handwritten text, whose key order
    // and number format need not match what save() writes.
    EXPECT_EQ(again.save(), saved);
    auto* padAgain = dynamic_cast<Object*>(again.objectByName("pad"));
    ASSERT_NE(padAgain, nullptr);
    EXPECT_EQ(padAgain->getProperty<unsigned int>("power").value(), 7u);
    EXPECT_TRUE(padAgain->innerTypeIs("lyr::Sprite2D"));

    lyr::db::populateScenesFromDatabase(renderer, &db, true);
    renderer->runOnce();
    // An empty buffer would mean the pixel step never ran; stopping here keeps at() from indexing
    // into nothing.
    ASSERT_EQ(frame.size(), static_cast<size_t>(Width * Height * 4));
    // The pad: the red half of the picture on 100 x 100 pixels from (150, 250).
    EXPECT_GT(count(160, 260, 240, 340, 0), 6000) << "red sprite";
    // The box lies 10 pixels inside the pad on each side, away from its edges, and holds 80 * 80 =
    // 6400 pixels, so the 6000 asked for above allows a few to be off.
    EXPECT_EQ(count(160, 260, 240, 340, 2), 0) << "the blue half is not drawn";
    EXPECT_EQ(count(260, 260, 340, 340, 0), 0) << "right of the pad";
    // The card: red text whose top-left corner is (450, 450), running downwards over the label's region.
    const lyr::Size2D size = card->label()->renderedSize();
    // A label without real width would make the boxes below nearly empty, and the checks for
    // missing colour would then prove nothing.
    ASSERT_GT(size.width, 20);
    EXPECT_TRUE(card->renderableArea() == card->label()->region());
    const int right = 450 + static_cast<int>(size.width);
    // Screen y grows upwards, so text running down from 450 ends at 450 minus its height.
    const int bottom = 450 - static_cast<int>(size.height);
    EXPECT_GT(count(450, bottom, right + 1, 452, 0), 100) << "red letters";
    // The strip from 455 to 560 is where the letters would land if the label grew upwards from its
    // corner.
    EXPECT_EQ(count(450, 455, 750, 560, 0), 0) << "above the text";
    EXPECT_EQ(count(right + 5, bottom, 780, 452, 0), 0) << "right of the text";
    EXPECT_EQ(count(450, bottom, right + 1, 452, 2), 0) << "no sprite drawn for the card";

    // Switching the pad to the other entry of the atlas is drawn in the next frame.
    pad->setOptions("blue");
    // The scene is not populated again: the changed option has to reach the node that is already
    // in it.
    renderer->runOnce();
    EXPECT_GT(count(160, 260, 240, 340, 2), 6000) << "blue sprite";
}

} // namespace
