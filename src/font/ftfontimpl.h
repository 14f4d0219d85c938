#pragma once

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "font/font.h"
#include "threads/mutex.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <limits>

namespace lyr
{
class Renderer;
class Texture;
}

namespace lyr::freetype
{

class FixedSizeFont;
class Texture;

/// A FreeType library and face with a cache of built pixel sizes. Every member takes the lock, which is
/// re-entrant: a caller that must set a size and then use it holds lock() around both.
class FontImpl
{
public:
    FontImpl();
    FontImpl(const FontImpl&) = delete;
    FontImpl& operator=(const FontImpl&) = delete;
    virtual ~FontImpl();

    /// Opens the face and builds the sizes from the minimum up to, not including, the maximum cache
    /// size; false when the library or the face cannot be opened.
    virtual bool load(const String& path);
    /// Closes the face and empties the size cache.
    void cleanup();
    /// The cached size, built on first request; null without a face.
    FixedSizeFont* fontForSize(uint32_t size) const;
    /// Makes size current, building it at once when it is new.
    void setSize(uint32_t size);
    uint32_t currentSize() const;

    /// Immediate drawing at the current size on the rendering thread; nothing without a face.
    virtual void render(const String& text, const Point2D& point, float ratio, int flags);
    /// Vertices and texture coordinates at the current size (see FixedSizeFont::layout); the glyph
    /// texture to bind, or null without a face.
    virtual Texture* layout(const String& text, const Point2D& point, int flags, float ratio,
                            Vector<double>& positions, Vector<double>& coordinates);
    /// Appends the text at the current size to a label's geometries; nothing without a face.
    virtual void fillGeometries(const lyr::Font::GeometryRenderData& data, os::GLFontGeometries* geometries,
                                const String& text, const Point2D& point, int flags, float ratio);
    /// Width and height at the current size; (0, 0) without a face.
    virtual Size2D size(const String& text, float ratio, int flags);
    virtual float ascent();
    float builtinLineSpacing();
    String dumpGlyphParameters();
    /// The text drawn at a size into a new texture the caller owns (see FixedSizeFont); null without a
    /// face. The size becomes current.
    lyr::Texture* renderToTexture(const String& text, uint32_t size);

    /// Releases the glyph textures on the GPU: at once on the renderer's own thread or without a
    /// renderer, else on the rendering thread while the renderer runs.
    void unload(lyr::Renderer* renderer);
    /// Takes the GL names of every uploaded glyph texture and marks the textures as not uploaded.
    Vector<unsigned> takeUploadedTextures();
    /// The sizes in the cache, in increasing order.
    Vector<uint32_t> cachedSizes() const;
    bool hasFace() const;
    Mutex& lock() const { return m_lock; }
    FT_Library library() const { return m_library; }
    FT_Face face() const { return m_face; }

    static void setMinCacheFontSize(uint32_t size);
    static void setMaxCacheFontSize(uint32_t size);
    static uint32_t minCacheFontSize();
    static uint32_t maxCacheFontSize();

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    // The size cache and the two current fields are guarded by m_lock.
    mutable PtrHash<uint32_t, FixedSizeFont> m_sizes;
    mutable uint32_t m_current_size = std::numeric_limits<uint32_t>::max();
    mutable FixedSizeFont* m_current_font = nullptr;
    mutable Mutex m_lock;
};

} // namespace lyr::freetype
