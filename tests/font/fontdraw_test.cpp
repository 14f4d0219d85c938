/*
 * Draws text with a FreeType font into a real window and reads the pixels back to see whether ink
 * lies where the layout put the glyphs. Depending on the window's context, draw goes through
 * vertex geometries and a shader function or through the font's immediate render call. The fixture
 * needs a display and a DejaVu font on disk, and skips the tests when there is no window. The
 * second test takes the uploaded textures away and expects the next draw to rebuild them.
 */
#include "font/ftfixedsizefont.h"
#include "font/ftfontimpl.h"
#include "font/ftglyph.h"
#include "gl/camera.h"
#include "gl/fontgeometries.h"
#include "gl/gpuobjects.h"
#include "gl/scenebase.h"
#include "gl/shaderfunction.h"

#include "tests/gl/gltestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using lyr::freetype::FontImpl;

// The smallest node the geometries can be drawn for: it only has to name its scene.
struct Label : lyr::SceneNodeBase
{
    lyr::SceneBase* owner = nullptr;
    lyr::SceneBase* scene() const override { return owner; }
};

class FontDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp at once but TearDown still runs, which is why scene may be
        // null there.
        if (!window.valid())
            GTEST_SKIP() << "no display";
        host.setDrawsWithShaders(window.opengl3());
        host.setHasContext(true);
        host.openGLInfo()->extensionFunctions()->tryInit();
        scene = new lyr::SceneBase();
        // Holds the scene for the test; the matching delRef is in TearDown.
        scene->addRef();
        scene->setCamera(new lyr::OrthographicCamera(800, 600));
        scene->setRenderer(&host);
        label.owner = scene;
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // These limits are static and shared by later fonts, so TearDown sets 10 and 36 again.
        // They are narrowed to the single size 30, and the size drawn, 40, lies outside that
        // range.
        FontImpl::setMinCacheFontSize(30);
        FontImpl::setMaxCacheFontSize(30);
        ASSERT_TRUE(font.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        font.setSize(40);
    }
    void TearDown() override
    {
        // The font hands over the names of its textures and no longer deletes them itself, so they
        // have to be deleted here, while the context exists.
        for (unsigned name : font.takeUploadedTextures())
            glDeleteTextures(1, &name);
        if (scene)
            scene->delRef();
        FontImpl::setMinCacheFontSize(10);
        FontImpl::setMaxCacheFontSize(36);
    }

    /// Draws the text with its top-left corner at point on the context's path.
    void draw(const lyr::String& text, const lyr::Point2D& point)
    {
        if (window.opengl3()) {
            // Layout fills both vectors and returns the texture that the coordinates refer to; the
            // three belong together in append.
            lyr::Vector<double> positions, coordinates;
            lyr::Bindable* texture = font.layout(text, point, 0, 1.0f, positions, coordinates);
            auto* geometries = new lyr::os::GLFontGeometries();
            geometries->addRef();
            geometries->append(&host, texture, positions, coordinates, false, lyr::AColor());
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            scene->camera()->apply();
            geometries->draw(&label, lyr::AColor(255, 255, 255), lyr::Point2D(0, 0), 0,
                            host.gpuObjects()->defaultFontShaderFunction());
            scene->camera()->restore();
            // The GPU side is released before the last reference goes, while the context is still
            // at hand.
            geometries->unload();
            geometries->delRef();
        } else {
            scene->camera()->apply();
            glColor4ub(255, 255, 255, 255);
            font.render(text, point, 1.0f, 0);
            scene->camera()->restore();
        }
        glFinish();
    }

    /// Pixels brighter than half inside the box, y up from the bottom.
    int inkIn(int x0, int y0, int x1, int y1)
    {
        const int w = x1 - x0, h = y1 - y0;
        // A glyph without area, such as a space, has an empty box, and there is nothing to read.
        if (w <= 0 || h <= 0)
            return 0;
        // Four bytes per pixel. Rows are then always a multiple of four bytes long, so OpenGL's
        // default row alignment adds no padding.
        std::vector<unsigned char> pixels(static_cast<size_t>(w * h * 4));
        glReadPixels(x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int ink = 0;
        // The red channel is enough, because the text is white on black.
        for (size_t i = 0; i < pixels.size(); i += 4)
            ink += pixels[i] > 128;
        return ink;
    }

    lyr::test::GLWindow& window = lyr::test::sharedWindow();
    lyr::test::TestHost host;
    lyr::SceneBase* scene = nullptr;
    Label label;
    FontImpl font;
};

