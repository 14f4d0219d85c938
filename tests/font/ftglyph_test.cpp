/*
 * Checks the pieces below a whole font: the mapping from bytes to characters, rounding to powers
 * of two, and single glyphs with their textures. Expected characters come from iconv and from a
 * written table. Most glyph tests use tiny bitmaps, two of them with pixel values that depend on
 * position, so that a misplaced texel shows up as a wrong number. Ownership differs by use: a
 * bitmap passed to makeGlyph() belongs to the glyph from then on, while one that is only copied
 * from is released by the test.
 */
#include "font/ftglyph.h"

#include "glyphhelpers.h"

#include <gtest/gtest.h>

#include <iconv.h>

namespace
{

using lyr::freetype::Glyph;
using lyr::freetype::Texture;

// The code page as the system's converter knows it; 0 when it has no character for the byte.
char16_t iconvCp1251(unsigned char byte)
{
    // Naming the byte order keeps iconv from writing a byte order mark and fixes the low byte
    // first.
    iconv_t cd = iconv_open("UTF-16LE", "CP1251");
    // iconv_open reports failure as -1 converted to its handle type, not as null.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {0, 0, 0, 0};
    char* inp = in;
    char* outp = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    const size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1))
        return 0;
    // Joins the two bytes, low byte first: 0x10, 0x04 becomes 0x0410.
    return static_cast<char16_t>(out[0] | (out[1] << 8));
}

TEST(ToWideChar, EveryByteMatchesTheCodePage)
{
    // Without this probe a missing converter would return 0 for each byte, and the loop would
    // expect them all to map to themselves.
    ASSERT_NE(iconvCp1251('A'), 0) << "the system converter lacks CP1251";
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        // Zero is also the correct result for byte 0, so that byte is kept out of the fallback.
        const char16_t expected = iconvCp1251(static_cast<unsigned char>(c));
        // The one byte the code page leaves unassigned maps to itself.
        EXPECT_EQ(lyr::freetype::to_wide_char(static_cast<unsigned char>(c)),
                  expected == 0 && c != 0 ? static_cast<char16_t>(c) : expected);
    }
}

// Written out by hand, so these bytes are checked without relying on the system's converter.
TEST(ToWideChar, PunctuationAndLettersHaveTheirOwnCharacters)
{
    const struct
    {
        unsigned char byte;
        char16_t wide;
    } rows[] = {
        {0x41, u'A'},      {0xC0, u'\u0410'}, {0xFF, u'\u044F'}, {0xA8, u'\u0401'}, {0xB8, u'\u0451'},
        {0x85, u'\u2026'}, {0x96, u'\u2013'}, {0x97, u'\u2014'}, {0xAB, u'\u00AB'}, {0xBB, u'\u00BB'},
        {0xB9, u'\u2116'}, {0x98, u'\u0098'},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.byte));
        EXPECT_EQ(lyr::freetype::to_wide_char(row.byte), row.wide);
    }
}

TEST(NextPowerOfTwo, Table)
{
    const struct
    {
        // Zero stays zero, powers of two stay as they are, and others go up: 65 becomes 128. 1u <<
        // 31 is the highest power that fits in 32 bits and must not overflow.
        unsigned n, expected;
    } rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {64, 64}, {65, 128}, {1u << 31, 1u << 31}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.n);
        EXPECT_EQ(lyr::freetype::next_power_of_two(row.n), row.expected);
    }
}

class GlyphTest : public ::testing::Test
{
protected:
    // Glyphs are locals of the test bodies, so they are destroyed before this member shuts
    // FreeType down.
    fonttest::Library library;
};

TEST_F(GlyphTest, StoredBitmapIsPaddedToPowersOfTwoWithZeros)
{
    // Values run from 10 at (0, 0) to 34 at (4, 2). None is zero, so padding can't be mistaken for
    // image.
    FT_Glyph source = fonttest::makeBitmapGlyph(library.handle, 5, 3, [](unsigned x, unsigned y) {
        return 10 + x + 10 * y;
    });
    ASSERT_NE(source, nullptr);
    Glyph glyph;
    glyph.makeGlyph(nullptr, source, true);
    EXPECT_EQ(glyph.width(), 5);
    EXPECT_EQ(glyph.height(), 3);
    EXPECT_EQ(glyph.bitmapGlyph(), nullptr) << "a stored glyph keeps only its pixels";
    Texture& texture = glyph.texture();
    // 5 x 3 pixels are padded to 8 x 4; the extents below are the used share, 5/8 and 3/4.
    ASSERT_EQ(texture.width(), 8);
    ASSERT_EQ(texture.height(), 4);
    EXPECT_DOUBLE_EQ(glyph.horizontalExtent(), 5.0 / 8);
    EXPECT_DOUBLE_EQ(glyph.verticalExtent(), 3.0 / 4);
    const std::vector<uint8_t> pixels = texture.pixels();
    // Two bytes per texel, and both carry the coverage.
    ASSERT_EQ(pixels.size(), 8u * 4 * 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const uint8_t expected = x < 5 && y < 3 ? static_cast<uint8_t>(10 + x + 10 * y) : 0;
            EXPECT_EQ(pixels[2 * (x + y * 8)], expected);
            EXPECT_EQ(pixels[2 * (x + y * 8) + 1], expected);
        }
}

