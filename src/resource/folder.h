#pragma once

#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/tuples.h"
#include "core/vector.h"

namespace lyr::resource
{

class Resource;

/// (path, resource) pairs: the unit in which files and folders move resources.
using ResourceList = lyr::Vector<lyr::Pair<lyr::String, Resource*>>;

/// A named store of resources and subfolders addressed by "/"-separated paths. Holds one
/// reference on each resource it stores and owns its subfolders. Used by one thread at a time.
class Folder
{
public:
    using FolderTable = lyr::Hash<lyr::String, Folder*>;
    using ResourceTable = lyr::Hash<lyr::String, Resource*>;

    /// Paths with more separators than this are unreachable.
    static constexpr int MaxSeparators = 1024;

    Folder() = default;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    /// Releases every resource, then deletes every subfolder.
    virtual ~Folder();

    bool hasFolders() const { return !m_folders.empty(); }
    bool hasResources() const { return !m_resources.empty(); }
    unsigned foldersCount() const { return unsigned(m_folders.size()); }
    unsigned resourceCount() const { return unsigned(m_resources.size()); }
    FolderTable::const_iterator folderListBegin() const { return m_folders.begin(); }
    FolderTable::const_iterator folderListEnd() const { return m_folders.end(); }
    ResourceTable::const_iterator resourceListBegin() const { return m_resources.begin(); }
    ResourceTable::const_iterator resourceListEnd() const { return m_resources.end(); }

    void setParent(Folder* parent) { m_parent = parent; }
    Folder* parent() const { return m_parent; }

    /// Stores a folder at a path, creating missing folders and deleting one already there;
    /// false for an unreachable path.
    bool addFolder(const lyr::String& path, Folder* folder);
    /// The folder at a path, or null.
    Folder* folder(const lyr::String& path) const;
    /// Takes the folder at a path out, deleting it when asked (otherwise the caller owns it).
    void removeFolder(const lyr::String& path, bool deleteFolder);

    /// Stores a resource at a path, creating missing folders and releasing a resource already
    /// there; takes a reference when asked. False for an unreachable path.
    bool addResource(const lyr::String& path, Resource* resource, bool takeReference);
    /// addResource for each pair, stopping at the first failure; true when all were added.
    bool addResources(const ResourceList& list, bool takeReference);
    /// The resource at a path, or null.
    Resource* resource(const lyr::String& path) const;
    /// Takes the resource at a path out, releasing it when asked.
    void removeResource(const lyr::String& path, bool release);
    void removeResources(const ResourceList& list, bool release);
    /// Puts a resource in place of the one at a path; the old one hands its links over.
    void replaceResource(const lyr::String& path, Resource* resource);
    void replaceResources(const ResourceList& list);

    /// The names of the list that already hold a resource here.
    lyr::Vector<lyr::String> duplicatesBetween(const ResourceList& list) const;
    /// The path of a resource stored here or below, or nothing.
    lyr::Maybe<lyr::String> find(const Resource* resource) const;
    /// Every resource here and below with its path; the resource tables are emptied without
    /// releasing anything (the references go with the list). Subfolders stay.
    ResourceList copyAndClear();
    /// Every resource pointer here and below (with repeats).
    void collectResources(lyr::Vector<Resource*>& out) const;
    void unloadResourcesFromGPU();

    /// The folder that holds the path's last part, written to name; null when unreachable or
    /// (without create) when a folder on the way is missing.
    Folder* navigateParentFolder(const lyr::String& path, bool create, lyr::String& name);
    const Folder* navigateParentFolder(const lyr::String& path, lyr::String& name) const;

private:
    FolderTable m_folders;
    ResourceTable m_resources;
    Folder* m_parent = nullptr;
};

/// Destroys the resources of a list that nobody else holds: a resource with no more references
/// than its occurrences in the list is deleted; one that others still hold is left to them.
void free(const ResourceList& list);

} // namespace lyr::resource
