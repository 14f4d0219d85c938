/*
 * Checks the image loaders through both of their inputs, a C FILE and an entry of a tar7z archive.
 * The first test walks the table of built-in loaders. The second pins that a raw entry's pixels
 * are used in place and that a failed load leaves the texture as it was. The third loads the same
 * BMP and TGA bytes through both inputs and compares the results.
 */
#include "imageformats/loader.h"

#include "tar7z/tar7z.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace lyr::imageformats;

TEST(Loaders, BuiltinTableInRegistrationOrder)
{
    const char* const expected[] = {"BMP", "TGA", "PNG", "LRGBA", "LR5G6B5", "LR4G4B4A4", "LR3G3B2"};
    const char* const* names = builtinLoaderNames();
    for (const char* name : expected)
    {
        SCOPED_TRACE(name);
        // Stops the test here, because stepping past the null that ends the list would read beyond
        // the table.
        ASSERT_NE(*names, nullptr);
        EXPECT_STREQ(*names++, name);
        EXPECT_NE(builtinLoader(name), nullptr);
        std::unique_ptr<Loader> made(createBuiltinLoader(name));
        EXPECT_NE(made, nullptr);
    }
    EXPECT_EQ(*names, nullptr);
    // Names are matched by case, so "bmp" does not find "BMP"; an unknown name gives null as well.
    EXPECT_EQ(builtinLoader("bmp"), nullptr);
    EXPECT_EQ(builtinLoader("JPG"), nullptr);
    auto* raw = dynamic_cast<PixelStorageLoader*>(builtinLoader("LR4G4B4A4"));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->settings().format, 2u);
}

TEST(Loaders, RawArchiveEntryIsNotCopiedAndFailuresChangeNothing)
{
    tar7z::Archive archive;
    // Seven signature bytes, one size byte, then pixels. Size byte 0 gives width 1, so at 16 bits
    // per pixel the last two bytes are the whole image.
    const std::vector<char> good{'L', 'R', '5', 'G', '6', 'B', '5', 0, 0x1F, 0x00};
    // Size byte 1 asks for more pixels than the two bytes that follow, so this entry must fail to
    // load.
    const std::vector<char> shortData{'L', 'R', '5', 'G', '6', 'B', '5', 1, 0x1F, 0x00};
    ASSERT_TRUE(archive.add("good.lr5g6b5", good, true));
    ASSERT_TRUE(archive.add("short.lr5g6b5", shortData, true));
    ASSERT_TRUE(archive.add("bad.bmp", std::vector<char>{'B', 'M'}, true));

    PixelStorageLoader loader(PixelStorageLoader::LR5G6B5Settings);
    lyr::Texture texture;
    tar7z::Entry* entry = archive.file("good.lr5g6b5");
    ASSERT_TRUE(loader.load(entry, &texture));
    EXPECT_EQ(texture.m_width, 1u);
    EXPECT_EQ(texture.m_bpp, 16);
    EXPECT_EQ(texture.m_format, 1u);
    // The 8 skips the signature and the size byte. Equal addresses prove that the texture points
    // into the archive's own storage, so the archive has to stay alive while the pixels are in
    // use.
    EXPECT_EQ(reinterpret_cast<const char*>(texture.m_buffer->buffer()), archive.bytes().data() + entry->offset + 8);

    const lyr::Texture::Buffer* before = texture.m_buffer;
    struct Case
    {
        const char* name;
        Loader* loader;
        tar7z::Entry* entry;
    };
    BMPLoader bmp;
    const Case cases[] = {
        {"pixels short", &loader, archive.file("short.lr5g6b5")},
        {"broken BMP", &bmp, archive.file("bad.bmp")},
        {"null entry", &loader, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.loader->load(c.entry, &texture));
        EXPECT_EQ(texture.m_buffer, before);
        EXPECT_EQ(texture.m_width, 1u);
    }
    EXPECT_FALSE(loader.load(entry, nullptr));
    // The cast selects the FILE overload; a bare nullptr would fit the archive entry overload too.
    EXPECT_FALSE(loader.load(static_cast<std::FILE*>(nullptr), &texture));
}

TEST(Loaders, FileAndArchiveEntryGiveTheSamePixels)
{
    const unsigned char rgb[6] = {10, 20, 30, 40, 50, 60};
    const std::vector<unsigned char> bmp = dumpToBMP(2, 1, 3, rgb);
    // Uncompressed 24-bit TGA, 2x1, top-down rows, blue first.
    std::vector<unsigned char> tga(18, 0);
    // Byte 2 is the image type, 12 and 14 the low bytes of width and height, 16 the bits per
    // pixel, and bit 0x20 of byte 17 puts the first row at the top.
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 1;
    tga[16] = 24;
    tga[17] = 0x20;
    tga.insert(tga.end(), {30, 20, 10, 60, 50, 40});

    BMPLoader bmpLoader;
    TGALoader tgaLoader;
    struct Case
    {
        const char* name;
        Loader* loader;
        const std::vector<unsigned char>& bytes;
    };
    const Case cases[] = {{"BMP", &bmpLoader, bmp}, {"TGA", &tgaLoader, tga}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The deleter closes the file even when a failed ASSERT leaves the test early.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(c.bytes.data(), 1, c.bytes.size(), file.get()), c.bytes.size());
        // Writing left the position at the end, and C also requires a reposition between writing
        // and reading one stream.
        std::rewind(file.get());
        lyr::Texture fromFile;
        ASSERT_TRUE(c.loader->load(file.get(), &fromFile));

        tar7z::Archive archive;
        ASSERT_TRUE(archive.add("image", c.bytes, true));
        lyr::Texture fromEntry;
        ASSERT_TRUE(c.loader->load(archive.file("image"), &fromEntry));

        EXPECT_EQ(fromFile.m_width, 2u);
        EXPECT_EQ(fromFile.m_height, 1u);
        // These checks are fatal because the byte count below comes from fromFile alone and is
        // then used to read both buffers.
        ASSERT_EQ(fromEntry.m_width, fromFile.m_width);
        ASSERT_EQ(fromEntry.m_height, fromFile.m_height);
        ASSERT_EQ(fromEntry.m_bpp, fromFile.m_bpp);
        EXPECT_EQ(fromEntry.m_format, fromFile.m_format);
        const size_t bytes = size_t(fromFile.m_width) * fromFile.m_height * fromFile.m_bpp / 8;
        ASSERT_NE(fromFile.m_buffer, nullptr);
        ASSERT_NE(fromEntry.m_buffer, nullptr);
        const unsigned char* a = fromFile.m_buffer->buffer();
        const unsigned char* b = fromEntry.m_buffer->buffer();
        EXPECT_EQ(std::vector<unsigned char>(a, a + bytes), std::vector<unsigned char>(b, b + bytes));
        // The first pixel's colour arrives red first.
        EXPECT_EQ(std::vector<unsigned char>(a, a + 3), (std::vector<unsigned char>{10, 20, 30}));
    }
}
