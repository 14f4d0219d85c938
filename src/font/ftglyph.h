#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/vector.h"
#include "gl/bindable.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace lyr::freetype
{

/// The Unicode character a code page 1251 byte stands for; the one unassigned byte (0x98) maps to itself.
char16_t to_wide_char(unsigned char c);
/// The smallest power of two not below n; 0 for 0.
unsigned next_power_of_two(unsigned n);

/// Luminance-alpha glyph pixels and the GL texture made from them. The pixels live until the upload;
/// afterwards only the GL name remains. Every member takes the texture's own lock, so a layout on a
/// loading thread may refill the pixels while the rendering thread binds.
class Texture : public lyr::Bindable
{
public:
    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture() override = default;

    /// Binds the GL texture, uploading the pixels first when they are not on the GPU yet; pixels dropped
    /// by an earlier upload are rebuilt first by the refill function.
    void bind() override;
    /// The function that rebuilds the pixels of a texture that is neither on the GPU nor holds pixels (after
    /// unloadFromGPU); called by bind without the texture's lock. Set once, before the texture is shared.
    void setRefill(std::function<void()> refill) { m_refill = std::move(refill); }
    /// Creates the GL texture from the pixels and drops them; nothing when uploaded already.
    void upload();
    /// Deletes the GL texture when uploaded.
    void unload();
    /// Hands the GL name back when uploaded and forgets the texture as not uploaded (the name is the
    /// caller's to delete); 0 otherwise.
    unsigned takeName();
    /// Copies a grey bitmap into pixels of power-of-two sides; nothing when uploaded.
    void storeBitmap(const FT_Bitmap& bitmap);
    /// A zeroed texture of the given size, not uploaded.
    void reset(unsigned width, unsigned height);
    /// Takes over other's pixels and size (both not uploaded); other becomes empty.
    void takePixels(Texture& other);
    /// Frees the pixels of a texture not uploaded, keeping its size; the next bind asks the refill function for
    /// them. Nothing when uploaded.
    void dropPixels();

    void copyPixel(int dx, int dy, int sx, int sy, const FT_Bitmap& bitmap);
    void copyRow(int dx, int dy, int sx, int sy, int count, const FT_Bitmap& bitmap);
    void copySubImage(int dx, int dy, int sx, int sy, int w, int h, const FT_Bitmap& bitmap);

    float width() const;
    float height() const;
    bool uploaded() const;
    unsigned name() const;
    bool hasPixels() const;
    /// A copy of the pixels (two bytes per pixel, rows from the top).
    std::vector<uint8_t> pixels() const;
    /// The coverage byte of pixel (x, y); 0 outside or without pixels.
    uint8_t coverage(int x, int y) const;

    /// Coverage of source pixel (x, y) of a grey or mono bitmap; 0 outside it.
    static uint8_t sourcePixel(const FT_Bitmap& bitmap, int x, int y);

private:
    void put(int x, int y, uint8_t value);
    void uploadLocked();

    mutable std::mutex m_lock;
    std::vector<uint8_t> m_pixels;
    float m_width = 0;
    float m_height = 0;
    bool m_uploaded = false;
    unsigned m_name = 0;
    std::function<void()> m_refill;
};

/// One glyph of an 8-bit character set at one pixel size.
class Glyph
{
public:
    static const float tan_20_degrees;

    Glyph() = default;
    /// Loads the glyph of the byte; a FreeType error gives an empty glyph. With store the bitmap is
    /// copied into the glyph's own texture, otherwise the bitmap glyph is kept for packing.
    Glyph(FT_Face face, unsigned char byte, bool store);
    Glyph(const Glyph&) = delete;
    Glyph& operator=(const Glyph&) = delete;
    ~Glyph();

    /// The face's glyph for the byte, rendered or not yet; nothing on a FreeType error.
    static Maybe<FT_Glyph> glyph(FT_Face face, unsigned char byte, uint32_t& index);
    /// Renders the glyph to a bitmap and takes its measures; takes ownership of glyph. A null face gives
    /// advance 0.
    void makeGlyph(FT_Face face, FT_Glyph glyph, bool store);
    void makeEmptyGlyph();
    /// Releases the kept bitmap glyph.
    void freeInnerGlyph();

    /// Appends the six vertices of the glyph's two triangles with the pen at (x, y) on the baseline.
    void fillGeometries(double x, double y, double slant, Vector<double>& positions,
                        Vector<double>& coordinates) const;
    /// Draws the same triangles in immediate mode; the caller binds the texture.
    void render(double x, double y, double slant) const;
    String dumpParameters() const;

    Texture& texture() { return m_texture; }
    uint32_t index() const { return m_index; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    double horizontalExtent() const { return m_horizontal_extent; }
    double verticalExtent() const { return m_vertical_extent; }
    const Rect2D& textureRect() const { return m_texture_rect; }
    void setTextureRect(const Rect2D& rect) { m_texture_rect = rect; }
    double bearingY() const { return m_bearing_y; }
    double descender() const { return m_descender; }
    double advanceX() const { return m_advance_x; }
    /// The kept bitmap glyph, or null.
    FT_BitmapGlyph bitmapGlyph() const { return m_bitmap_glyph; }

private:
    Texture m_texture;
    uint32_t m_index = 0;
    double m_width = 0;
    double m_height = 0;
    double m_horizontal_extent = 0;
    double m_vertical_extent = 0;
    Rect2D m_texture_rect;
    double m_bearing_y = 0;
    double m_descender = 0;
    double m_advance_x = 0;
    FT_BitmapGlyph m_bitmap_glyph = nullptr;
};

} // namespace lyr::freetype
