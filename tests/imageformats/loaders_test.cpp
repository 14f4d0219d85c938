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
        ASSERT_NE(*names, nullptr);
        EXPECT_STREQ(*names++, name);
        EXPECT_NE(builtinLoader(name), nullptr);
        std::unique_ptr<Loader> made(createBuiltinLoader(name));
        EXPECT_NE(made, nullptr);
    }
    EXPECT_EQ(*names, nullptr);
    EXPECT_EQ(builtinLoader("bmp"), nullptr);
    EXPECT_EQ(builtinLoader("JPG"), nullptr);
    auto* raw = dynamic_cast<PixelStorageLoader*>(builtinLoader("LR4G4B4A4"));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->settings().format, 2u);
}

TEST(Loaders, RawArchiveEntryIsNotCopiedAndFailuresChangeNothing)
{
    tar7z::Archive archive;
    const std::vector<char> good{'L', 'R', '5', 'G', '6', 'B', '5', 0, 0x1F, 0x00};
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
    EXPECT_FALSE(loader.load(static_cast<std::FILE*>(nullptr), &texture));
}
