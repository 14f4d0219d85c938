/*
 * Resolves a path to a resource on first use and remembers the pointer. A look-up goes from
 * resource() through tree() to the tree's own search, and a hit passes through the virtual attach.
 * Changing path, tree or renderer lets the resource go, so the next use searches again. Link and
 * resource know each other: the resource lists the link's address, and m_resource_stores_links
 * remembers whether it did.
 */
#include "resource/link.h"

#include "resource/services.h"
#include "resource/tree.h"

namespace lyr::resource
{

AbstractLink::AbstractLink(const lyr::String& resourceType) : m_resource_type(resourceType) {}

AbstractLink::AbstractLink(const AbstractLink& other)
    : m_resource_stores_links(other.m_resource_stores_links), m_path(other.m_path),
      m_resource_type(other.m_resource_type), m_resource(other.m_resource), m_tree(other.m_tree),
      m_renderer(other.m_renderer), m_tree_name(other.m_tree_name), m_by_tree_name(other.m_by_tree_name)
{
    // Resources list links by address, so the copy has to enter itself; the original's entry does
    // not cover it.
    if (m_resource && m_resource_stores_links)
        m_resource->addLink(this);
}

// Leaving the list keeps the resource from later calling detach on a destroyed link.
AbstractLink::~AbstractLink()
{
    if (m_resource && m_resource_stores_links)
        m_resource->removeLink(this);
}

void AbstractLink::attach(Resource* resource)
{
    // Only a resource that recorded the link detaches it when it goes: one that did not may be gone already, so
    // the flag taken at attach time decides, never the resource itself.
    if (m_resource && m_resource_stores_links)
        m_resource->removeLink(this);
    // For null the flag keeps its old value, which is harmless because each use tests m_resource
    // first.
    m_resource = resource;
    if (resource)
    {
        m_resource_stores_links = resource->shouldStoreLinks();
        if (m_resource_stores_links)
            resource->addLink(this);
    }
}

// Called from the resource's destructor, which has already emptied its list, so there is no entry
// to take out.
void AbstractLink::detach()
{
    m_resource = nullptr;
}

void AbstractLink::letGo()
{
    if (m_resource && m_resource_stores_links)
        m_resource->removeLink(this);
    m_resource = nullptr;
}

Resource* AbstractLink::resource() const
{
    if (m_resource)
        return m_resource;
    Tree* found = tree();
    if (!found)
        return nullptr;
    Resource* resource = found->getResourceOfClass(m_path, m_resource_type);
    // The cast lets a const look-up fill the cache. Going through the virtual attach makes a
    // derived link run its callbacks.
    if (resource)
        const_cast<AbstractLink*>(this)->attach(resource);
    return m_resource;
}

void AbstractLink::setPath(const lyr::String& path)
{
    if (path == m_path)
    {
        m_path = path;
        return;
    }
    m_path = path;
    letGo();
}

void AbstractLink::setTree(Tree* tree)
{
    // Must be worked out before the members change. A link that resolved by name lets go even if
    // the same tree is now set directly.
    const bool keep = !m_by_tree_name && tree == m_tree;
    m_by_tree_name = false;
    m_tree = tree;
    if (!keep)
        letGo();
}

void AbstractLink::setTree(lyr::Renderer* renderer, const lyr::String& treeName)
{
    // Keeps the resource only if the settings match, a tree was already found and the renderer
    // still has that same tree under the name.
    if (m_by_tree_name && m_tree && m_renderer.get() == renderer && m_tree_name == treeName &&
        (!renderer || rendererTree(renderer, treeName) == m_tree))
        return;
    m_by_tree_name = true;
    m_renderer = WatchedPtr<lyr::Renderer>::registered(renderer);
    m_tree_name = treeName;
    // Left null so that tree() finds it on demand.
    m_tree = nullptr;
    letGo();
}

void AbstractLink::setRenderer(lyr::Renderer* renderer)
{
    // A copy, because setTree assigns m_tree_name while it reads its argument.
    const lyr::String name = m_tree_name;
    setTree(renderer, name);
}

Tree* AbstractLink::tree() const
{
    if (!m_by_tree_name)
        return m_tree;
    lyr::Renderer* renderer = m_renderer.get();
    if (!renderer)
    {
        // The resource came from a tree that can no longer be reached by name, so it is dropped
        // with it.
        if (m_tree)
            const_cast<AbstractLink*>(this)->letGo();
        m_tree = nullptr;
        return nullptr;
    }
    // Ask the registry every time: a cached tree may have been unregistered and destroyed since.
    Tree* current = rendererTree(renderer, m_tree_name);
    if (current != m_tree)
    {
        if (m_tree)
            const_cast<AbstractLink*>(this)->letGo();
        m_tree = current;
    }
    return current;
}

lyr::Renderer* AbstractLink::renderer() const
{
    if (m_by_tree_name)
        return m_renderer.get();
    return m_tree ? m_tree->renderer() : nullptr;
}

} // namespace lyr::resource
