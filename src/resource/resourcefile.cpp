/*
 * Turns a resource file name into a plain path or an archive entry and keeps the resources made
 * from that file in step with their tree. The name is parsed when it is set, and tryReadToString
 * then picks the disk or the tree's archive cache from the parsed result. Reloading builds a full
 * set of replacements beside the old resources and swaps them in after all have loaded. The list
 * helpers at the end compare an old and a new set by name.
 */
#include "resource/resourcefile.h"

#include "resource/factory.h"
#include "resource/paths.h"
#include "resource/resource.h"
#include "resource/services.h"
#include "resource/tree.h"
#include "tar7z/tar7z.h"

#include <algorithm>

namespace lyr::resource
{

namespace
{

const char* const ArchivePrefix = "tar7z:";
const size_t ArchivePrefixLength = 6;

} // namespace

// For "tar7z:5:--a.tar-x.txt" the second colon is at 7, so the archive starts at 10 and takes 5
// characters, and the path starts at 16, giving "a.tar" and "x.txt". The early returns leave valid
// false with the type, and perhaps the archive, already set, so callers must test valid first.
void ResourceFileIdentifier::parse(const lyr::String& text, ResourceFileIdentifier& identifier)
{
    if (text.compare(0, ArchivePrefixLength, ArchivePrefix) != 0)
    {
        identifier.valid = true;
        identifier.type = 0;
        identifier.path = text;
        return;
    }
    identifier.valid = false;
    identifier.type = 1;

    const size_t colon = text.find(':', ArchivePrefixLength);
    if (colon == std::string::npos)
        return;
    // The length comes from data: digits only, and never more than the text can hold.
    size_t length = 0;
    for (size_t i = ArchivePrefixLength; i < colon; ++i)
    {
        const char c = text[i];
        if (c < '0' || c > '9')
            return;
        length = length * 10 + size_t(c - '0');
        // Tested after each digit, so a long run of digits ends here before the number can
        // overflow.
        if (length > text.size())
            return;
    }
    const size_t archiveStart = colon + 3;
    // The order matters: the subtraction is unsigned and would wrap if the archive started past
    // the end of the text.
    if (archiveStart > text.size() || text.size() - archiveStart < length)
        return;
    identifier.archive = text.subString(int32_t(archiveStart), int32_t(length));
    const size_t pathStart = archiveStart + length + 1;
    if (pathStart >= text.size())
        return;
    identifier.path = text.subString(int32_t(pathStart));
    identifier.valid = true;
}

ResourceFile::ResourceFile(const lyr::String& name) : m_name(name)
{
    // An empty name leaves the identifier invalid, so tryReadToString returns nothing until
    // setName is called.
    if (!m_name.empty())
        ResourceFileIdentifier::parse(m_name, m_rfi);
}

ResourceFile::~ResourceFile() = default;

ErrorList ResourceFile::load(Folder*)
{
    ErrorList errors;
    errors.push_back(new FileLoadingNotImplemented(m_name));
    return errors;
}

ErrorList ResourceFile::reload()
{
    ErrorList errors;
    if (!m_tree)
        return errors;
    Factory* factory = m_tree->factory();
    Folder* root = m_tree->root();
    ResourceList fresh;
    // The first failure ends the loop: the failing object is deleted on the spot, and the finished
    // ones stay in fresh to be freed below.
    for (Resource* old : m_resources)
    {
        Resource* created = factory ? factory->create(old->factoryName()) : nullptr;
        if (!created)
        {
            errors.push_back(new UnregisteredResourceType(old->factoryName()));
            break;
        }
        created->setFactoryName(old->factoryName());
        const lyr::Maybe<lyr::String> path = root->find(old);
        if (!path.exists())
        {
            delete created;
            errors.push_back(new AnonymousResource(old->factoryName()));
            break;
        }
        // A copy, so the added member does not reach the old resource's options. A
        // force_archive_reload already present keeps its value.
        picojson::value options = *old->options();
        if (options.is<picojson::object>())
        {
            picojson::object& object = options.get<picojson::object>();
            if (object.find("force_archive_reload") == object.end())
                object["force_archive_reload"] = picojson::value(true);
        }
        if (!created->tryLoad(*this, m_tree->renderer(), options, old->shouldStoreLinks()))
        {
            delete created;
            errors.push_back(new ResourceLoadError(path.value()));
            break;
        }
        fresh.push_back({path.value(), created});
    }
    if (!errors.empty())
    {
        free(fresh);
        return errors;
    }
    // Each old resource has added one entry by now, in order, so fresh[j] is the replacement for
    // m_resources[j].
    for (size_t j = 0; j < fresh.size(); ++j)
    {
        root->replaceResource(fresh[j].first, fresh[j].second);
        m_resources[j] = fresh[j].second;
        fresh[j].second->setName(fresh[j].first);
        fresh[j].second->setPhysicalFile(this);
    }
    return errors;
}

bool ResourceFile::supportsLoadingFromTar7z() const
{
    return false;
}

void ResourceFile::setName(const lyr::String& name)
{
    m_name = name;
    // Reset first, because parse writes only the fields it reaches and would otherwise leave the
    // old archive or path in place.
    m_rfi = ResourceFileIdentifier();
    ResourceFileIdentifier::parse(m_name, m_rfi);
}

void ResourceFile::add(Resource* resource)
{
    if (resource && std::find(m_resources.begin(), m_resources.end(), resource) == m_resources.end())
        m_resources.push_back(resource);
}

void ResourceFile::remove(Resource* resource)
{
    m_resources.removeAll(resource);
}

void ResourceFile::replace(Resource* oldResource, Resource* newResource)
{
    std::replace(m_resources.begin(), m_resources.end(), oldResource, newResource);
}

void ResourceFile::replaceResources(const ResourceList& list)
{
    m_resources.clear();
    for (const auto& pair : list)
    {
        m_resources.push_back(pair.second);
        if (pair.second)
            pair.second->setPhysicalFile(this);
    }
}

lyr::Maybe<lyr::String> ResourceFile::tryLoad(Tree* tree)
{
    if (!tree)
        return lyr::Maybe<lyr::String>();
    return errorsToString(load(tree->root()));
}

lyr::Maybe<lyr::String> ResourceFile::tryReload()
{
    return errorsToString(reload());
}

lyr::Maybe<lyr::String> ResourceFile::tryReadToString(bool forceReload) const
{
    if (!m_rfi.valid)
        return lyr::Maybe<lyr::String>();
    if (m_rfi.type == 0)
    {
        // Without a tree there is no renderer to ask, so the fallback folder is empty. forceReload
        // has no effect on plain paths.
        const lyr::String fallback = m_tree ? executableFolder(m_tree->renderer()) : lyr::String();
        return paths::readFileWithFallback(m_rfi.path, fallback);
    }
    if (!m_tree)
        return lyr::Maybe<lyr::String>();
    const tar7z::Entry* entry = m_tree->archiveEntry(m_rfi.archive, m_rfi.path, forceReload);
    if (!entry)
        return lyr::Maybe<lyr::String>();
    lyr::String contents;
    // The size is passed along so that a zero byte inside the entry does not cut the text short.
    contents.assign(entry->contents(), size_t(entry->size));
    return lyr::Maybe<lyr::String>(contents);
}

void ResourceFile::createOldResourceList(ResourceList& out) const
{
    if (!m_tree)
        return;
    for (Resource* resource : m_resources)
    {
        // Resources in no folder, such as those the tree keeps as orphans, have no path and are
        // left out.
        const lyr::Maybe<lyr::String> path = m_tree->root()->find(resource);
        if (path.exists())
            out.push_back({path.value(), resource});
    }
}

void ResourceFile::diffResourcesLists(const ResourceList& oldList, const ResourceList& newList, ResourceList& toAdd,
                                      ResourceList& toReplace, ResourceList& toRemove)
{
    // Matches are erased from this copy, so an old entry pairs with one new entry at most and the
    // rest are the removals. Old a, b against new b, c gives c to add, b to replace and a to
    // remove.
    ResourceList working = oldList;
    for (const auto& pair : newList)
    {
        auto match = std::find_if(working.begin(), working.end(),
                                  [&](const auto& old) { return old.first == pair.first; });
        if (match == working.end())
        {
            toAdd.push_back(pair);
            continue;
        }
        toReplace.push_back(pair);
        working.erase(match);
    }
    for (const auto& pair : working)
        toRemove.push_back(pair);
}

void ResourceFile::convertReferencedOptionsToBeRemovedToErrors(const ResourceList& list, ErrorList& errors)
{
    for (const auto& pair : list)
    {
        if (pair.second && pair.second->referenced())
            errors.push_back(new CannotDeleteReferencedResource(pair.first));
    }
}

} // namespace lyr::resource
