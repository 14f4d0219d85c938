#pragma once

#include "core/geometry2d.h"
#include "font/font.h"

#include <cstdint>

namespace lyr
{

class Renderer;
class Texture;

/// A bitmap font: one image holding 256 glyph cells and a ".cfg" table giving each cell's corners
/// and bearings. A resource list entry of type "lyr::TextureMappedFont" names the font without an
/// extension: the image is the name plus ".png" and the table the name plus ".cfg".
class TextureMappedFont : public lyr::Font
{
public:
    TextureMappedFont();
    ~TextureMappedFont() override;
    LYR_CLASS_METADATA("lyr::TextureMappedFont", lyr::Font)

    /// Loads the image and the glyph table; false (the previous glyphs kept) when the image does not
    /// load or the table cannot be read, has a typical height that is not positive, fewer than 256
    /// glyph lines or a malformed number.
    bool load(const String& imagePath, const String& tablePath, Renderer* renderer);
    /// load(name + ".png", name + ".cfg", renderer).
    bool load(const String& name, Renderer* renderer);
    /// The resource load: the file's name, then the name below the executable's folder when relative.
    bool load(lyr::resource::ResourceFile& file, Renderer* renderer, const picojson::value& options) override;

    void render(const String& text, const Point2D& point, int flags) override;
    void fillGeometries(const GeometryRenderData& data, os::GLFontGeometries* geometries, const String& text,
                        const Point2D& point, int flags) override;
    Size2D size(const String& text, int flags) override;
    /// Scales the glyphs so that a line is size pixels high; the base size field is left as it was.
    void setSize(uint32_t size) override;
    float builtinLineSpacing() override;
    float ascent() override;
    void unloadFromGPU() override;

    /// A new 32-bit texture of the text's glyph cells on one row, dark on white; the caller owns it.
    /// Null without a glyph image.
    lyr::Texture* renderToTexture(const String& text) const;

    lyr::Texture* texture() const { return m_texture; }
    float typicalHeight() const { return m_typical_height; }
    float sizeRatio() const;
    const Rect2D& glyphRect(unsigned char c) const { return m_glyph_rects[c]; }
    const Size2D& glyphSize(unsigned char c) const { return m_glyph_sizes[c]; }
    int32_t leftBearing(unsigned char c) const { return m_left_bearings[c]; }
    int32_t rightBearing(unsigned char c) const { return m_right_bearings[c]; }

    /// Vertices and texture coordinates of the text whose top-left corner is point (y grows upward);
    /// the caller holds the state lock when it set the size first.
    void layout(const String& text, const Point2D& point, int flags, Vector<double>& positions,
                Vector<double>& coordinates) const;

private:
    lyr::Texture* m_texture = nullptr;
    // The glyph tables, the typical height and the ratio are guarded by the font's state lock.
    float m_typical_height = 0;
    float m_size_ratio = 1.0f;
    Rect2D m_glyph_rects[256];
    Size2D m_glyph_sizes[256];
    int32_t m_left_bearings[256] = {};
    int32_t m_right_bearings[256] = {};
    float m_ascent = 0;
};

/// Registers "lyr::TextureMappedFont" with the resource factories.
void registerFontResourceTypes();

} // namespace lyr

LYR_DB_TYPENAME("lyr::TextureMappedFont", true, lyr::TextureMappedFont);
