/*
 * Compares measures, kerning, vertex positions and glyph pixels with what FreeType reports for the
 * same face. The fixture builds sizes 25 to 29 and selects 27; size() and layout() work at the
 * selected size, while fontForSize() gives the tests the measures behind it. A FreeType face has
 * one active size, so tests that query the face directly first request 27 on it. The size limits
 * are static and are read by load(), so they have to be set before it and reset afterwards.
 */
#include "font/ftfixedsizefont.h"
#include "font/ftfontimpl.h"
#include "font/ftglyph.h"

#include "glyphhelpers.h"
#include "tests/support/fiforelease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

using lyr::freetype::FixedSizeFont;
using lyr::freetype::FontImpl;

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontImplTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FontImpl::setMinCacheFontSize(25);
        FontImpl::setMaxCacheFontSize(30);
        // A fatal failure here makes the framework skip the test body, so no test runs without a
        // face.
        ASSERT_TRUE(font.load(kDejaVu));
        font.setSize(27);
    }
    void TearDown() override
    {
        FontImpl::setMinCacheFontSize(10);
        FontImpl::setMaxCacheFontSize(36);
    }

    /// Advance and kerning of a pair at the current size, straight from the face.
    float pairWidth(unsigned char a, unsigned char b)
    {
        FixedSizeFont* size = font.fontForSize(font.currentSize());
        return static_cast<float>(size->glyph(a)->advanceX() + size->glyph(b)->advanceX()) + size->kerning(a, b);
    }

    /// Some pair of Latin capitals with kerning at the current size.
    std::pair<unsigned char, unsigned char> kernedPair()
    {
        FixedSizeFont* size = font.fontForSize(font.currentSize());
        // Several candidates are tried because kerning rounded to whole pixels can be zero for a
        // given pair at this size.
        for (const char* pair : {"AV", "AT", "LT", "To", "Te", "VA", "Yo", "AY"})
            if (size->kerning(pair[0], pair[1]) != 0)
                return {pair[0], pair[1]};
        // Zero bytes mean that no candidate was kerned; the caller has to check for them.
        return {0, 0};
    }

    FontImpl font;
};

TEST_F(FontImplTest, LoadBuildsTheConfiguredSizesAndNewOnesOnFirstUse)
{
    EXPECT_EQ(font.cachedSizes(), (lyr::Vector<uint32_t>{25, 26, 27, 28, 29}));
    // 31 is outside the configured range, so selecting it is enough to add it to the built sizes.
    font.setSize(31);
    EXPECT_EQ(font.cachedSizes(), (lyr::Vector<uint32_t>{25, 26, 27, 28, 29, 31}));
    FixedSizeFont* first = font.fontForSize(31);
    font.setSize(27);
    font.setSize(31);
    // Compares addresses: switching away and back must return the same object, not an equal one
    // built again.
    EXPECT_EQ(font.fontForSize(31), first) << "a built size is kept";
    // For size 31 the lower bound is 27.9 pixels, a rough check that the spacing follows the size.
    EXPECT_GT(font.builtinLineSpacing(), 31 * 0.9);
    EXPECT_GT(font.ascent(), 0);
    EXPECT_LT(font.ascent(), font.builtinLineSpacing());
}

TEST_F(FontImplTest, NoSizesWhenTheMinimumIsNotBelowTheMaximum)
{
    FontImpl::setMinCacheFontSize(30);
    // Equal limits give an empty half-open range. The load itself still succeeds, just with
    // nothing built ahead.
    FontImpl::setMaxCacheFontSize(30);
    FontImpl other;
    ASSERT_TRUE(other.load(kDejaVu));
    EXPECT_TRUE(other.cachedSizes().empty());
}

