/*
 * Checks textures against a real OpenGL context, so a display must be available. The fixture
 * starts the renderer and makes a temporary folder for each test; the test writes small BMP files,
 * loads them as textures and inspects GL state, drawn pixels or the texture's own fields. The GL
 * queries on parameters and sizes answer for the texture bound at that moment, so binding has to
 * come before them. The last test also runs the main loop, to follow a texture deleted on another
 * thread.
 */
#include "texture/texture.h"

#include "imageformats/decoders.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/mainloop.h"
#include "render/renderer.h"
#include "resource/errors.h"
#include "resource/tree.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using lyr::Texture;
using Bytes = std::vector<unsigned char>;

namespace
{

class TextureGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lyr::registerTextureResourceTypes();
        m_renderer = lyr::Renderer::ref();
        m_renderer->init(lyr::Settings());
        // A fatal failure here makes GoogleTest skip the test body, but TearDown() still runs.
        ASSERT_TRUE(m_renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        m_folder = std::filesystem::temp_directory_path() / ("lyr_texture_gl_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        // Single tests replace the hooks and switch on freeing after upload; both are put back so
        // that the settings do not reach a later test.
        lyr::setTextureHooks(lyr::TextureHooks());
        m_renderer->setShouldFreeTextureBuffersAfterUpload(false);
        m_renderer->deinitRendererAfterLoop();
        std::filesystem::remove_all(m_folder);
    }

    // A BMP of one colour, or of the colours given per pixel (3 bytes each, top row first).
    std::string writeBMP(const std::string& name, unsigned w, unsigned h, const Bytes& rgb)
    {
        const std::string path = (m_folder / name).string();
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(lyr::imageformats::dumpToBMP(path, w, h, 3, rgb.data()));
        return path;
    }

    // Reads from the texture currently bound. The -1 remains if GL rejects the query, and matches
    // none of the expected values.
    static GLint texParameter(GLenum name)
    {
        GLint value = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }

    // With identity matrices the corners at -1 and 1 span the whole 64 x 64 viewport, so pixel
    // (32, 32) lies inside the quad. The black clear and white colour mean that red there can only
    // come from the texture.
    static void drawFullQuad(Texture* texture)
    {
        glViewport(0, 0, 64, 64);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        texture->bind();
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(-1, -1);
        glTexCoord2f(1, 0);
        glVertex2f(1, -1);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(-1, 1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        glFinish();
    }

    lyr::Renderer* m_renderer = nullptr;
    std::filesystem::path m_folder;
};

void freeErrors(lyr::resource::ErrorList& errors)
{
    for (lyr::resource::Error* e : errors)
        delete e;
    errors.clear();
}

} // namespace

TEST_F(TextureGL, ListedTexturesDrawWithTheirOptions)
{
    const std::string red = writeBMP("red.bmp", 2, 2, Bytes{255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0});
    const std::string keyed = writeBMP("keyed.bmp", 2, 1, Bytes{255, 0, 255, 10, 20, 30});
    const lyr::String list = "[{\"type\":\"lyr::Texture\",\"filename\":\"" + red +
                             "\",\"name\":\"red\",\"no-mipmaps\":true},"
                             "{\"type\":\"lyr::Texture\",\"filename\":\"" + red +
                             "\",\"name\":\"mipmapped\",\"no-mipmaps\":0},"
                             "{\"type\":\"lyr::Texture\",\"filename\":\"" + keyed +
                             "\",\"name\":\"keyed\",\"transparent\":\"255;0;255\"}]";
    auto* tree = new lyr::resource::Tree(m_renderer);
    tree->addRef();
    lyr::resource::ErrorList errors = tree->loadFromString(list);
    EXPECT_TRUE(errors.empty());
    freeErrors(errors);

    auto* texture = dynamic_cast<Texture*>(tree->resource("red"));
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->m_build_mipmaps);
    drawFullQuad(texture);
    unsigned char pixel[4] = {};
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_GT(pixel[0], 200);
    EXPECT_LT(pixel[1], 50);
    EXPECT_LT(pixel[2], 50);
    EXPECT_TRUE(texture->isOnGPU());
    texture->bind();
    EXPECT_EQ(texParameter(GL_TEXTURE_BASE_LEVEL), 0);
    EXPECT_EQ(texParameter(GL_TEXTURE_MAX_LEVEL), 0);
    EXPECT_EQ(texParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(texParameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);

    auto* mipmapped = dynamic_cast<Texture*>(tree->resource("mipmapped"));
    ASSERT_NE(mipmapped, nullptr);
    // The list gives the number 0 instead of false, and it must count as "mipmaps wanted".
    EXPECT_TRUE(mipmapped->m_build_mipmaps);
    mipmapped->bind();
    EXPECT_EQ(texParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);

    // Exactly the key colour became transparent.
    auto* keyedTexture = dynamic_cast<Texture*>(tree->resource("keyed"));
    ASSERT_NE(keyedTexture, nullptr);
    const unsigned char* p = keyedTexture->m_buffer->buffer();
    // Two pixels of three bytes became four bytes each: the key colour gets alpha 0 and keeps its
    // RGB, the other gets alpha 255.
    EXPECT_EQ(Bytes(p, p + 8), (Bytes{255, 0, 255, 0, 10, 20, 30, 255}));
    tree->delRef();
}

TEST_F(TextureGL, PadsWhenTheDriverLacksNonPowerOfTwoSupport)
{
    lyr::TextureHooks hooks;
    hooks.supportsExtension = [](lyr::Renderer*, const lyr::String&) { return false; };
    lyr::setTextureHooks(hooks);

    Texture texture;
    ASSERT_TRUE(texture.load(lyr::String(writeBMP("wide.bmp", 100, 60, Bytes(100 * 60 * 3, 7))), m_renderer));
    texture.bind();
    // 100 needs 128 as the next power of two. 60 would fit in 64, but the result is square, so the
    // height becomes 128 too.
    EXPECT_EQ(texture.m_width, 128u);
    EXPECT_EQ(texture.m_height, 128u);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 128);

