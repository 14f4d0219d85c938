/*
 * Exercises a font read from a picture and a text table: a header with the typical height and
 * ascent, then 256 lines with a cell and two bearings for each byte. The fixture writes a 64x32
 * picture and a matching table into a temporary folder, and removes the folder afterwards. The
 * tests measure text, lay it out as triangles, render it to a texture, feed in damaged tables and
 * load the font through a resource tree. The expected numbers derive from the three cells in
 * kCells, so a change there shifts widths, texture coordinates and pixel checks together.
 */
#include "font/texturemappedfont.h"
#include "resource/errors.h"
#include "resource/services.h"
#include "resource/tree.h"
#include "texture/texture.h"

#include "imagefiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace
{

using lyr::TextureMappedFont;

constexpr double kTan20 = 0.36397023426620234;

// The cell spans x0 to x1 and y0 to y1 with the far edges excluded; left and right are the space
// added on either side of it and may be negative.
struct Cell
{
    unsigned x0, y0, x1, y1;
    int left, right;
};

/// The glyph table with the cells given and zero lines for every other byte.
std::string glyphTable(int typicalHeight, int ascent, const std::map<int, Cell>& cells, int lines = 256)
{
    std::ostringstream out;
    out << typicalHeight << " " << ascent << "\r\n";
    for (int i = 0; i < lines; ++i) {
        auto found = cells.find(i);
        const Cell c = found == cells.end() ? Cell{0, 0, 0, 0, 0, 0} : found->second;
        out << c.x0 << " " << c.y0 << " " << c.x1 << " " << c.y1 << " " << c.left << " " << c.right << "\r\n";
    }
    return out.str();
}

// The advance is left + width + right: 1 + 8 + 1 = 10 for A, 0 + 10 - 2 = 8 for B and 2 + 6 + 3 =
// 11 for byte 200.
const std::map<int, Cell> kCells = {
    {'A', {0, 0, 8, 16, 1, 1}},
    {'B', {8, 0, 18, 16, 0, -2}},
    {200, {18, 0, 24, 16, 2, 3}},
};

class TextureMappedFontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name into its argument, so this has to be a writable array.
        char pattern[] = "/tmp/lyr_tmfont_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // 64 x 32: A is dark blue-grey with a transparent top-left pixel, B another grey, byte 200 white.
        pixels.assign(64 * 32 * 4, 0);
        auto fill = [&](const Cell& c, uint8_t r, uint8_t g, uint8_t b) {
            for (unsigned y = c.y0; y < c.y1; ++y)
                for (unsigned x = c.x0; x < c.x1; ++x) {
                    uint8_t* p = &pixels[(y * 64 + x) * 4];
                    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
                }
        };
        fill(kCells.at('A'), 10, 20, 30);
        fill(kCells.at('B'), 40, 50, 60);
        fill(kCells.at(200), 255, 255, 255);
        // Clears only the alpha of A's first pixel; its colour stays 10, 20, 30, so the render
        // test can tell that alpha decides the result there.
        pixels[3] = 0;
        fonttest::writeTGA(path("font.tga"), 64, 32, pixels);
        write("font.cfg", glyphTable(16, 12, kCells));
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string path(const std::string& name) const { return folder + "/" + name; }
    void write(const std::string& name, const std::string& text)
    {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    bool load(TextureMappedFont& font, const std::string& table = "font.cfg", const std::string& image = "font.tga")
    {
        return font.load(path(image), path(table), nullptr);
    }

    std::string folder;
    std::vector<uint8_t> pixels;
};

TEST_F(TextureMappedFontTest, MeasuresLinesBearingsAndStyles)
{
    TextureMappedFont font;
    ASSERT_TRUE(load(font));
    EXPECT_FLOAT_EQ(font.sizeRatio(), 14.0f / 16) << "the base size over the typical height";
    // A text is as wide as its widest line, without the negative right bearing of a last glyph: AB
    // is 10 + 10 = 20, while BA is 8 + 10 = 18. The first line is as high as the size and each
    // further line adds size * ratio, so 16 + 16 * 1.5 = 40. The slant comes from the base size
    // 14, not from the current 16.
    const struct
    {
        const char* label;
        lyr::String text;
        uint32_t size;
        float lineSpacingRatio;
        int flags;
        double width, height;
    } rows[] = {
        {"empty", "", 16, 1, 0, 0, 0},
        {"one letter", "A", 16, 1, 0, 10, 16},
        {"final line feed", "A\n", 16, 1, 0, 10, 16},
        {"two lines", "A\nA", 16, 1, 0, 10, 32},
        {"three lines with an empty one", "A\n\nA", 16, 1, 0, 10, 48},
        {"carriage returns dropped", "A\r\nA\r", 16, 1, 0, 10, 32},
        {"negative last right bearing ignored", "AB", 16, 1, 0, 20, 16},
        {"negative inner right bearing counts", "BA", 16, 1, 0, 18, 16},
        {"bold adds two per glyph", "AB", 16, 1, lyr::Font::Bold, 24, 16},
        {"italic adds the base size's slant", "A", 16, 1, lyr::Font::Italic, 10 + 14 * kTan20, 16},
        {"upper bytes use their own entries", "\xC8", 16, 1, 0, 11, 16},
        {"double size", "A\nA", 32, 1, 0, 20, 64},
        {"line spacing ratio", "A\nA", 16, 1.5f, 0, 10, 40},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        lyr::Font::ScopedState state(&font, row.size, row.lineSpacingRatio);
        const lyr::Size2D size = font.size(row.text, row.flags);
        EXPECT_NEAR(size.width, row.width, 1e-4);
        EXPECT_NEAR(size.height, row.height, 1e-4);
        EXPECT_FLOAT_EQ(font.builtinLineSpacing(), static_cast<float>(row.size));
        EXPECT_FLOAT_EQ(font.ascent(), 12.0f * row.size / 16);
    }
    // Checked after the loop: the sizes set through the scoped states must leave this at 14.
    EXPECT_EQ(font.fontSize(), 14u) << "a bitmap font keeps the base size field";
}

TEST_F(TextureMappedFontTest, LayoutDrawsBoldThreeTimesAndSlantsOnlyTheTop)
{
    TextureMappedFont font;
    ASSERT_TRUE(load(font));
    lyr::Font::ScopedState state(&font, 16, 1.0f);
    lyr::Vector<double> positions, coordinates;
    font.layout("A\nB", lyr::Point2D(100, 200), lyr::Font::Bold | lyr::Font::Italic, positions, coordinates);
    // Two glyphs, three bold passes each, and 12 doubles a pass: two triangles of three x, y
    // points. The passes of A come before those of B, so B starts at index 36.
    ASSERT_EQ(positions.size(), 2u * 3 * 12);
    const double s = 14 * kTan20;
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        // The points run top left, bottom left, top right, bottom left, top right, bottom right.
        // Only the top ones take the slant.
        const double* v = &positions[pass * 12];
        const double x = 101 + pass; // the left bearing, then one pixel per pass
        EXPECT_DOUBLE_EQ(v[0], x + s);
        EXPECT_DOUBLE_EQ(v[1], 200);
        EXPECT_DOUBLE_EQ(v[2], x);
        EXPECT_DOUBLE_EQ(v[3], 184);
        EXPECT_DOUBLE_EQ(v[10], x + 8);
        EXPECT_DOUBLE_EQ(v[11], 184);
    }
    // B starts the second line at the left edge, one line lower.
    EXPECT_DOUBLE_EQ(positions[36 + 2], 100);
    EXPECT_DOUBLE_EQ(positions[36 + 1], 184);
    // A's cell over the picture's size: 8 / 64 = 0.125 and 16 / 32 = 0.5.
    const double expectedCoordinates[] = {0, 0, 0, 0.5, 0.125, 0, 0, 0.5, 0.125, 0, 0.125, 0.5};
    for (int k = 0; k < 12; ++k)
        EXPECT_DOUBLE_EQ(coordinates[k], expectedCoordinates[k]);
}

