/*
 * Checks lyr::Texture with pixel buffers built in memory and with small files written to the
 * temporary and working directories. The colour key and padding tests hand a buffer to a texture,
 * run an operation on it and compare the bytes read back with a literal expectation. The loading
 * tests go through the process renderer, so a loader set there serves later textures too, until
 * the renderer is reset.
 */
#include "texture/texture.h"

#include "imageformats/decoders.h"
#include "imageformats/loader.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "tar7z/tar7z.h"
#include "tests/support/fiforelease.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/stat.h>

using lyr::Texture;
using Bytes = std::vector<unsigned char>;

namespace
{

// Gives the texture its own copy of the bytes in a heap buffer that nothing here deletes, so the
// texture has to take it over. The caller must pass w * h * 4 bytes.
void setRGBA(Texture& t, uint32_t w, uint32_t h, const Bytes& pixels)
{
    t.setPixels(new Texture::DefaultBuffer(Bytes(pixels)), w, h, 32, 0);
}

// The length comes from the size the texture claims, not from the buffer, so call this where the
// buffer holds at least pixelBytes() bytes. A null buffer gives an empty vector.
Bytes pixelsOf(const Texture& t)
{
    const unsigned char* p = t.m_buffer->buffer();
    return p ? Bytes(p, p + t.pixelBytes()) : Bytes();
}

// The stream is a temporary, so the file is flushed and closed before the path is returned and a
// loader can open it at once.
std::string writeTemp(const std::string& name, const Bytes& bytes)
{
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

} // namespace

TEST(Texture, StartsEmpty)
{
    Texture t;
    EXPECT_TRUE(t.m_build_mipmaps);
    EXPECT_EQ(t.m_bpp, 32);
    EXPECT_EQ(t.m_format, 0u);
    EXPECT_EQ(t.m_width, 0u);
    EXPECT_EQ(t.m_height, 0u);
    EXPECT_EQ(t.m_buffer->buffer(), nullptr);
    EXPECT_FALSE(t.isOnGPU());
    EXPECT_EQ(t.renderer(), nullptr);
    EXPECT_TRUE(t.supportsLoadingFromTar7z());
    EXPECT_EQ(t.metaData()->name(), "lyr::Texture");
    // Without a renderer there is nothing to upload to.
    EXPECT_FALSE(t.upload());
}

TEST(Texture, ColourKeys)
{
    // Both pixels start at alpha 200, so a cleared pixel (0) stands out from an untouched one. The
    // argument of setAlpha counts transparency: 255 ends as alpha 0, and 55 as 255 - 55 = 200.
    const Bytes key{255, 0, 255, 200};
    const Bytes other{1, 2, 3, 200};
    struct Case
    {
        const char* name;
        void (*apply)(Texture&);
        // In the rectangle cases, (0, 0) to (0.9, 0.9) covers just the first pixel and (1, 1) to
        // (1, 1) just the last, so equal corners still select one pixel.
        Bytes expected;
    };
    // A 2 x 2 image: key, other / other, key.
    const Case cases[] = {
        {"whole texture", [](Texture& t) { t.setAlpha(255, lyr::Color(255, 0, 255)); },
         Bytes{255, 0, 255, 0, 1, 2, 3, 200, 1, 2, 3, 200, 255, 0, 255, 0}},
        {"every pixel", [](Texture& t) { t.setAlpha(55); },
         Bytes{255, 0, 255, 200, 1, 2, 3, 200, 1, 2, 3, 200, 255, 0, 255, 200}},
        {"rectangle of the first pixel",
         [](Texture& t) { t.setAlpha(255, lyr::Color(255, 0, 255), lyr::Rect2D(lyr::Point2D(0, 0), lyr::Point2D(0.9, 0.9))); },
         Bytes{255, 0, 255, 0, 1, 2, 3, 200, 1, 2, 3, 200, 255, 0, 255, 200}},
        {"rectangle clamped to the image",
         [](Texture& t) { t.setAlpha(255, lyr::Color(255, 0, 255), lyr::Rect2D(lyr::Point2D(-5, -5), lyr::Point2D(50, 50))); },
         Bytes{255, 0, 255, 0, 1, 2, 3, 200, 1, 2, 3, 200, 255, 0, 255, 0}},
        {"reversed corners",
         [](Texture& t) { t.setAlpha(255, lyr::Color(255, 0, 255), lyr::Rect2D(lyr::Point2D(1, 1), lyr::Point2D(1, 1))); },
         Bytes{255, 0, 255, 200, 1, 2, 3, 200, 1, 2, 3, 200, 255, 0, 255, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture t;
        Bytes pixels = key;
        pixels.insert(pixels.end(), other.begin(), other.end());
        pixels.insert(pixels.end(), other.begin(), other.end());
        pixels.insert(pixels.end(), key.begin(), key.end());
        setRGBA(t, 2, 2, pixels);
        c.apply(t);
        EXPECT_EQ(pixelsOf(t), c.expected);
    }
}

TEST(Texture, ColourKeysLeaveOtherPixelSizesAndShortBuffersAlone)
{
    // 16-bit pixels have no alpha byte: the key must not write into them.
    Texture packed;
    // Two 16-bit pixels take four bytes, as one 32-bit pixel does, and these bytes begin with the
    // key colour, so a key that ignored the pixel size would match them.
    packed.setPixels(new Texture::DefaultBuffer(Bytes{255, 0, 255, 0}), 2, 1, 16, 1);
    packed.setAlpha(255, lyr::Color(255, 0, 255));
    // Taken as a 32-bit pixel, the fourth byte would become 255 - 0 = 255 here, which the
    // comparison would show.
    packed.setAlpha(0);
    EXPECT_EQ(pixelsOf(packed), (Bytes{255, 0, 255, 0}));

    // A buffer smaller than the size claims is never walked past its end.
    Texture shortBuffer;
    shortBuffer.setPixels(new Texture::DefaultBuffer(Bytes{255, 0, 255, 9}), 4, 4, 32, 0);
    shortBuffer.setAlpha(255, lyr::Color(255, 0, 255), lyr::Rect2D(lyr::Point2D(0, 0), lyr::Point2D(3, 3)));
    // The bytes are copied by hand because pixelsOf would read the claimed 4 * 4 * 4 = 64. Even
    // the one pixel that is there and matches the key keeps its alpha of 9.
    EXPECT_EQ(Bytes(shortBuffer.m_buffer->buffer(), shortBuffer.m_buffer->buffer() + 4), (Bytes{255, 0, 255, 9}));
}

TEST(Texture, ColourKeyOnArchivePixelsChangesACopy)
{
    std::vector<char> archive{'x', 'x', char(255), 0, char(255), 7};
    Texture t;
    // The pixel is the 4 bytes from offset 2, so its alpha is archive[5]. The archive is declared
    // before the texture and outlives it, as a buffer that points to it needs.
    t.setPixels(new Texture::Tar7zArchiveBuffer(&archive, 2, 4), 1, 1, 32, 0);
    t.setAlpha(255, lyr::Color(255, 0, 255));
    EXPECT_EQ(pixelsOf(t), (Bytes{255, 0, 255, 0}));
    EXPECT_EQ(archive[5], 7);
}

TEST(Texture, PadsToPowerOfTwo)
{
    Texture t;
    Bytes pixels(100 * 60 * 4, 9);
    setRGBA(t, 100, 60, pixels);
    t.convertToPOTTexture();
    // The result is square: 100 needs 128, and the height follows to 128 although 64 would be
    // enough for 60.
    ASSERT_EQ(t.m_width, 128u);
    ASSERT_EQ(t.m_height, 128u);
    const Bytes padded = pixelsOf(t);
    ASSERT_EQ(padded.size(), 128u * 128u * 4u);
    auto at = [&](uint32_t x, uint32_t y) { return padded[(y * 128 + x) * 4]; };
    EXPECT_EQ(at(0, 0), 9);
    EXPECT_EQ(at(99, 59), 9);
    EXPECT_EQ(at(100, 0), 0);
    EXPECT_EQ(at(0, 60), 0);
    EXPECT_EQ(at(127, 127), 0);

    Texture rgb;
    // The image has a single row, so its 9 bytes stay in front and all padding follows them; with
    // more rows there would be padding in between.
    rgb.setPixels(new Texture::DefaultBuffer(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}), 3, 1, 24, 0);
    rgb.convertToPOTTexture();
    // 3 x 1 becomes 4 x 4 of 3-byte pixels.
    Bytes expected{1, 2, 3, 4, 5, 6, 7, 8, 9};
    expected.resize(4 * 4 * 3, 0);
    EXPECT_EQ(pixelsOf(rgb), expected);

    // Wider than any loaded image may be: padding would need 32768 x 32768 pixels, so nothing changes.
    Texture wide;
    wide.setPixels(new Texture::DefaultBuffer(Bytes(16385 * 3, 5)), 16385, 1, 24, 0);
    wide.convertToPOTTexture();
    EXPECT_EQ(wide.m_width, 16385u);
    EXPECT_EQ(wide.m_height, 1u);
}

TEST(Texture, BuffersAndDefaultPicture)
{
    Texture::DefaultBuffer owned(Bytes{1, 2});
    EXPECT_NE(owned.buffer(), nullptr);
    owned.free();
    EXPECT_EQ(owned.buffer(), nullptr);

    Texture::Tar7zArchiveBuffer none(nullptr, 0, 4);
    EXPECT_EQ(none.buffer(), nullptr);

    Texture t;
    t.loadDefaultTexture();
    EXPECT_EQ(t.m_width, 64u);
    EXPECT_EQ(t.m_height, 64u);
    EXPECT_EQ(t.m_bpp, 32);
    EXPECT_EQ(t.m_buffer->buffer(), lyr::util::DefaultImage::Data);
    EXPECT_EQ(t.m_buffer->size(), lyr::util::DefaultImage::Count);
    // The shared picture is never written: a key changes a copy.
    t.setAlpha(0);
    EXPECT_NE(t.m_buffer->buffer(), lyr::util::DefaultImage::Data);
}

TEST(Texture, LoadsByExtension)
{
    const unsigned char rgb[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::string bmp = (std::filesystem::temp_directory_path() / "lyr_texture_test.Bmp").string();
    ASSERT_TRUE(lyr::imageformats::dumpToBMP(bmp, 2, 2, 3, rgb));
    const std::string raw = writeTemp("lyr_texture_test.lr3g3b2", Bytes{'L', 'R', '3', 'G', '3', 'B', '2', 0, 0xE0});
    const std::string unknown = writeTemp("lyr_texture_test.xyz", Bytes{1});
    // A relative data path written with backslashes (the working directory holds the folder).
    std::filesystem::create_directories("lyr_texture_sub/dir.bmp");
    // The parent folder exists already, since dir.bmp was created inside it. mkfifo fails on an
    // existing path, so the folder must be removed at the end before the test can run here again.
    ASSERT_EQ(::mkfifo("lyr_texture_sub/fifo.bmp", 0600), 0);
    ASSERT_TRUE(lyr::imageformats::dumpToBMP("lyr_texture_sub/img.bmp", 2, 2, 3, rgb));

    struct Case
    {
        const char* name;
        std::string path;
        bool ok;
        uint32_t width;
        uint8_t bpp;
        // Rows with ok set to false expect width 0, 32 bits and format 0, the values of a new
        // texture.
        uint32_t format;
    };
    const Case cases[] = {
        {"BMP, mixed-case extension", bmp, true, 2, 32, 0},
        {"raw 3-3-2", raw, true, 1, 8, 3},
        {"no loader for the extension", unknown, false, 0, 32, 0},
        {"missing file", "/nonexistent/x.bmp", false, 0, 32, 0},
        {"relative path with a backslash", "lyr_texture_sub\\img.bmp", true, 2, 32, 0},
        {"a folder named like an image", "lyr_texture_sub/dir.bmp", false, 0, 32, 0},
        {"a FIFO named like an image", "lyr_texture_sub/fifo.bmp", false, 0, 32, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture t;
        // Set up before the load because opening a FIFO for reading blocks until a writer opens
        // it. finish() has to return false, which means the load returned without being released.
        lyrtest::FifoRelease release(c.path, lyrtest::FifoRelease::Waiting::Reader);
        // Without a renderer the process renderer is used, and kept even when loading fails.
        EXPECT_EQ(t.load(lyr::String(c.path)), c.ok);
        EXPECT_FALSE(release.finish()) << "the load waited on a FIFO";
        EXPECT_EQ(t.renderer(), lyr::Renderer::ref());
        EXPECT_EQ(t.m_width, c.width);
        EXPECT_EQ(t.m_bpp, c.bpp);
        EXPECT_EQ(t.m_format, c.format);
    }
    std::filesystem::remove(bmp);
    std::filesystem::remove(raw);
    std::filesystem::remove_all("lyr_texture_sub");
    std::filesystem::remove(unknown);
}

TEST(Texture, DeleteTaskIsOneShot)
{
    lyr::util::DeleteTextureTask one(5);
    EXPECT_EQ(one.ids().size(), 1u);
    lyr::Vector<unsigned int> ids;
    ids.push_back(1);
    ids.push_back(2);
    lyr::util::DeleteTextureTask two(ids);
    EXPECT_EQ(two.ids().size(), 2u);
    EXPECT_TRUE(two.shouldBeDestroyedAfterProcessing());
}

namespace
{

// Fills a 1x1 texture whatever the file holds, to tell which loader ran.
class MarkerLoader : public lyr::imageformats::Loader
{
public:
    bool load(std::FILE*, lyr::imageformats::PixelTarget* texture) override
    {
        texture->setPixels(new Texture::DefaultBuffer(Bytes{1, 2, 3, 4}), 1, 1, 32, 0);
        return true;
    }
};

} // namespace

TEST(Texture, RegisteredTypesMakeTheRendererLoadersTheDefault)
{
    lyr::registerTextureResourceTypes();
    lyr::Renderer* renderer = lyr::Renderer::ref();
    for (const char* const* name = lyr::imageformats::builtinLoaderNames(); *name != nullptr; ++name)
    {
        SCOPED_TRACE(*name);
        EXPECT_NE(renderer->textureLoader(*name), nullptr);
    }

    // A loader set in the renderer replaces the built-in one for its extension, also after a reset.
    const std::string path = writeTemp("lyr_marker_test.bmp", Bytes{0, 0, 0});
    // The entry is named BMP while the file ends in .bmp, so finding the loader must not depend on
    // case.
    renderer->setTextureLoader("BMP", new MarkerLoader());
    Texture marked;
    ASSERT_TRUE(marked.load(lyr::String(path)));
    EXPECT_EQ(pixelsOf(marked), (Bytes{1, 2, 3, 4}));

    renderer->reset();
    EXPECT_NE(renderer->textureLoader("BMP"), nullptr);
    Texture plain;
    // Three zero bytes are no BMP, so failure here shows that the marker loader is gone and the
    // built-in one ran.
    EXPECT_FALSE(plain.load(lyr::String(path)));
    std::filesystem::remove(path);
}
