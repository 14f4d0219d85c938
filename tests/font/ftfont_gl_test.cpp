/*
 * Runs fonts against a fully started renderer to check what happens to glyph textures when they
 * leave the GPU and are needed again. A bind uploads a texture, unloadFromGPU drops it, and the
 * next bind must bring back the pixels, rebuilt from the FreeType font or read again from the
 * image file of a texture-mapped one. Deletion has to happen on the rendering thread, so a call
 * from another thread is queued. The last test renders text into a texture and checks that the
 * font's own size survives.
 */
#include "font/ftfixedsizefont.h"
#include "font/ftfont.h"
#include "font/ftfontimpl.h"
#include "font/ftglyph.h"
#include "font/texturemappedfont.h"
#include "imageformats/decoders.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/mainloop.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/resourcefile.h"
#include "texture/texture.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace
{

class FreeTypeFontGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The limits are static, so they are narrowed before a font is loaded and set to 10 and 36
        // again in TearDown for the tests that follow.
        lyr::freetype::Font::setMinCacheFontSize(20);
        lyr::freetype::Font::setMaxCacheFontSize(21);
        m_renderer = lyr::Renderer::ref();
        m_renderer->init(lyr::Settings());
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // current context.
        ASSERT_TRUE(m_renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
    }
    void TearDown() override
    {
        m_renderer->deinitRendererAfterLoop();
        lyr::freetype::Font::setMinCacheFontSize(10);
        lyr::freetype::Font::setMaxCacheFontSize(36);
    }

    lyr::Renderer* m_renderer = nullptr;
};

TEST_F(FreeTypeFontGL, UnloadFromAnotherThreadIsQueuedToTheRenderingThread)
{
    auto* font = new lyr::freetype::Font();
    lyr::resource::ResourceFile file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(font->load(file, m_renderer, picojson::value()));
    font->setSize(20);
    lyr::freetype::Texture* texture = font->implementation()->fontForSize(20)->texture();
    // Binding uploads the pixels and gives the texture its GL name, so the name can only be read
    // afterwards.
    texture->bind();
    // Kept as a plain number, because the texture object forgets its name when it is unloaded,
    // while glIsTexture still has to be asked about it.
    const GLuint name = texture->name();
    ASSERT_TRUE(glIsTexture(name));

    int frame = 0;
    bool keptWhileOnTheOtherThread = false;
    bool deletedLater = false;
    // The lambda captures locals by reference. That works because run() below returns only after
    // the loop has ended, while they are still alive.
    auto* step = new lyr::pipeline::Process(lyr::pipeline::makeFunction([&] {
        ++frame;
        if (frame == 1) {
            // The join makes sure the call has finished before the next check. The rendering
            // thread is still inside this step then, so the queued deletion can't have run and the
            // name must still be a texture.
            std::thread([&] { font->unloadFromGPU(); }).join();
            keptWhileOnTheOtherThread = glIsTexture(name) == GL_TRUE;
        } else if (frame == 4) {
            // By the fourth frame the queue has had several frames to be worked off. The test
            // doesn't pin which of them deletes the texture.
            deletedLater = glIsTexture(name) == GL_FALSE;
            m_renderer->quit();
        }
    }));
    m_renderer->pipeline()->append(step);
    m_renderer->mainLoop()->run(false);
    // Shows that the loop got as far as the second check and didn't stop early.
    EXPECT_GE(frame, 4);
    EXPECT_TRUE(keptWhileOnTheOtherThread);
    EXPECT_TRUE(deletedLater);
    EXPECT_FALSE(texture->uploaded());

    // On the rendering thread the next bind rebuilds the dropped pixels and uploads them again.
    lyr::Vector<double> positions, coordinates;
    font->implementation()->setSize(20);
    ASSERT_NE(font->implementation()->layout("A", lyr::Point2D(0, 0), 0, 1.0f, positions, coordinates), nullptr);
    // The layout alone has restored the pixels in memory; the upload waits for the bind.
    EXPECT_TRUE(texture->hasPixels());
    texture->bind();
    EXPECT_TRUE(texture->uploaded());
    font->unloadFromGPU();
    EXPECT_FALSE(texture->uploaded()) << "deleted at once on the rendering thread";
    // Deleted while the renderer is still up, before TearDown shuts it down.
    delete font;
}

