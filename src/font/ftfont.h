#pragma once

#include "core/liveness.h"
#include "font/font.h"

#include <cstdint>
#include <memory>

namespace lyr
{
class Renderer;
class Texture;
}

namespace lyr::freetype
{

class FontImpl;

/// An outline font resource (TrueType and the other formats FreeType opens) drawn from pre-rendered
/// glyph textures, one per pixel size in use. The game registers the type "lyr::freetype::Font" with
/// its factory; a resource list entry names the font file in "filename".
class Font : public lyr::Font
{
public:
    Font();
    /// Releases the glyph textures (on the rendering thread) and the face.
    ~Font() override;
    LYR_CLASS_METADATA("lyr::freetype::Font", lyr::Font)

    /// Opens the face and builds the configured sizes; false when the file cannot be opened as a font.
    virtual bool load(const String& path);
    /// The resource load: the file's name, then the name below the executable's folder when relative.
    bool load(lyr::resource::ResourceFile& file, lyr::Renderer* renderer, const picojson::value& options) override;
    void unloadFromGPU() override;

    void render(const String& text, const Point2D& point, int flags) override;
    void fillGeometries(const GeometryRenderData& data, os::GLFontGeometries* geometries, const String& text,
                        const Point2D& point, int flags) override;
    Size2D size(const String& text, int flags) override;
    float builtinLineSpacing() override;
    float ascent() override;

    /// A new texture holding the text drawn at a size, dark on white; the caller owns it. Null
    /// without a face. The font's own size stays current afterwards.
    lyr::Texture* renderToTexture(const String& text, uint32_t size) const;
    String dumpGlyphParameters() const;
    FontImpl* implementation() const { return m_impl.get(); }
    /// The renderer the font was loaded for; null once it is destroyed (the font does not hold it).
    lyr::Renderer* renderer() const { return m_renderer.get(); }

    static void setMinCacheFontSize(uint32_t size);
    static void setMaxCacheFontSize(uint32_t size);

private:
    void unloadGlyphTextures();

    std::unique_ptr<FontImpl> m_impl;
    WatchedPtr<lyr::Renderer> m_renderer;
};

} // namespace lyr::freetype

LYR_DB_TYPENAME("lyr::freetype::Font", true, lyr::freetype::Font);