TEST_F(FontImplTest, FailedLoadsLeaveNoFaceAndEmptyMeasures)
{
    // The process id keeps test processes running at the same time from using the same path.
    const std::string fifo =
        (std::filesystem::temp_directory_path() / ("lyr_font_fifo_" + std::to_string(::getpid()) + ".ttf")).string();
    // Opening a FIFO for reading normally blocks until a writer appears, so a load that simply
    // opens the path would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The cases are a missing file, an empty path, a readable file that is no font, and the FIFO.
    for (const char* path : {"/nonexistent/font.ttf", "", "/etc/hostname", fifo.c_str()}) {
        SCOPED_TRACE(path);
        FontImpl other;
        lyrtest::FifoRelease release(path, lyrtest::FifoRelease::Waiting::Reader);
        EXPECT_FALSE(other.load(path));
        EXPECT_FALSE(release.finish()) << "the load waited on a FIFO";
        EXPECT_FALSE(other.hasFace());
        // Selecting a size has to be harmless without a face, and the measures after it stay zero.
        other.setSize(20);
        EXPECT_EQ(other.size("Hello", 1.0f, 0), lyr::Size2D(0, 0));
        EXPECT_EQ(other.ascent(), 0);
        lyr::Vector<double> positions, coordinates;
        // Without a face there is no texture to return, and the output vectors stay empty.
        EXPECT_EQ(other.layout("Hello", lyr::Point2D(0, 0), 0, 1.0f, positions, coordinates), nullptr);
        EXPECT_TRUE(positions.empty());
    }
    std::filesystem::remove(fifo);
    // A failed reload drops the old face as well.
    EXPECT_FALSE(font.load("/nonexistent/font.ttf"));
    // SetUp had built five sizes from the old face; none may outlive the failed reload.
    EXPECT_TRUE(font.cachedSizes().empty());
}

TEST_F(FontImplTest, MeasuresMatchTheFace)
{
    FT_Face face = font.face();
    // Advances depend on the face's active size, so 27 is requested before the lambda below loads
    // any character.
    FixedSizeFont::requestSize(font.library(), face, 27);
    auto advance = [&](char c) {
        FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_DEFAULT);
        // FreeType gives advances in 1/64 pixel; the shift leaves whole pixels, for example 960 >>
        // 6 = 15.
        return static_cast<float>(face->glyph->advance.x >> 6);
    };
    FixedSizeFont* size = font.fontForSize(27);
    const float spacing = size->lineSpacing();
    auto kern = [&](char a, char b) { return size->kerning(a, b); };
    // Five advances and the four kerning values between neighbours. Nothing is kerned before the
    // first or after the last letter.
    const float helloWidth = advance('H') + advance('e') + 2 * advance('l') + advance('o') + kern('H', 'e') +
                             kern('e', 'l') + kern('l', 'l') + kern('l', 'o');
    // About 9.83 pixels. The italic row adds it once to the width, not once per letter.
    const float slant = 27 * 0.36397023f;
    const struct
    {
        const char* label;
        lyr::String text;
        float ratio;
        int flags;
        double width, height;
    } rows[] = {
        {"empty", "", 1.0f, 0, 0, 0},
        {"only a line feed", "\n", 1.0f, 0, 0, 0},
        {"one word", "Hello", 1.0f, 0, helloWidth, spacing},
        {"carriage returns are dropped", "He\rllo\r", 1.0f, 0, helloWidth, spacing},
        {"bold adds two per byte", "Hello", 1.0f, lyr::freetype::Bold, helloWidth + 10, spacing},
        {"italic adds the slant", "Hello", 1.0f, lyr::freetype::Italic, helloWidth + slant, spacing},
        {"two lines", "Hello\nHe", 1.0f, 0, helloWidth, 2 * spacing},
        {"line spacing ratio", "Hello\n\nHe", 1.5f, 0, helloWidth, spacing + 2 * spacing * 1.5f},
        {"trailing line feed", "Hello\n", 1.0f, 0, helloWidth, spacing},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const lyr::Size2D measured = font.size(row.text, row.ratio, row.flags);
        EXPECT_FLOAT_EQ(measured.width, row.width);
        EXPECT_FLOAT_EQ(measured.height, row.height);
    }
}

