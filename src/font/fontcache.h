#pragma once

#include "core/hash.h"
#include "core/lyrstring.h"
#include "resource/link.h"
#include "threads/mutex.h"

namespace lyr
{
class Font;
class Renderer;
}

namespace lyr::util
{

/// A label's links to fonts by name, made on first request in the label's own tree. Every operation
/// holds the cache's lock.
class FontCache
{
public:
    FontCache() = default;
    /// An empty cache that then copies other's links.
    FontCache(const FontCache& other);
    FontCache& operator=(const FontCache& other);
    virtual ~FontCache();

    /// The font named name, found in link's tree; link's own font when the name does not resolve.
    lyr::Font* get(const lyr::String& name, const lyr::resource::Link<lyr::Font>& link);
    void setTree(lyr::Renderer* renderer, const lyr::String& treeName);
    void setRenderer(lyr::Renderer* renderer);
    /// Deletes every cached link.
    void clear();
    /// Stores a copy of each of other's links under its name.
    void copy(const FontCache& other);
    /// The number of cached links.
    size_t size() const;

private:
    lyr::PtrHash<lyr::String, lyr::resource::Link<lyr::Font>> m_links; // guarded by m_lock
    mutable lyr::Mutex m_lock;
};

} // namespace lyr::util
