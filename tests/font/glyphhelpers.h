#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_BITMAP_H

#include <cstdint>
#include <vector>

namespace fonttest
{

/// A bitmap glyph of w x h grey pixels whose value at (x, y) is value(x, y); owned by the caller
/// (FT_Done_Glyph) or by the glyph it is given to.
template <typename F>
FT_Glyph makeBitmapGlyph(FT_Library library, unsigned w, unsigned h, F value)
{
    std::vector<unsigned char> buffer(static_cast<size_t>(w) * h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            buffer[y * w + x] = static_cast<unsigned char>(value(x, y));
    FT_Bitmap source;
    FT_Bitmap_Init(&source);
    source.width = w;
    source.rows = h;
    source.pitch = static_cast<int>(w);
    source.pixel_mode = FT_PIXEL_MODE_GRAY;
    source.num_grays = 256;
    source.buffer = buffer.empty() ? nullptr : buffer.data();
    FT_Glyph glyph = nullptr;
    if (FT_New_Glyph(library, FT_GLYPH_FORMAT_BITMAP, &glyph) != 0)
        return nullptr;
    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    FT_Bitmap_Init(&bitmapGlyph->bitmap);
    if (w > 0 && h > 0)
        FT_Bitmap_Copy(library, &source, &bitmapGlyph->bitmap);
    bitmapGlyph->top = static_cast<FT_Int>(h);
    return glyph;
}

/// A FreeType library for a test's lifetime.
struct Library
{
    FT_Library handle = nullptr;
    Library() { FT_Init_FreeType(&handle); }
    ~Library()
    {
        if (handle)
            FT_Done_FreeType(handle);
    }
};

} // namespace fonttest
