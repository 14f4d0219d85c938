/*
 * Forwards a font resource's text operations to its implementation object, which keeps one current
 * size. Each of these operations takes the font's state lock and then the implementation's lock,
 * and holds both while it sets the size and uses it, so no other thread can change the size in
 * between. Loading remembers the renderer without holding it, and unloading uses that to choose
 * what happens to the GL names.
 */
#include "font/ftfont.h"

#include "font/ftfontimpl.h"
#include "io/paths.h"
#include "resource/resourcefile.h"
#include "resource/services.h"

namespace lyr::freetype
{

Font::Font() : m_impl(std::make_unique<FontImpl>()) {}

Font::~Font()
{
    // Runs in the destructor's body because m_impl is still alive there.
    unloadGlyphTextures();
}

void Font::unloadGlyphTextures()
{
    lyr::Renderer* renderer = m_renderer.get();
    if (!renderer && m_renderer.given()) {
        // The renderer is gone, and the names went with its context.
        m_impl->takeUploadedTextures();
        return;
    }
    // A null renderer at this point means none was given; the names are then deleted on the
    // calling thread.
    m_impl->unload(renderer);
}

bool Font::load(const String& path)
{
    return m_impl->load(path);
}

bool Font::load(lyr::resource::ResourceFile& file, lyr::Renderer* renderer, const picojson::value&)
{
    m_renderer = WatchedPtr<lyr::Renderer>::registered(renderer);
    const String& name = file.name();
    if (load(name))
        return true;
    // Only a relative name gets a second try: "fonts/a.ttf" with the folder "/opt/game" becomes
    // "/opt/game/fonts/a.ttf".
    if (name.empty() || lyr::util::isAbsolutePath(name))
        return false;
    return load(lyr::util::concatPaths(lyr::resource::executableFolder(renderer), name));
}

void Font::unloadFromGPU()
{
    unloadGlyphTextures();
}

void Font::render(const String& text, const Point2D& point, int flags)
{
    // The order is state lock first, implementation lock second, as in the other operations;
    // reversing it in one place could deadlock two threads.
    ScopedLock state(&m_state_lock);
    ScopedLock impl(&m_impl->lock());
    m_impl->setSize(m_size);
    setCurrentColor();
    m_impl->render(text, point, m_line_spacing_ratio, flags);
    restoreColor();
}

void Font::fillGeometries(const GeometryRenderData& data, os::GLFontGeometries* geometries, const String& text,
                          const Point2D& point, int flags)
{
    ScopedLock state(&m_state_lock);
    ScopedLock impl(&m_impl->lock());
    m_impl->setSize(m_size);
    m_impl->fillGeometries(data, geometries, text, point, flags, m_line_spacing_ratio);
}

Size2D Font::size(const String& text, int flags)
{
    ScopedLock state(&m_state_lock);
    ScopedLock impl(&m_impl->lock());
    m_impl->setSize(m_size);
    return m_impl->size(text, m_line_spacing_ratio, flags);
}

float Font::builtinLineSpacing()
{
    ScopedLock state(&m_state_lock);
    ScopedLock impl(&m_impl->lock());
    m_impl->setSize(m_size);
    return m_impl->builtinLineSpacing();
}

float Font::ascent()
{
    ScopedLock state(&m_state_lock);
    ScopedLock impl(&m_impl->lock());
    m_impl->setSize(m_size);
    return m_impl->ascent();
}

lyr::Texture* Font::renderToTexture(const String& text, uint32_t size) const
{
    ScopedLock state(&m_state_lock);
    ScopedLock impl(&m_impl->lock());
    lyr::Texture* texture = m_impl->renderToTexture(text, size);
    // The call above leaves its own size current, so the font's size is put back before the locks
    // are released.
    m_impl->setSize(m_size);
    return texture;
}

String Font::dumpGlyphParameters() const
{
    ScopedLock state(&m_state_lock);
    ScopedLock impl(&m_impl->lock());
    m_impl->setSize(m_size);
    return m_impl->dumpGlyphParameters();
}

void Font::setMinCacheFontSize(uint32_t size)
{
    // The limits are shared by all fonts and read during a load, so fonts already loaded keep the
    // sizes they have.
    FontImpl::setMinCacheFontSize(size);
}

void Font::setMaxCacheFontSize(uint32_t size)
{
    FontImpl::setMaxCacheFontSize(size);
}

} // namespace lyr::freetype