    // A square power-of-two image is never padded.
    Texture square;
    ASSERT_TRUE(square.load(lyr::String(writeBMP("square.bmp", 4, 4, Bytes(4 * 4 * 3, 7))), m_renderer));
    square.bind();
    EXPECT_EQ(square.m_width, 4u);
}

TEST_F(TextureGL, FreedPixelsAreNotUploadedAgain)
{
    m_renderer->setShouldFreeTextureBuffersAfterUpload(true);
    Texture texture;
    ASSERT_TRUE(texture.load(lyr::String(writeBMP("freed.bmp", 2, 2, Bytes(12, 7))), m_renderer));
    EXPECT_TRUE(texture.upload());
    // The buffer object remains and only its pixels are gone. After unload() there is thus no
    // source for a second upload, which must report false.
    EXPECT_EQ(texture.m_buffer->buffer(), nullptr);
    texture.unload();
    EXPECT_FALSE(texture.upload());
    EXPECT_FALSE(texture.isOnGPU());
    // Binding without pixels binds nothing rather than a stale name.
    texture.bind();
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(TextureGL, SetRepeatUploadsFirst)
{
    Texture texture;
    ASSERT_TRUE(texture.load(lyr::String(writeBMP("repeat.bmp", 2, 2, Bytes(12, 7))), m_renderer));
    // No upload() or bind() comes first: wrap modes belong to a GL texture object, so setRepeat()
    // must create it, and leave it bound for the queries below.
    texture.setRepeat(true, false);
    EXPECT_TRUE(texture.isOnGPU());
    EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_T), GL_CLAMP);
}

TEST_F(TextureGL, DeletionFromAnotherThreadIsQueuedToTheRenderingThread)
{
    auto* texture = new Texture();
    ASSERT_TRUE(texture->load(lyr::String(writeBMP("thread.bmp", 2, 2, Bytes(12, 7))), m_renderer));
    ASSERT_TRUE(texture->upload());
    // glIsTexture() recognises a name only once it has been bound, and the binding also reveals
    // the name to watch.
    texture->bind();
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    ASSERT_NE(name, 0);

    int frame = 0;
    bool keptWhileOnTheOtherThread = false;
    bool deletedLater = false;
    auto* step = new lyr::pipeline::Process(lyr::pipeline::makeFunction([&] {
        ++frame;
        if (frame == 1)
        {
            // A GL context is current on one thread only, so the destructor cannot delete the name
            // itself here. join() blocks the rendering thread, so a destructor that waited for
            // that thread would hang.
            std::thread([&] { delete texture; }).join();
            keptWhileOnTheOtherThread = glIsTexture(GLuint(name)) == GL_TRUE;
        }
        else if (frame == 4)
        {
            // The frames in between give the rendering thread time to carry out the queued
            // deletion.
            deletedLater = glIsTexture(GLuint(name)) == GL_FALSE;
            m_renderer->quit();
        }
    }));
    m_renderer->pipeline()->append(step);
    m_renderer->mainLoop()->run(false);
    EXPECT_GE(frame, 4);
    EXPECT_TRUE(keptWhileOnTheOtherThread);
    EXPECT_TRUE(deletedLater);
}
