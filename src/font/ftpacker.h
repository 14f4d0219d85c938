#pragma once

namespace lyr::freetype
{

class Glyph;
class Texture;

/// Packs the bitmaps of 256 glyphs into one square texture of power-of-two side.
class Packer
{
public:
    /// A glyph's block: its bitmap plus one border pixel on every side.
    struct T
    {
        double w = 0;
        double h = 0;
        Glyph* glyph = nullptr;

        T() = default;
        explicit T(Glyph* g);

        int width() const { return static_cast<int>(w); }
        int height() const { return static_cast<int>(h); }
        int area() const { return static_cast<int>(w * h); }
        void resize(int width, int height)
        {
            w = width;
            h = height;
        }
        bool is_transparent(int, int) const { return false; }
        int pixel(int, int) const { return area(); }
        void pixel(int, int, int) {}
        /// Takes the source's glyph and sets its texture rectangle, in pixels, to the placed block.
        void copy_from(const T& source, int sx, int sy, int width, int height, int dx, int dy);
    };

    /// Packs glyphs[0..255] (null entries are skipped), whose bitmap glyphs are still kept, and sets each
    /// glyph's texture rectangle.
    /// The caller owns the new texture, which is not uploaded.
    static Texture* pack(Glyph* const* glyphs);
};

} // namespace lyr::freetype
