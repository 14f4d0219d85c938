/*
 * Places the kept bitmaps of up to 256 glyphs in one square atlas and points each glyph at its
 * part. Each glyph is wrapped in a block for the rectangle packer, whose placement comes back
 * through copy_from as a rectangle in pixels on the glyph itself. A second pass reads that
 * rectangle, copies the pixels and replaces it with texture coordinates from 0 to 1.
 */
#include "font/ftpacker.h"

#include "font/framepacker.h"
#include "font/ftglyph.h"

#include <fmt/format.h>

#include <algorithm>

namespace lyr::freetype
{

Packer::T::T(Glyph* g) : w(g ? g->width() + 2 : 0), h(g ? g->height() + 2 : 0), glyph(g) {}

void Packer::T::copy_from(const T& source, int sx, int sy, int width, int height, int dx, int dy)
{
    glyph = source.glyph;
    if (!glyph)
        return;
    glyph->setTextureRect(Rect2D(Point2D(sx + dx, sy + dy), Point2D(sx + width + dx, sy + dy),
                                 Point2D(sx + width + dx, sy + height + dy), Point2D(sx + dx, sy + height + dy)));
}

namespace
{

unsigned roundUp(int value)
{
    // Zero has to be caught here, since next_power_of_two(0) is 0 and would give a texture without
    // a side.
    return value <= 1 ? 1u : next_power_of_two(static_cast<unsigned>(value));
}

} // namespace

Texture* Packer::pack(Glyph* const* glyphs)
{
    framepacker::packer<T> packer;
    // The blocks already include their border, so no margin is needed. Rotation must stay off
    // because the copies below write each bitmap upright.
    packer.margin = 0;
    packer.allow_rotate = false;
    packer.power_of_two = true;
    packer.trim = false;
    for (int i = 0; i < 256; ++i)
        if (glyphs[i])
            packer.add(fmt::format("{:X}", i), std::make_shared<T>(glyphs[i]));

    T result;
    std::vector<framepacker::block<T>*> packed;
    std::vector<framepacker::block<T>*> failed;
    packer.pack(result, packed, failed);

    const unsigned side = std::max(roundUp(result.width()), roundUp(result.height()));
    auto* texture = new Texture();
    texture->reset(side, side);
    const double s = side;
    for (int i = 0; i < 256; ++i) {
        Glyph* glyph = glyphs[i];
        if (!glyph)
            continue;
        // These are still pixel positions from copy_from; the end of this loop overwrites them, so
        // they must be read first.
        const int px = static_cast<int>(glyph->textureRect().p0().x());
        const int py = static_cast<int>(glyph->textureRect().p0().y());
        const int w = static_cast<int>(glyph->width());
        const int h = static_cast<int>(glyph->height());
        if (w > 0 && h > 0 && glyph->bitmapGlyph()) {
            const FT_Bitmap& bitmap = glyph->bitmapGlyph()->bitmap;
            // A border that repeats the edge pixels keeps linear filtering from blending in a neighbour.
            texture->copyPixel(px, py, 0, 0, bitmap);
            texture->copyRow(px + 1, py, 0, 0, w, bitmap);
            texture->copyPixel(px + 1 + w, py, w - 1, 0, bitmap);
            texture->copySubImage(px, py + 1, 0, 0, 1, h, bitmap);
            texture->copySubImage(px + 1, py + 1, 0, 0, w, h, bitmap);
            texture->copySubImage(px + 1 + w, py + 1, w - 1, 0, 1, h, bitmap);
            texture->copyPixel(px, py + 1 + h, 0, h - 1, bitmap);
            texture->copyRow(px + 1, py + 1 + h, 0, h - 1, w, bitmap);
            texture->copyPixel(px + 1 + w, py + 1 + h, w - 1, h - 1, bitmap);
        }
        // The coordinates leave out the border: a block at 10 holding a glyph 5 wide, on a side of
        // 256, runs from 11/256 to 16/256.
        glyph->setTextureRect(Rect2D(Point2D((px + 1) / s, (py + 1) / s), Point2D((px + 1 + w) / s, (py + 1) / s),
                                     Point2D((px + 1 + w) / s, (py + 1 + h) / s),
                                     Point2D((px + 1) / s, (py + 1 + h) / s)));
    }
    return texture;
}

} // namespace lyr::freetype