TEST_F(FontImplTest, KerningNeverCrossesALineFeed)
{
    const auto [a, b] = kernedPair();
    ASSERT_NE(a, 0) << "no kerned pair in the face";
    FixedSizeFont* size = font.fontForSize(27);
    // The same two letters with and without a line feed between them, so only the break can
    // explain a difference.
    const lyr::String joined(std::string{static_cast<char>(a), static_cast<char>(b)});
    const lyr::String split(std::string{static_cast<char>(a), '\n', static_cast<char>(b)});
    EXPECT_FLOAT_EQ(font.size(joined, 1.0f, 0).width, pairWidth(a, b));
    // Split over two lines, the width is that of the wider letter, with no kerning added.
    EXPECT_FLOAT_EQ(font.size(split, 1.0f, 0).width,
                    std::max(size->glyph(a)->advanceX(), size->glyph(b)->advanceX()));

    // The second line starts at the left edge whatever the first line held.
    lyr::Vector<double> positions, coordinates;
    font.layout(split, lyr::Point2D(100, 200), 0, 1.0f, positions, coordinates);
    // Two glyphs of six vertices with two coordinates each; the line feed adds no geometry.
    ASSERT_EQ(positions.size(), 24u);
    // Each glyph takes 12 numbers, so index 14 is the x of the second glyph's second vertex.
    // Kerning carried over from the first line would move it off 100.
    EXPECT_DOUBLE_EQ(positions[12 + 2], 100.0) << "bottom-left vertex of the second line's glyph";
}

TEST_F(FontImplTest, LayoutPlacesGlyphsOnTheBaseline)
{
    FixedSizeFont* size = font.fontForSize(27);
    lyr::Vector<double> positions, coordinates;
    const lyr::Point2D top(10, 300);
    lyr::freetype::Texture* texture = font.layout("AB", top, lyr::freetype::Bold, 1.0f, positions, coordinates);
    ASSERT_NE(texture, nullptr);
    // Two glyphs, three bold passes each, 12 numbers per pass: 72 in all.
    ASSERT_EQ(positions.size(), 2u * 3 * 12);
    // The given point is the top of the first line. With y growing upwards, the baseline lies one
    // ascent below it.
    const float baseline = static_cast<float>(top.y() - size->ascent());
    const lyr::freetype::Glyph* a = size->glyph('A');
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        // Within a pass, numbers 2 and 3 are the bottom-left vertex and number 1 is the y of the
        // top edge.
        EXPECT_DOUBLE_EQ(positions[pass * 12 + 2], 10.0 + pass) << "bold draws at pen, pen + 1 and pen + 2";
        EXPECT_DOUBLE_EQ(positions[pass * 12 + 3], baseline + a->descender());
        EXPECT_DOUBLE_EQ(positions[pass * 12 + 1], baseline + a->bearingY());
    }
    // The next letter starts from the pen of the last bold pass, which is why 2 is added before
    // the advance and kerning. This agrees with bold text measuring two pixels wider per byte.
    EXPECT_DOUBLE_EQ(positions[36 + 2], 10.0 + 2 + a->advanceX() + size->kerning('A', 'B'));
    // Texture coordinates stay inside the glyph texture.
    for (double c : coordinates) {
        EXPECT_GE(c, 0.0);
        EXPECT_LE(c, 1.0);
    }
}