TEST_F(GlyphTest, CopiesReadZeroPastTheBitmapEdge)
{
    // The source holds 100, 101 in its first row and 102, 103 in its second.
    FT_Glyph source = fonttest::makeBitmapGlyph(library.handle, 2, 2, [](unsigned x, unsigned y) {
        return 100 + x + 2 * y;
    });
    const FT_Bitmap& bitmap = reinterpret_cast<FT_BitmapGlyph>(source)->bitmap;
    Texture texture;
    texture.reset(4, 4);
    // Asks for 3 x 3 from a 2 x 2 source, so the third column and row must read as zero.
    texture.copySubImage(0, 0, 0, 0, 3, 3, bitmap);
    // Starts at source (1, 1), which is 103, and runs off the edge: the last row becomes 103, 0,
    // 0, 0.
    texture.copyRow(0, 3, 1, 1, 4, bitmap);
    // Source (1, 0) is 101 and lands in the top right corner.
    texture.copyPixel(3, 0, 1, 0, bitmap);
    texture.copySubImage(3, 1, 0, 0, 0, 2, bitmap); // empty block: nothing
    const uint8_t expected[4][4] = {
        {100, 101, 0, 101},
        {102, 103, 0, 0},
        {0, 0, 0, 0},
        {103, 0, 0, 0},
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(texture.coverage(x, y), expected[y][x]);
        }
    // The texture took copies and no glyph received the source, so the test still has to release
    // it.
    FT_Done_Glyph(source);
}

TEST_F(GlyphTest, EmptyGlyphIsTwoByTwoAndZero)
{
    Glyph glyph;
    glyph.makeEmptyGlyph();
    EXPECT_EQ(glyph.width(), 0);
    EXPECT_EQ(glyph.advanceX(), 0);
    EXPECT_EQ(glyph.horizontalExtent(), 1);
    EXPECT_EQ(glyph.texture().width(), 2);
    // Eight bytes are 2 x 2 texels of two bytes each.
    EXPECT_EQ(glyph.texture().pixels(), std::vector<uint8_t>(8, 0));
}

TEST_F(GlyphTest, VerticesSlantOnlyTheTop)
{
    // The helper sets the bitmap's top to its height, so the glyph stands on the baseline: bearing
    // 6, descender 6 - 6 = 0.
    FT_Glyph source = fonttest::makeBitmapGlyph(library.handle, 4, 6, [](unsigned, unsigned) { return 255; });
    Glyph glyph;
    glyph.makeGlyph(nullptr, source, false);
    glyph.setTextureRect(lyr::Rect2D(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(glyph.bearingY(), 6);
    EXPECT_EQ(glyph.descender(), 0);
    lyr::Vector<double> positions, coordinates;
    glyph.fillGeometries(10, 20, 2.5, positions, coordinates);
    // The slant of 2.5 moves only the top edge: x 10 and 14 become 12.5 and 16.5 at y 20 + 6 = 26,
    // while the bottom stays at 10 and 14.
    const std::vector<double> expectedPositions = {12.5, 26, 10, 20, 16.5, 26, 10, 20, 16.5, 26, 14, 20};
    // The texture's v runs downwards: top vertices take 0.2 and bottom ones 0.4.
    const std::vector<double> expectedCoordinates = {0.1, 0.2, 0.1, 0.4, 0.3, 0.2, 0.1, 0.4, 0.3, 0.2, 0.3, 0.4};
    EXPECT_EQ(static_cast<const std::vector<double>&>(positions), expectedPositions);
    EXPECT_EQ(static_cast<const std::vector<double>&>(coordinates), expectedCoordinates);
    EXPECT_EQ(glyph.dumpParameters(), "Width: 4 Height: 6 Descender: 0 BearingY: 6 AdvanceX: 0\n");
}

TEST_F(GlyphTest, FaceGlyphsFromDejaVu)
{
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library.handle, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, 24);
    Glyph space(face, ' ', true);
    EXPECT_EQ(space.width(), 0);
    EXPECT_EQ(space.height(), 0);
    EXPECT_GT(space.advanceX(), 0) << "a space keeps its advance";
    Glyph letter(face, 0xC6, false); // Cyrillic capital Zhe
    EXPECT_NE(letter.index(), 0u);
    EXPECT_GT(letter.width(), 0);
    EXPECT_NE(letter.bitmapGlyph(), nullptr);
    // The descender is the bottom edge relative to the baseline, so adding the height gives the
    // top edge.
    EXPECT_EQ(letter.bearingY(), letter.height() + letter.descender());
    letter.freeInnerGlyph();
    EXPECT_EQ(letter.bitmapGlyph(), nullptr);
    Glyph dash(face, 0x97, false); // em dash draws its own glyph, not the missing one
    // FreeType uses index 0 for the missing glyph, so a nonzero index means the face has this
    // character.
    EXPECT_NE(dash.index(), 0u);
    FT_Done_Face(face);
}

} // namespace