TEST_F(TextureMappedFontTest, MalformedTablesAreRefusedAndTheOldGlyphsKept)
{
    TextureMappedFont font;
    ASSERT_TRUE(load(font));
    // Kept to compare addresses: a refused load must leave the same texture object in place, even
    // where the table is good and only the picture is missing.
    lyr::Texture* before = font.texture();
    const struct
    {
        const char* label;
        std::string table;
        const char* image;
    } rows[] = {
        {"typical height 0", glyphTable(0, 12, kCells), "font.tga"},
        {"negative typical height", glyphTable(-4, 12, kCells), "font.tga"},
        {"255 glyph lines", glyphTable(16, 12, kCells, 255), "font.tga"},
        {"no header", "", "font.tga"},
        {"a word in a line", glyphTable(16, 12, kCells).replace(40, 1, "x"), "font.tga"},
        {"a negative corner", glyphTable(16, 12, {{'A', {0, 0, 8, 16, 1, 1}}, {'B', {0, 0, 0, 0, 0, 0}}}) +
                                  "", "font.tga"},
        {"missing image", glyphTable(16, 12, kCells), "missing.tga"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        std::string table = row.table;
        // Turns the first zero line, the one for byte 0, into -1 0 0 0 0 0. The corners in Cell
        // are unsigned, so glyphTable cannot write a negative one itself.
        if (std::string(row.label) == "a negative corner")
            table.replace(table.find("\n0 0 0 0 0 0") + 1, 1, "-1");
        write("bad.cfg", table);
        EXPECT_FALSE(load(font, "bad.cfg", row.image));
        EXPECT_EQ(font.texture(), before);
        EXPECT_EQ(font.typicalHeight(), 16);
        EXPECT_EQ(font.glyphSize('B'), lyr::Size2D(10, 16));
    }
    EXPECT_FALSE(font.load(path("font.tga"), path("missing.cfg"), nullptr));
    EXPECT_EQ(font.texture(), before);
    // A folder where the table was expected is a failed load, not an exception.
    std::filesystem::create_directory(path("folder.cfg"));
    EXPECT_NO_THROW(EXPECT_FALSE(font.load(path("font.tga"), path("folder.cfg"), nullptr)));
    EXPECT_EQ(font.texture(), before);
    // More than 256 lines: the rest is ignored.
    write("long.cfg", glyphTable(16, 12, kCells) + "1 2 3 4 5 6\n");
    EXPECT_TRUE(load(font, "long.cfg"));
    EXPECT_NE(font.texture(), before);
}

TEST_F(TextureMappedFontTest, FontWithoutTextureDoesNothing)
{
    // Nothing is loaded into this font, so each call below has to cope without a texture or a
    // glyph table.
    TextureMappedFont font;
    EXPECT_EQ(font.size("AB", 0), lyr::Size2D(0, 0));
    EXPECT_EQ(font.renderToTexture("AB"), nullptr);
    lyr::Vector<double> positions, coordinates;
    font.layout("AB", lyr::Point2D(0, 0), 0, positions, coordinates);
    EXPECT_TRUE(positions.empty());
    font.unloadFromGPU();
}

TEST_F(TextureMappedFontTest, RenderToTextureInvertsTheCellsOnOneRow)
{
    TextureMappedFont font;
    ASSERT_TRUE(load(font));
    std::unique_ptr<lyr::Texture> empty(font.renderToTexture("\n\r"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_width, 1u);
    EXPECT_EQ(empty->m_height, 1u);

    // The line feed is dropped and the cells stand side by side without their bearings, followed
    // by one spare column and one spare row.
    std::unique_ptr<lyr::Texture> texture(font.renderToTexture("A\nB"));
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->m_width, 8u + 10 + 1);
    ASSERT_EQ(texture->m_height, 16u + 1);
    ASSERT_EQ(texture->m_bpp, 32);
    const unsigned char* p = texture->m_buffer->buffer();
    auto at = [&](unsigned x, unsigned y) {
        const unsigned char* q = p + (y * texture->m_width + x) * 4;
        return std::vector<int>{q[0], q[1], q[2], q[3]};
    };
    EXPECT_EQ(at(0, 0), (std::vector<int>{255, 255, 255, 255})) << "a transparent source pixel";
    // 255 - 10, 255 - 20 and 255 - 30, with the alpha of an opaque pixel kept.
    EXPECT_EQ(at(1, 0), (std::vector<int>{245, 235, 225, 255}));
    EXPECT_EQ(at(8, 5), (std::vector<int>{215, 205, 195, 255})) << "B follows A";
    EXPECT_EQ(at(18, 3), (std::vector<int>{255, 255, 255, 0})) << "the spare column";
    EXPECT_EQ(at(3, 16), (std::vector<int>{255, 255, 255, 0})) << "the spare row";
}

TEST_F(TextureMappedFontTest, LoadsAsAResourceListEntry)
{
    lyr::registerFontResourceTypes();
    fonttest::writePNG(path("font.png"), 64, 32, pixels);
    lyr::resource::Tree tree;
    const struct
    {
        std::string fileName;
        bool loads;
    } rows[] = {
        {path("font"), true},
        {"font", true}, // relative: retried below the executable's folder
        {path("missing"), false},
    };
    // The hooks are shared by the whole program, so they are saved here and put back at the end
    // for the tests that follow.
    const lyr::resource::RendererHooks saved = lyr::resource::rendererHooks();
    lyr::resource::RendererHooks hooks = saved;
    // The lambda captures nothing, so the folder reaches it through a static. It is assigned
    // separately because a static is initialised only once, while the folder is new for each run
    // of the test.
    static std::string base;
    base = folder;
    hooks.executableFolder = [](lyr::Renderer*) { return lyr::String(base); };
    lyr::resource::setRendererHooks(hooks);
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fileName);
        // A new name for each row, so that no row finds the font of the one before.
        const lyr::String name = "f" + std::to_string(n++);
        lyr::resource::ErrorList errors =
            tree.load("lyr::TextureMappedFont", row.fileName, lyr::Maybe<lyr::String>(name));
        EXPECT_EQ(errors.empty(), row.loads);
        lyr::resource::errorsToString(errors);
        TextureMappedFont* font = tree.get<TextureMappedFont>(name);
        EXPECT_EQ(font != nullptr, row.loads);
        if (font) {
            EXPECT_EQ(font->glyphSize(200), lyr::Size2D(6, 16));
        }
    }
    lyr::resource::setRendererHooks(saved);
}

} // namespace
