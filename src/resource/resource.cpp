/*
 * Carries the state shared by resources: options, owner pointers and the list of links bound to
 * them. Links enter and leave through addLink and removeLink, are passed on by replaceWith and are
 * detached on destruction.
 */
#include "resource/resource.h"

#include "resource/link.h"
#include "resource/resourcefile.h"
#include "resource/services.h"

#include <algorithm>

namespace lyr::resource
{

Resource::Resource() = default;

Resource::~Resource()
{
    // Works on a copy with the member already empty, so nothing reads the list while links are
    // being detached.
    const lyr::Vector<AbstractLink*> links = m_links;
    m_links.clear();
    for (AbstractLink* link : links)
        link->detach();
}

bool Resource::tryLoad(ResourceFile& file, lyr::Renderer* renderer, const picojson::value& options, bool storeLinks)
{
    // A reload may pass the resource's own options, which need no copy.
    if (&options != &m_options)
        m_options = options;
    if (!renderer)
        renderer = defaultRenderer();
    if (file.name().empty())
        return false;
    if (!load(file, renderer, options))
        return false;
    // Recording is settled only after a successful load; a failed one leaves it as it was, though
    // the options are already stored.
    if (storeLinks)
        m_store_links = true;
    else
        disableStoringLinks();
    return true;
}

void Resource::unloadFromGPU() {}

void Resource::setParentFolder(Folder* folder)
{
    m_parent_folder = folder;
}

void Resource::setPhysicalFile(ResourceFile* file)
{
    m_file = file;
}

bool Resource::supportsLoadingFromTar7z() const
{
    return false;
}

void Resource::disableStoringLinks()
{
    m_store_links = false;
    m_links.clear();
}

void Resource::addLink(AbstractLink* link)
{
    if (!m_store_links || !link)
        return;
    // One entry per link keeps the destructor from detaching it twice.
    if (std::find(m_links.begin(), m_links.end(), link) == m_links.end())
        m_links.push_back(link);
}

void Resource::removeLink(AbstractLink* link)
{
    if (!m_store_links || !link)
        return;
    m_links.removeFirst(link);
}

void Resource::replaceWith(Resource* replacement)
{
    if (m_links.empty())
        return;
    // The copy is needed because attach calls removeLink on this resource, changing m_links during
    // the loop. A null replacement leaves the links unbound, to resolve by path on next use.
    const lyr::Vector<AbstractLink*> links = m_links;
    for (AbstractLink* link : links)
        link->attach(replacement);
    m_links.clear();
}

} // namespace lyr::resource
