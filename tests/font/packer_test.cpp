/*
 * Checks that glyph images are arranged on one texture without collisions, at two levels. The
 * FramePacker tests drive the rectangle packer with a stub image that has little more than a size,
 * and compare the corner given to each block and the final power-of-two frame. The GlyphPackerTest
 * tests pass an array of 256 glyph pointers to Packer::pack, then read the texture's coverage
 * bytes and the normalised rectangle written back into each glyph. The last of them repeats this
 * with the 256 characters of a real font face and marks each texel with its owner.
 */
#include "font/framepacker.h"
#include "font/ftglyph.h"
#include "font/ftpacker.h"

#include "glyphhelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace
{

using lyr::freetype::Glyph;
using lyr::freetype::Packer;
using lyr::freetype::Texture;

// Stub image for the packer template: it carries a size, its pixel writes and copies do nothing,
// and no pixel counts as transparent, so only placement is under test.
struct Box
{
    int w = 0;
    int h = 0;
    int width() const { return w; }
    int height() const { return h; }
    int area() const { return w * h; }
    void resize(int width, int height)
    {
        w = width;
        h = height;
    }
    bool is_transparent(int, int) const { return false; }
    int pixel(int, int) const { return 0; }
    void pixel(int, int, int) {}
    void copy_from(const Box&, int, int, int, int, int, int) {}
};

// One block of a row: the size to queue and the corner expected for it. Results are compared by
// index, so a row must list its blocks in packed order, largest area first and ties as queued.
struct Placed
{
    const char* name;
    int w, h;
    int x, y;
};

TEST(FramePacker, GrowsTowardsTheSquarerSide)
{
    // Traced: after a 4x4 at (0,0), a second 4x4 goes to (4,0) and a third opens a new row at
    // (0,4). A 4x4 with two 2x2 blocks beside it spans 6x4, which rounds up to 8x4.
    const struct
    {
        const char* label;
        std::vector<Placed> blocks;
        int width, height;
    } rows[] = {
        {"second square goes right", {{"a", 4, 4, 0, 0}, {"b", 4, 4, 4, 0}}, 8, 4},
        {"third square goes down", {{"a", 4, 4, 0, 0}, {"b", 4, 4, 4, 0}, {"c", 4, 4, 0, 4}}, 8, 8},
        {"wide strips stack down", {{"a", 8, 2, 0, 0}, {"b", 8, 2, 0, 2}}, 8, 4},
        {"tall strips line up right", {{"a", 2, 8, 0, 0}, {"b", 2, 8, 2, 0}}, 4, 8},
        {"small block fills the strip beside", {{"a", 4, 4, 0, 0}, {"b", 2, 2, 4, 0}, {"c", 2, 2, 4, 2}}, 8, 4},
        {"odd sizes round up", {{"a", 10, 6, 0, 0}}, 16, 8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        framepacker::packer<Box> packer;
        for (const Placed& b : row.blocks)
            packer.add(b.name, std::make_shared<Box>(Box{b.w, b.h}));
        Box result;
        std::vector<framepacker::block<Box>*> packed, failed;
        packer.pack(result, packed, failed);
        EXPECT_TRUE(failed.empty());
        ASSERT_EQ(packed.size(), row.blocks.size());
        for (size_t i = 0; i < packed.size(); ++i) {
            SCOPED_TRACE(row.blocks[i].name);
            EXPECT_EQ(packed[i]->name, row.blocks[i].name);
            EXPECT_EQ(packed[i]->fit->area.min.x, row.blocks[i].x);
            EXPECT_EQ(packed[i]->fit->area.min.y, row.blocks[i].y);
        }
        EXPECT_EQ(result.w, row.width);
        EXPECT_EQ(result.h, row.height);
    }
}

TEST(FramePacker, EqualAreasKeepQueueOrderAndNamesAreUnique)
{
    framepacker::packer<Box> packer;
    // The areas are 2 * 3 = 6, 3 * 2 = 6 and 4 * 4 = 16, so c comes first and a stays ahead of b.
    packer.add("dir/a", std::make_shared<Box>(Box{2, 3}));
    packer.add("b", std::make_shared<Box>(Box{3, 2}));
    packer.add("other\\a", std::make_shared<Box>(Box{9, 9})); // same base name: dropped
    packer.add("c", std::make_shared<Box>(Box{4, 4}));
    ASSERT_EQ(packer.blocks.size(), 3u);
    Box result;
    std::vector<framepacker::block<Box>*> packed, failed;
    packer.pack(result, packed, failed);
    ASSERT_EQ(packed.size(), 3u);
    EXPECT_EQ(packed[0]->name, "c");
    EXPECT_EQ(packed[1]->name, "a");
    EXPECT_EQ(packed[2]->name, "b");
    EXPECT_EQ(packed[1]->path, "dir/a");

    std::ostringstream text;
    // The second pair printed is the size, not the far corner: 4 - 1 = 3 and 6 - 2 = 4.
    text << framepacker::rect{{1, 2}, {4, 6}};
    EXPECT_EQ(text.str(), "{{1,2},{3,4}}");
}

TEST(FramePacker, NothingQueuedGivesAnEmptyResult)
{
    framepacker::packer<Box> packer;
    // Starts at 5x5 so that the zeros checked below prove that pack resized it.
    Box result{5, 5};
    std::vector<framepacker::block<Box>*> packed, failed;
    packer.pack(result, packed, failed);
    EXPECT_TRUE(packed.empty());
    EXPECT_EQ(result.w, 0);
    EXPECT_EQ(result.h, 0);
}

class GlyphPackerTest : public ::testing::Test
{
protected:
    // Pixel values start at 1 and differ from each other at the small sizes used here, so a 0 in
    // the texture means that no glyph wrote there.
    std::unique_ptr<Glyph> bitmapGlyph(unsigned w, unsigned h)
    {
        auto glyph = std::make_unique<Glyph>();
        glyph->makeGlyph(nullptr, fonttest::makeBitmapGlyph(library.handle, w, h, [](unsigned x, unsigned y) {
                             return 1 + x + 16 * y;
                         }),
                         false);
        return glyph;
    }

    fonttest::Library library;
};

TEST_F(GlyphPackerTest, OneBlockPacksWithRepeatedBorder)
{
    std::unique_ptr<Glyph> glyph = bitmapGlyph(8, 4);
    Glyph* glyphs[256] = {glyph.get()};
    std::unique_ptr<Texture> texture(Packer::pack(glyphs));
    // 8x4 plus a one-pixel border on each side is 10x6; the texture is a square with a
    // power-of-two side, hence 16.
    ASSERT_EQ(texture->width(), 16);
    ASSERT_EQ(texture->height(), 16);
    EXPECT_FALSE(texture->uploaded());

    auto source = [](int x, int y) { return static_cast<uint8_t>(1 + x + 16 * y); };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            uint8_t expected = 0;
            if (x <= 9 && y <= 5) {
                // Border pixels repeat the nearest bitmap pixel.
                const int sx = std::clamp(x - 1, 0, 7);
                const int sy = std::clamp(y - 1, 0, 3);
                // For example (0,0) takes source(0, 0) = 1 and (9,5) takes source(7, 3) = 1 + 7 +
                // 48 = 56.
                expected = source(sx, sy);
            }
            EXPECT_EQ(texture->coverage(x, y), expected);
        }
    // The rectangle leaves out the border, so it starts at pixel 1 and ends at 9 across;
    // sixteenths are exact in a double, which allows comparing by equality.
    const lyr::Rect2D& rect = glyph->textureRect();
    EXPECT_EQ(rect.p0(), lyr::Point2D(1 / 16.0, 1 / 16.0));
    EXPECT_EQ(rect.p1(), lyr::Point2D(9 / 16.0, 1 / 16.0));
    EXPECT_EQ(rect.p2(), lyr::Point2D(9 / 16.0, 5 / 16.0));
    EXPECT_EQ(rect.p3(), lyr::Point2D(1 / 16.0, 5 / 16.0));
}

TEST_F(GlyphPackerTest, EmptyGlyphGetsABlockButNoPixels)
{
    std::unique_ptr<Glyph> big = bitmapGlyph(6, 6);
    auto empty = std::make_unique<Glyph>();
    empty->makeEmptyGlyph();
    Glyph* glyphs[256] = {big.get(), empty.get()};
    std::unique_ptr<Texture> texture(Packer::pack(glyphs));
    // 8x8 for the big block, the 2x2 empty block beside it: 10x8 rounds to a 16-pixel square.
    ASSERT_EQ(texture->width(), 16);
    const lyr::Rect2D& rect = empty->textureRect();
    EXPECT_EQ(rect.p0(), rect.p2()) << "a zero-sized rectangle";
    // The empty block starts at x = 8, and its one-pixel border moves the rectangle to (9,1).
    EXPECT_EQ(rect.p0(), lyr::Point2D(9 / 16.0, 1 / 16.0));
    for (int y = 0; y < 2; ++y)
        for (int x = 8; x < 10; ++x)
            EXPECT_EQ(texture->coverage(x, y), 0);
}

TEST_F(GlyphPackerTest, AllGlyphsOfAFaceFitWithoutOverlap)
{
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library.handle, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, 27);
    std::vector<std::unique_ptr<Glyph>> owned;
    Glyph* glyphs[256];
    for (int c = 0; c < 256; ++c) {
        owned.push_back(std::make_unique<Glyph>(face, static_cast<unsigned char>(c), false));
        glyphs[c] = owned.back().get();
    }
    std::unique_ptr<Texture> texture(Packer::pack(glyphs));
    const double side = texture->width();
    EXPECT_EQ(side, texture->height());
    EXPECT_EQ(lyr::freetype::next_power_of_two(static_cast<unsigned>(side)), side);
    // One cell per texel, holding the index of the glyph that claimed it, or -1 while it is free.
    std::vector<int> owner(static_cast<size_t>(side * side), -1);
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const lyr::Rect2D& r = glyphs[c]->textureRect();
        // The block including its border must not overlap another glyph's block.
        const int x0 = static_cast<int>(r.p0().x() * side) - 1, y0 = static_cast<int>(r.p0().y() * side) - 1;
        // The side is a power of two, so k / side * side gives back k and the casts lose nothing.
        // x1 and y1 are exclusive ends.
        const int x1 = static_cast<int>(r.p2().x() * side) + 1, y1 = static_cast<int>(r.p2().y() * side) + 1;
        ASSERT_GE(x0, 0);
        ASSERT_GE(y0, 0);
        ASSERT_LE(x1, side);
        ASSERT_LE(y1, side);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                int& cell = owner[static_cast<size_t>(y * side + x)];
                ASSERT_EQ(cell, -1) << "overlaps glyph " << cell;
                cell = c;
            }
    }
    for (auto& glyph : owned)
        glyph->freeInnerGlyph();
    FT_Done_Face(face);
}

} // namespace