// A size built at load keeps its measures but no pixels until it is first drawn; then its glyphs come back.
TEST_F(FontImplTest, GlyphTextureHoldsInkInsideEachRectangle)
{
    FixedSizeFont* size = font.fontForSize(27);
    lyr::freetype::Texture* texture = size->texture();
    EXPECT_FALSE(texture->hasPixels()) << "a size built ahead holds no pixels before its first draw";
    EXPECT_GT(texture->width(), 0.0f);
    lyr::Vector<double> positions, coordinates;
    // Only "A" is laid out, yet the loop below checks other letters too: the first draw has to
    // bring back the pixels of the whole size.
    ASSERT_NE(font.layout("A", lyr::Point2D(0, 0), 0, 1.0f, positions, coordinates), nullptr);
    ASSERT_TRUE(texture->hasPixels());
    // One side serves for x and y, which relies on the glyph texture being square.
    const double side = texture->width();
    for (unsigned char c : {0x41, 0x67, 0xC6, 0x97}) { // A, g, Cyrillic Zhe, em dash
        SCOPED_TRACE(static_cast<int>(c));
        // The rectangle is in fractions of the texture, from p0 to p2. On a side of 512, a corner
        // at 0.25 is texel 128.
        const lyr::Rect2D& r = size->glyph(c)->textureRect();
        int ink = 0;
        for (int y = static_cast<int>(r.p0().y() * side); y < static_cast<int>(r.p2().y() * side); ++y)
            for (int x = static_cast<int>(r.p0().x() * side); x < static_cast<int>(r.p2().x() * side); ++x)
                ink += texture->coverage(x, y) > 128;
        // More than five texels above half coverage show that the rectangle lies on a drawn glyph,
        // not on blank space.
        EXPECT_GT(ink, 5);
    }
}

TEST_F(FontImplTest, KerningMatchesTheFaceForEveryPair)
{
    FixedSizeFont* size = font.fontForSize(27);
    FT_Face face = font.face();
    // FT_Get_Kerning scales by the face's active size, so 27 must be requested on it first.
    FixedSizeFont::requestSize(font.library(), face, 27);
    FT_UInt indexes[256];
    // Bytes go through the code page mapping first, because the face is looked up by character and
    // not by byte.
    for (int c = 0; c < 256; ++c)
        indexes[c] = FT_Get_Char_Index(face, lyr::freetype::to_wide_char(static_cast<unsigned char>(c)));
    // Mismatches are counted, not asserted one by one, since there are 65536 pairs. The count of
    // kerned pairs shows that the comparison was not merely zero against zero.
    int kerned = 0;
    int wrong = 0;
    for (int left = 0; left < 256; ++left)
        for (int right = 0; right < 256; ++right) {
            FT_Vector vector{0, 0};
            FT_Get_Kerning(face, indexes[left], indexes[right], FT_KERNING_DEFAULT, &vector);
            // Also in 1/64 pixel: -128 becomes -2, which moves the right letter closer.
            const float expected = static_cast<float>(vector.x >> 6);
            kerned += expected != 0.0f;
            wrong += size->kerning(static_cast<unsigned char>(left), static_cast<unsigned char>(right)) != expected;
        }
    EXPECT_GT(kerned, 0);
    EXPECT_EQ(wrong, 0);
}

TEST_F(FontImplTest, MeasuresAreStableAcrossSizeChanges)
{
    // The escaped bytes are above 0x7F, so the text also covers letters and punctuation beyond
    // ASCII.
    const lyr::String text = "The quick brown fox\n\xD1\xFA\xE5\xF8\xFC \x97 \xAB\xE5\xF9\xB8\xBB";
    const lyr::Size2D before = font.size(text, 1.0f, 0);
    // 31 is built here for the first time, and doing so must leave the measures of 27 untouched.
    font.setSize(31);
    const lyr::Size2D other = font.size(text, 1.0f, 0);
    EXPECT_GT(other.width, before.width);
    font.setSize(27);
    EXPECT_EQ(font.size(text, 1.0f, 0), before);
    EXPECT_NE(font.dumpGlyphParameters().find("Freetype version: "), lyr::String::npos);
}

TEST_F(FontImplTest, TakingUploadedNamesWithoutGLIsEmpty)
{
    // No upload has happened in this test, so there are no texture names to hand over.
    EXPECT_TRUE(font.takeUploadedTextures().empty());
}

} // namespace