// A label keeps its geometry (the glyph texture and the vertices) across unloadFromGPU: drawing it binds the
// texture without a new layout, and the glyphs must come back, not blank or solid boxes.
TEST_F(FreeTypeFontGL, BindAfterUnloadRebuildsThePixelsWithoutALayout)
{
    lyr::freetype::Font font;
    ASSERT_TRUE(font.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    font.setSize(20);
    lyr::freetype::Texture* texture = font.implementation()->fontForSize(20)->texture();
    texture->bind();
    ASSERT_TRUE(texture->uploaded());
    font.unloadFromGPU();
    ASSERT_FALSE(texture->uploaded());
    // Both the GL texture and the pixels in memory are gone at this point, so the bind below has
    // nothing to upload unless it rebuilds the glyphs.
    ASSERT_FALSE(texture->hasPixels());

    texture->bind();
    ASSERT_TRUE(texture->uploaded());
    const int width = static_cast<int>(texture->width());
    const int height = static_cast<int>(texture->height());
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 0);
    // Reads back from the texture bound last, at its full size: four bytes per texel, as the
    // buffer was sized.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    size_t covered = 0;
    // Starts at 3 and steps by 4, so only the alpha bytes are looked at, which carry the glyph
    // coverage.
    for (size_t i = 3; i < rgba.size(); i += 4)
        covered += rgba[i] != 0;
    EXPECT_GT(covered, 0u) << "glyph coverage uploaded again";
    // rgba.size() / 4 is the number of texels. If the count reached it, every texel would be
    // covered and labels would show as filled boxes.
    EXPECT_LT(covered, rgba.size() / 4) << "not one solid block";
}

// With texture pixels freed after upload (as the game runs), a texture-mapped font unloaded from the GPU
// reads its image again when its texture is bound next (a label drawn from its kept geometry).
TEST_F(FreeTypeFontGL, TextureMappedFontReloadsItsImageAfterUnload)
{
    // The process id in the name keeps test runs at the same time from sharing a folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lyr_tmfont_gl_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The three given bytes make the first pixel white; the remaining 45 are zero, so the other 15
    // pixels are black.
    const unsigned char rgb[4 * 4 * 3] = {255, 255, 255};
    const std::string image = (folder / "font.bmp").string();
    ASSERT_TRUE(lyr::imageformats::dumpToBMP(image, 4, 4, 3, rgb));
    std::string table = "4 3\n";
    for (int i = 0; i < 256; ++i)
        table += "0 0 4 4 0 0\n";
    // The temporary stream is closed at the end of this statement, so the table is completely
    // written before the font loads it.
    std::ofstream(folder / "font.cfg") << table;

    // Switched on before the texture's first bind, as that upload is the one that must free the
    // pixels. It is switched off again for the tests that follow.
    m_renderer->setShouldFreeTextureBuffersAfterUpload(true);
    {
        lyr::TextureMappedFont font;
        ASSERT_TRUE(font.load(lyr::String(image), lyr::String((folder / "font.cfg").string()), m_renderer));
        lyr::Texture* texture = font.texture();
        texture->bind();
        ASSERT_TRUE(texture->isOnGPU());
        EXPECT_EQ(texture->m_buffer->buffer(), nullptr) << "pixels freed after the upload";
        // Two rounds, because the pixels are freed again after each upload: the second shows that
        // reloading works repeatedly and not just once. The image file must still exist, so the
        // folder is removed only after this block has destroyed the font.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            font.unloadFromGPU();
            EXPECT_FALSE(texture->isOnGPU());
            texture->bind();
            EXPECT_TRUE(texture->isOnGPU()) << "the image was read again and uploaded";
        }
    }
    m_renderer->setShouldFreeTextureBuffersAfterUpload(false);
    std::filesystem::remove_all(folder);
}

TEST_F(FreeTypeFontGL, RenderToTextureKeepsTheFontsSize)
{
    lyr::freetype::Font font;
    ASSERT_TRUE(font.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    font.setSize(20);
    // Measured at size 20, then compared again after rendering at 32, to catch a size that was
    // left changed.
    const lyr::Size2D before = font.size("Hi \xC6", 0);
    // The caller owns the returned texture. The line break also takes the renderer through more
    // than one line.
    std::unique_ptr<lyr::Texture> texture(font.renderToTexture("Hi\n \xC6", 32));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(font.size("Hi \xC6", 0), before);
    EXPECT_EQ(font.implementation()->currentSize(), 20u);
    EXPECT_GT(texture->m_width, before.width);
    // Dark ink on white: some pixel is darker than mid grey; below the glyphs the texture stays white.
    const unsigned char* p = texture->m_buffer->buffer();
    int dark = 0;
    // Four bytes per pixel, of which the first is enough for dark ink on white.
    for (size_t i = 0; i < texture->m_width * texture->m_height; ++i)
        dark += p[i * 4] < 128;
    EXPECT_GT(dark, 20);
    // Byte offset of the last pixel: for a texture of 10 by 5 it would be (50 - 1) * 4 = 196. It
    // is computed as size_t so that the product isn't limited to a narrower type.
    const size_t last = (static_cast<size_t>(texture->m_width) * texture->m_height - 1) * 4;
    EXPECT_EQ(p[last], 255);
}

} // namespace
