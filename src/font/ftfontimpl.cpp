/*
 * Owns a FreeType library and one face, and keeps a cache of the pixel sizes built from it.
 * Requests go through fontForSize, which returns the current size, finds a cached one or builds
 * it. Loading builds a range of sizes ahead and then drops their pixels, and a callback on each
 * texture brings the pixels back when they are needed. Unloading collects the GL names under the
 * lock, then deletes them directly or queues the deletion for the rendering thread.
 */
#include "font/ftfontimpl.h"

#include "font/ftfixedsizefont.h"
#include "font/ftglyph.h"
#include "os/regularfile.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "texture/texture.h"

#include <GL/gl.h>

#include <algorithm>
#include <atomic>

namespace lyr::freetype
{

namespace
{

// Read when a face is loaded; set by the game before it loads its fonts.
std::atomic<uint32_t> ___minimumCacheFontSize{10};
// Exclusive upper limit: with these defaults a load builds the sizes 10 to 35. A minimum at or
// above the maximum builds none ahead.
std::atomic<uint32_t> ___maximumCacheFontSize{36};

} // namespace

FontImpl::FontImpl()
{
    // A null library marks the failure: load then returns false, and the destructor has nothing to
    // close.
    if (FT_Init_FreeType(&m_library) != 0)
        m_library = nullptr;
}

FontImpl::~FontImpl()
{
    // The face has to be closed while its library still exists.
    cleanup();
    if (m_library)
        FT_Done_FreeType(m_library);
}

void FontImpl::cleanup()
{
    ScopedLock lock(&m_lock);
    m_sizes.clear();
    // Points into the cache just emptied, so it must be reset with it. The maximum value below
    // stands for no size chosen yet.
    m_current_font = nullptr;
    m_current_size = std::numeric_limits<uint32_t>::max();
    if (m_face)
        FT_Done_Face(m_face);
    m_face = nullptr;
}

bool FontImpl::load(const String& path)
{
    ScopedLock lock(&m_lock);
    // The earlier face and its sizes go first, so a failed load leaves the font without a face.
    // cleanup takes the lock again, which the re-entrant mutex allows.
    cleanup();
    if (!m_library)
        return false;
    // Only a regular file: a FIFO in a font's place would keep the loading thread waiting.
    if (!os::is_regular_file(path) || FT_New_Face(m_library, path.c_str(), 0, &m_face) != 0) {
        m_face = nullptr;
        return false;
    }
    // Built ahead for their measures; their glyph pixels come back at the first draw, so the sizes a program never
    // draws keep none.
    const uint32_t maximum = ___maximumCacheFontSize;
    // Each step makes its size current, so the last one built remains so afterwards; callers set
    // their own size before they use the font.
    for (uint32_t s = ___minimumCacheFontSize; s < maximum; ++s)
        if (FixedSizeFont* font = fontForSize(s))
            font->releasePixels();
    return true;
}

FixedSizeFont* FontImpl::fontForSize(uint32_t size) const
{
    ScopedLock lock(&m_lock);
    // The pointer is tested as well as the number, because setSize records a size before its font
    // is known.
    if (m_current_font && size == m_current_size)
        return m_current_font;
    if (!m_face)
        return nullptr;
    auto found = m_sizes.find(size);
    FixedSizeFont* font = found != m_sizes.end() ? found->second : nullptr;
    if (!font) {
        // The texture pointer is handed out to callers, so a bind can ask for pixels outside any
        // call to this class; the callback therefore takes the lock itself. It captures plain
        // pointers, which hold only while this object and the cached size exist.
        font = new FixedSizeFont(m_library, m_face, size);
        // Rebuilt under this font's lock: the face is shared by every size.
        font->texture()->setRefill([this, font] {
            ScopedLock relock(&m_lock);
            font->preparePixels();
        });
        m_sizes.insert(size, font);
    }
    m_current_size = size;
    m_current_font = font;
    return font;
}

void FontImpl::setSize(uint32_t size)
{
    ScopedLock lock(&m_lock);
    if (size == m_current_size && m_current_font)
        return;
    // Recorded even without a face, where fontForSize returns null before it stores anything.
    m_current_size = size;
    m_current_font = nullptr;
    fontForSize(size);
}

uint32_t FontImpl::currentSize() const
{
    ScopedLock lock(&m_lock);
    return m_current_size;
}

void FontImpl::render(const String& text, const Point2D& point, float ratio, int flags)
{
    ScopedLock lock(&m_lock);
    FixedSizeFont* font = fontForSize(m_current_size);
    // Leaves before glPushAttrib, so pushes and pops stay paired.
    if (!font)
        return;
    // The saved groups include the enable flags, the matrix mode, and the current colour and
    // texture coordinates, which drawing the glyphs changes.
    glPushAttrib(GL_LIST_BIT | GL_ENABLE_BIT | GL_TRANSFORM_BIT | GL_CURRENT_BIT);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    font->render(text, point, ratio, flags);
    glPopAttrib();
}

Texture* FontImpl::layout(const String& text, const Point2D& point, int flags, float ratio,
                          Vector<double>& positions, Vector<double>& coordinates)
{
    ScopedLock lock(&m_lock);
    FixedSizeFont* font = fontForSize(m_current_size);
    if (!font)
        return nullptr;
    // The caller binds the returned texture itself, so its pixels are made ready here.
    font->preparePixels();
    font->layout(text, point, flags, ratio, positions, coordinates);
    return font->texture();
}

void FontImpl::fillGeometries(const lyr::Font::GeometryRenderData& data, os::GLFontGeometries* geometries,
                              const String& text, const Point2D& point, int flags, float ratio)
{
    ScopedLock lock(&m_lock);
    if (FixedSizeFont* font = fontForSize(m_current_size))
        font->fillGeometries(data, geometries, text, point, flags, ratio);
}

void FontImpl::unload(lyr::Renderer* renderer)
{
    // Taking the names marks the textures as not uploaded, so a later draw builds and uploads them
    // again instead of using deleted names. With no names the method returns before any GL call.
    Vector<unsigned> names = takeUploadedTextures();
    if (names.empty())
        return;
    if (!renderer || renderer->isOwnThread()) {
        glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
        return;
    }
    // GL names belong to the rendering thread's context.
    if (renderer->running() && renderer->pipeline()) {
        try {
            renderer->pipeline()->append(new lyr::util::DeleteTextureTask(names));
        } catch (...) {
            // Called from destructors: the names then stay with the driver until the context goes.
        }
    }
}

Size2D FontImpl::size(const String& text, float ratio, int flags)
{
    ScopedLock lock(&m_lock);
    FixedSizeFont* font = fontForSize(m_current_size);
    return font ? font->size(text, ratio, flags) : Size2D(0, 0);
}

float FontImpl::ascent()
{
    ScopedLock lock(&m_lock);
    FixedSizeFont* font = fontForSize(m_current_size);
    return font ? font->ascent() : 0.0f;
}

float FontImpl::builtinLineSpacing()
{
    ScopedLock lock(&m_lock);
    FixedSizeFont* font = fontForSize(m_current_size);
    return font ? font->lineSpacing() : 0.0f;
}

lyr::Texture* FontImpl::renderToTexture(const String& text, uint32_t size)
{
    ScopedLock lock(&m_lock);
    // Uses the cached font of the same size, so the advances and kerning it measures with fit the
    // glyphs rendered from the face.
    setSize(size);
    FixedSizeFont* font = fontForSize(size);
    return font ? font->renderToTexture(text, m_library, m_face, size) : nullptr;
}

String FontImpl::dumpGlyphParameters()
{
    ScopedLock lock(&m_lock);
    FixedSizeFont* font = fontForSize(m_current_size);
    return font ? font->dumpGlyphParameters() : String();
}

Vector<unsigned> FontImpl::takeUploadedTextures()
{
    ScopedLock lock(&m_lock);
    Vector<unsigned> names;
    for (auto& entry : m_sizes)
        entry.second->uploadedTextures(names);
    return names;
}

Vector<uint32_t> FontImpl::cachedSizes() const
{
    ScopedLock lock(&m_lock);
    Vector<uint32_t> sizes;
    for (const auto& entry : m_sizes)
        sizes.push_back(entry.first);
    // Iterating over the hash gives no dependable order.
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

bool FontImpl::hasFace() const
{
    ScopedLock lock(&m_lock);
    return m_face != nullptr;
}

void FontImpl::setMinCacheFontSize(uint32_t size)
{
    // Concerns only later loads; sizes outside the range are still built on request.
    ___minimumCacheFontSize = size;
}

void FontImpl::setMaxCacheFontSize(uint32_t size)
{
    ___maximumCacheFontSize = size;
}

uint32_t FontImpl::minCacheFontSize()
{
    return ___minimumCacheFontSize;
}

uint32_t FontImpl::maxCacheFontSize()
{
    return ___maximumCacheFontSize;
}

} // namespace lyr::freetype