TEST_F(FontDrawing, LatinCyrillicAndDashLeaveInkWhereTheirGlyphsAre)
{
    // "Aa", capital and small Zhe and an em dash in code page 1251.
    const lyr::String text = "Aa \xC6\xE6 \x97";
    const lyr::Point2D top(100, 400);
    draw(text, top);
    EXPECT_EQ(host.count(lyr::GLHost::LogWarning), 0) << (host.lines.empty() ? "" : host.lines[0].text);

    // The same arguments as in draw, so these positions are the ones on the screen.
    lyr::Vector<double> positions, coordinates;
    font.layout(text, top, 0, 1.0f, positions, coordinates);
    lyr::freetype::FixedSizeFont* size = font.fontForSize(40);
    size_t vertex = 0;
    // Read as unsigned, so that 0xC6 gives glyph 198 and not a negative number.
    for (unsigned char c : text) {
        SCOPED_TRACE(static_cast<int>(c));
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        // Each character has six vertices, two triangles, of two coordinates each, so vertex moves
        // on by 12 per character. The space has vertices too: its continue must come after this
        // loop or the following glyphs would be measured with the wrong boxes.
        for (int k = 0; k < 6; ++k, vertex += 2) {
            x0 = std::min(x0, positions[vertex]);
            x1 = std::max(x1, positions[vertex]);
            y0 = std::min(y0, positions[vertex + 1]);
            y1 = std::max(y1, positions[vertex + 1]);
        }
        if (c == ' ') {
            EXPECT_EQ(size->glyph(c)->width(), 0);
            continue;
        }
        const int area = static_cast<int>((x1 - x0) * (y1 - y0));
        const int ink = inkIn(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1));
        // More than an eighth of the box must be lit. A box of 24 by 32 pixels has an area of 768
        // and needs over 96 bright pixels. A missing texture or wrong coordinates would leave too
        // few.
        EXPECT_GT(ink, area / 8) << "glyph box " << x0 << "," << y0 << " " << x1 << "," << y1;
    }
    // Nothing outside the text: left of it, and well below its line.
    EXPECT_EQ(inkIn(0, 0, 90, 600), 0);
    EXPECT_EQ(inkIn(0, 0, 800, 300), 0);
}

TEST_F(FontDrawing, UnloadedFontRebuildsItsPixelsAndDrawsAgain)
{
    const lyr::String text = "\xC6";
    draw(text, lyr::Point2D(100, 400));
    ASSERT_GT(inkIn(90, 300, 200, 410), 50);
    lyr::freetype::Texture* texture = font.fontForSize(40)->texture();
    EXPECT_TRUE(texture->uploaded());
    EXPECT_FALSE(texture->hasPixels()) << "pixels are dropped after the upload";

    const lyr::Vector<unsigned> names = font.takeUploadedTextures();
    ASSERT_EQ(names.size(), 1u);
    glDeleteTextures(1, &names[0]);
    // Taking the names already marks the texture as not uploaded, so the next draw can't use the
    // deleted one.
    EXPECT_FALSE(texture->uploaded());

    // Without this the ink of the first draw would still be there and satisfy the check below.
    glClear(GL_COLOR_BUFFER_BIT);
    draw(text, lyr::Point2D(100, 400));
    EXPECT_GT(inkIn(90, 300, 200, 410), 50);
}

} // namespace
