/*
 * Keeps a tree of folders in which resources are stored and found by "/"-separated path. Path
 * operations first walk to the folder holding the last part through navigateParentFolder, then
 * work on that folder's own tables. The creating walk serves the add calls; look-ups use the
 * read-only walk with a name buffer per thread. A stored entry stands for one reference, so
 * adding, removing and replacing must keep count and table in step. Both tables may hold null
 * values, which the recursive operations step over or pass on.
 */
#include "resource/folder.h"

#include "resource/resource.h"

#include <algorithm>
#include <utility>

namespace lyr::resource
{

// Null entries are legal in both tables: the resource loop tests for them, and deleting a null
// folder does nothing.
Folder::~Folder()
{
    for (auto& [name, resource] : m_resources)
    {
        if (resource)
            resource->delRef();
    }
    m_resources.clear();
    for (auto& [name, folder] : m_folders)
        delete folder;
    m_folders.clear();
}

// Each part is looked up one step late, when the next one turns up, so the last part is never
// entered. For "a//b/c" the walk enters a on reaching b, enters b on reaching c, and returns b
// with name set to "c". The caller's name is written only on success.
Folder* Folder::navigateParentFolder(const lyr::String& path, bool create, lyr::String& name)
{
    // The count includes repeated separators, so 1024 slashes pass and 1025 fail even if most
    // parts are empty.
    if (path.empty() || std::count(path.begin(), path.end(), '/') > MaxSeparators)
        return nullptr;
    // The parts between separators, empty ones skipped, walked in place (a look-up allocates nothing for short
    // names): every part but the last names a folder on the way.
    Folder* current = this;
    lyr::String part;
    bool hasPart = false;
    for (size_t start = 0; start < path.size();)
    {
        size_t end = path.find('/', start);
        if (end == lyr::String::npos)
            end = path.size();
        if (end > start)
        {
            if (hasPart)
            {
                auto it = current->m_folders.find(part);
                if (it != current->m_folders.end())
                {
                    // An entry that holds no folder ends the walk.
                    if (!it->second)
                        return nullptr;
                    current = it->second;
                }
                else
                {
                    // Without create a missing folder ends the walk and leaves the tree unchanged.
                    if (!create)
                        return nullptr;
                    Folder* created = new Folder();
                    created->setParent(current);
                    // From here the parent's table owns the new folder and deletes it in its
                    // destructor.
                    current->m_folders.insert(part, created);
                    current = created;
                }
            }
            part.assign(path, start, end - start);
            hasPart = true;
        }
        // Steps over the separator; after the last part start passes the size, which ends the
        // loop.
        start = end + 1;
    }
    // A path made only of separators, such as "//", names nothing.
    if (!hasPart)
        return nullptr;
    name = part;
    return current;
}

const Folder* Folder::navigateParentFolder(const lyr::String& path, lyr::String& name) const
{
    // Read-only walk without the split: the parts go one by one through `name`, whose capacity a
    // caller keeps between calls, so a frame's look-ups by path allocate nothing once warmed up.
    if (path.empty() || std::count(path.begin(), path.end(), '/') > MaxSeparators)
        return nullptr;
    const Folder* current = this;
    size_t start = 0;
    bool found = false;
    while (start < path.size())
    {
        size_t end = path.find('/', start);
        if (end == lyr::String::npos)
            end = path.size();
        if (end > start)
        {
            // The look-up must come before the assign below, because name still holds the previous
            // part. Unlike the creating walk, this one may leave a partial result in name when it
            // fails.
            if (found)
            {
                // The part read before this one is a folder on the way.
                auto it = current->m_folders.find(name);
                if (it == current->m_folders.end())
                    return nullptr;
                current = it->second;
                if (!current)
                    return nullptr;
            }
            name.assign(path, start, end - start);
            found = true;
        }
        start = end + 1;
    }
    return found ? current : nullptr;
}

namespace
{
// The last part of a read-only look-up, kept per thread so that its capacity stays.
lyr::String& lookupName()
{
    // One buffer serves both folder() and resource() on a thread, so its content lasts only until
    // the next look-up there. Callers must not keep the reference beyond their own call.
    thread_local lyr::String name;
    return name;
}
} // namespace

// The folder passes into the ownership of its new parent. On false nothing was stored and the
// caller still owns it.
bool Folder::addFolder(const lyr::String& path, Folder* folder)
{
    lyr::String name;
    Folder* parent = navigateParentFolder(path, true, name);
    if (!parent)
        return false;
    auto it = parent->m_folders.find(name);
    if (it != parent->m_folders.end())
    {
        // Storing the same folder again must stop here, or the delete below would destroy the
        // folder about to be stored.
        if (it->second == folder)
            return true;
        delete it->second;
    }
    parent->m_folders.insert(name, folder);
    if (folder)
        folder->setParent(parent);
    return true;
}

Folder* Folder::folder(const lyr::String& path) const
{
    lyr::String& name = lookupName();
    const Folder* parent = navigateParentFolder(path, name);
    if (!parent)
        return nullptr;
    auto it = parent->m_folders.find(name);
    return it == parent->m_folders.end() ? nullptr : it->second;
}

void Folder::removeFolder(const lyr::String& path, bool deleteFolder)
{
    lyr::String name;
    Folder* parent = navigateParentFolder(path, false, name);
    if (!parent)
        return;
    auto it = parent->m_folders.find(name);
    if (it == parent->m_folders.end())
        return;
    // The pointer is saved and the entry erased before the delete, so the table never holds a
    // destroyed folder. A folder handed back to the caller has no parent.
    Folder* removed = it->second;
    parent->m_folders.erase(it);
    if (removed)
    {
        removed->setParent(nullptr);
        if (deleteFolder)
            delete removed;
    }
}

// Without takeReference the caller's own reference becomes the folder's, since the folder later
// releases one per entry either way. On false no reference was taken or released.
bool Folder::addResource(const lyr::String& path, Resource* resource, bool takeReference)
{
    lyr::String name;
    Folder* parent = navigateParentFolder(path, true, name);
    if (!parent)
        return false;
    // Take the new reference before releasing the old one: both may be the same resource.
    if (takeReference && resource)
        resource->addRef();
    // The old resource loses the reference its entry stood for, which may destroy it; the insert
    // then puts the new pointer under the same name.
    auto it = parent->m_resources.find(name);
    if (it != parent->m_resources.end() && it->second)
        it->second->delRef();
    parent->m_resources.insert(name, resource);
    if (resource)
        resource->setParentFolder(parent);
    return true;
}

// Pairs stored before a failure stay in the tree; nothing is rolled back.
bool Folder::addResources(const ResourceList& list, bool takeReference)
{
    for (const auto& pair : list)
    {
        if (!addResource(pair.first, pair.second, takeReference))
            return false;
    }
    return true;
}

Resource* Folder::resource(const lyr::String& path) const
{
    lyr::String& name = lookupName();
    const Folder* parent = navigateParentFolder(path, name);
    if (!parent)
        return nullptr;
    auto it = parent->m_resources.find(name);
    return it == parent->m_resources.end() ? nullptr : it->second;
}

// With release false, the reference the entry stood for passes to the caller.
void Folder::removeResource(const lyr::String& path, bool release)
{
    lyr::String name;
    Folder* parent = navigateParentFolder(path, false, name);
    if (!parent)
        return;
    auto it = parent->m_resources.find(name);
    if (it == parent->m_resources.end())
        return;
    Resource* removed = it->second;
    // The entry goes first because delRef may destroy the resource.
    parent->m_resources.erase(it);
    if (release && removed)
        removed->delRef();
}

void Folder::removeResources(const ResourceList& list, bool release)
{
    for (const auto& pair : list)
        removeResource(pair.first, release);
}

// With nothing stored at the path this is a plain add that takes a reference. A null resource
// leaves a null entry behind.
void Folder::replaceResource(const lyr::String& path, Resource* resource)
{
    Resource* old = this->resource(path);
    // Replacing a resource with itself would only move its links and references around in a
    // circle.
    if (old == resource && old)
        return;
    if (old)
    {
        // Links move while the old resource is still alive; the release on the next line may
        // destroy it, and its destructor would detach them instead.
        old->replaceWith(resource);
        removeResource(path, true);
    }
    addResource(path, resource, true);
}

void Folder::replaceResources(const ResourceList& list)
{
    for (const auto& pair : list)
        replaceResource(pair.first, pair.second);
}

// Names come back as written in the list, not in stored form, and an entry holding null does not
// count as a duplicate.
lyr::Vector<lyr::String> Folder::duplicatesBetween(const ResourceList& list) const
{
    lyr::Vector<lyr::String> names;
    for (const auto& pair : list)
    {
        if (resource(pair.first))
            names.push_back(pair.first);
    }
    return names;
}

// Compares pointers, this folder first and then each subfolder in depth, and stops at the first
// match. A resource stored under several paths yields just one of them.
lyr::Maybe<lyr::String> Folder::find(const Resource* resource) const
{
    for (const auto& [name, held] : m_resources)
    {
        if (held == resource)
            return lyr::Maybe<lyr::String>(name);
    }
    for (const auto& [name, folder] : m_folders)
    {
        if (!folder)
            continue;
        lyr::Maybe<lyr::String> inner = folder->find(resource);
        if (inner.exists())
            return lyr::Maybe<lyr::String>(name + "/" + inner.value());
    }
    return lyr::Maybe<lyr::String>();
}

// Each level puts its folder name before the paths returned from below: "x" in b inside a comes up
// as "b/x", then "a/b/x". Null entries are listed too.
ResourceList Folder::copyAndClear()
{
    ResourceList list;
    for (const auto& [name, resource] : m_resources)
        list.push_back({name, resource});
    // Clearing without delRef is what moves the references to the list; releasing here as well
    // would count them twice.
    m_resources.clear();
    for (const auto& [name, folder] : m_folders)
    {
        if (!folder)
            continue;
        for (const auto& pair : folder->copyAndClear())
            list.push_back({name + "/" + pair.first, pair.second});
    }
    return list;
}

// Adds to what out already holds and takes no references; null entries are passed on, so callers
// must test for them.
void Folder::collectResources(lyr::Vector<Resource*>& out) const
{
    for (const auto& [name, resource] : m_resources)
        out.push_back(resource);
    for (const auto& [name, folder] : m_folders)
    {
        if (folder)
            folder->collectResources(out);
    }
}

// A resource stored under two names gets the call twice.
void Folder::unloadResourcesFromGPU()
{
    for (const auto& [name, resource] : m_resources)
    {
        if (resource)
            resource->unloadFromGPU();
    }
    for (const auto& [name, folder] : m_folders)
    {
        if (folder)
            folder->unloadResourcesFromGPU();
    }
}

// Occurrences are counted before anything is deleted, so a repeated resource is deleted once.
// Listed twice with a count of 2 it goes; with a count of 3 it stays.
void free(const ResourceList& list)
{
    // The list carries at most one reference per occurrence of a resource.
    lyr::Vector<std::pair<Resource*, int32_t>> counts;
    for (const auto& pair : list)
    {
        if (!pair.second)
            continue;
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == pair.second; });
        if (it == counts.end())
            counts.push_back({pair.second, 1});
        else
            ++it->second;
    }
    for (const auto& [resource, occurrences] : counts)
    {
        // Something else still holds it: destroying it would leave that holder dangling.
        if (resource->refsCount() <= occurrences)
            delete resource;
    }
}

} // namespace lyr::resource
