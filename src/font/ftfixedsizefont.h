#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "font/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <vector>

namespace lyr
{
class Texture;
}

namespace lyr::freetype
{

class Glyph;
class Texture;

/// Bold and italic bits of the text operations' flags.
enum FontFlags
{
    Bold = lyr::Font::Bold,
    Italic = lyr::Font::Italic,
};

/// One pixel size of a face: 256 glyphs packed into one texture, and their kerning. Not locked: its
/// font implementation serialises every use (the face is shared by all sizes).
class FixedSizeFont
{
public:
    /// Sizes the face, renders and packs the 256 glyphs and computes the kerning (CPU only).
    FixedSizeFont(FT_Library library, FT_Face face, uint32_t size);
    FixedSizeFont(const FixedSizeFont&) = delete;
    FixedSizeFont& operator=(const FixedSizeFont&) = delete;
    virtual ~FixedSizeFont();

    /// Sizes the face for a pixel size at 96 dots per inch.
    static void requestSize(FT_Library library, FT_Face face, uint32_t size);
    void computeKerning(FT_Face face);

    /// The vertices and texture coordinates of a text whose top-left corner is point (y grows upward).
    void layout(const String& text, const Point2D& point, int flags, float ratio, Vector<double>& positions,
                Vector<double>& coordinates) const;
    /// Appends the laid-out text to a label's geometries as one run over the glyph texture.
    virtual void fillGeometries(const lyr::Font::GeometryRenderData& data, os::GLFontGeometries* geometries,
                                const String& text, const Point2D& point, int flags, float ratio);
    /// Draws the text in immediate mode on the rendering thread.
    void render(const String& text, const Point2D& point, float ratio, int flags);
    /// Width and height of the text.
    Size2D size(const String& text, float ratio, int flags) const;
    virtual float ascent() const { return m_ascent; }
    float lineSpacing() const { return m_line_spacing; }
    float pixelSize() const { return m_size; }

    /// Appends the GL name of the glyph texture when it is on the GPU and marks it as not uploaded.
    void uploadedTextures(Vector<unsigned>& names);
    /// Rebuilds the glyph pixels when an earlier upload dropped them and the texture is no longer on
    /// the GPU, so that the next bind can upload them again.
    void preparePixels();
    /// A new 32-bit texture of the text on one row, dark glyphs on white, drawn from freshly rendered
    /// glyphs of the face sized for size; not uploaded, the caller owns it.
    lyr::Texture* renderToTexture(const String& text, FT_Library library, FT_Face face, uint32_t size) const;
    String dumpGlyphParameters() const;

    Texture* texture() const { return m_texture.get(); }
    const Glyph* glyph(unsigned char c) const { return m_glyphs[c].get(); }
    float kerning(unsigned char left, unsigned char right) const
    {
        const int32_t row = m_kerning_rows[left];
        return row < 0 ? 0.0f : m_kerning[static_cast<size_t>(row) + right];
    }
    /// Drops the glyph pixels when they are not on the GPU yet: a size built ahead but never drawn keeps no
    /// pixels; the first layout or bind builds them again (the same glyphs, at the same places).
    void releasePixels();

private:
    void buildGlyphs();

    float m_line_spacing = 0;
    float m_ascent = 0;
    float m_size = 0;
    std::unique_ptr<Glyph> m_glyphs[256];
    // Kerning by left byte: a row of 256 values in m_kerning where the left glyph kerns with any, -1 where it kerns
    // with none (most bytes), so a size holds a few rows instead of 65,536 values.
    int32_t m_kerning_rows[256];
    std::vector<float> m_kerning;
    std::unique_ptr<Texture> m_texture;
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

/// The text without carriage returns, split at line feeds keeping empty lines except a trailing one.
Vector<String> textLines(const String& text);

} // namespace lyr::freetype
