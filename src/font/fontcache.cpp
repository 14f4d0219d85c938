/*
 * Caches font links by name, so that a name is resolved through a link of its own, derived from
 * the one the caller passes. Only names that resolved are stored, and changes of tree or renderer
 * are passed on to the links already held. Copying a cache clones its links, so two caches never
 * share one.
 */
#include "font/fontcache.h"

#include "font/font.h"

namespace lyr::util
{

FontCache::FontCache(const FontCache& other)
{
    copy(other);
}

FontCache& FontCache::operator=(const FontCache& other)
{
    // Assigning a cache to itself must not reach clear(), which would empty the source before it
    // is copied.
    if (&other != this) {
        clear();
        copy(other);
    }
    return *this;
}

FontCache::~FontCache()
{
    clear();
}

lyr::Font* FontCache::get(const lyr::String& name, const lyr::resource::Link<lyr::Font>& link)
{
    ScopedLock lock(&m_lock);
    auto found = m_links.find(name);
    if (found != m_links.end()) {
        lyr::Font* font = found->second->get();
        // A stored link may stop yielding a font; the entry stays and the caller's link answers
        // meanwhile.
        return font ? font : link.get();
    }
    // The copy brings along the caller's tree; only the path is replaced by the name.
    auto* made = new lyr::resource::Link<lyr::Font>(link);
    made->setPath(name);
    if (lyr::Font* font = made->get()) {
        m_links.insert(name, made);
        return font;
    }
    // A failed name is not remembered, so the next request for it tries again.
    delete made;
    return link.get();
}

void FontCache::setTree(lyr::Renderer* renderer, const lyr::String& treeName)
{
    ScopedLock lock(&m_lock);
    for (auto& entry : m_links)
        entry.second->setTree(renderer, treeName);
}

void FontCache::setRenderer(lyr::Renderer* renderer)
{
    ScopedLock lock(&m_lock);
    for (auto& entry : m_links)
        entry.second->setRenderer(renderer);
}

void FontCache::clear()
{
    ScopedLock lock(&m_lock);
    m_links.clear();
}

void FontCache::copy(const FontCache& other)
{
    // Otherwise the loop would insert into the table it is walking.
    if (&other == this)
        return;
    ScopedLock lock(&m_lock);
    ScopedLock otherLock(&other.m_lock);
    for (const auto& entry : other.m_links)
        m_links.insert(entry.first, new lyr::resource::Link<lyr::Font>(*entry.second));
}

size_t FontCache::size() const
{
    ScopedLock lock(&m_lock);
    return m_links.size();
}

} // namespace lyr::util
