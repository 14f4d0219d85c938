#pragma once

#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/vector.h"
#include "db/dbtypename.h"
#include "resource/errors.h"
#include "resource/folder.h"

#include <cstdint>

namespace lyr::resource
{

class Resource;
class Tree;

/// A file name read as a plain path (type 0) or as an entry of a tar7z archive (type 1):
/// "tar7z:", the decimal length n of the archive path, ":", two skipped characters, the archive
/// path (n characters), one skipped character, the entry path.
struct ResourceFileIdentifier
{
    bool valid = false;
    int32_t type = 0;
    lyr::String path;
    lyr::String archive;

    static void parse(const lyr::String& text, ResourceFileIdentifier& identifier);
};

/// One file named by a resource list entry and the resources that came from it. Plain files
/// stand for one-resource types whose resource reads the file itself; subclasses that create
/// several resources override load and reload.
class ResourceFile
{
public:
    explicit ResourceFile(const lyr::String& name = lyr::String());
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;
    /// Touches no resource.
    virtual ~ResourceFile();

    /// Loads the file's resources into the folder; here one FileLoadingNotImplemented error.
    virtual ErrorList load(Folder* folder);
    /// Rebuilds the file's resources from their type names and options and swaps them in;
    /// on error nothing changes.
    virtual ErrorList reload();
    /// Whether the file class can load from an archive entry; false here.
    virtual bool supportsLoadingFromTar7z() const;

    const lyr::String& name() const { return m_name; }
    /// Stores the name and parses it again.
    void setName(const lyr::String& name);
    const ResourceFileIdentifier& rfi() const { return m_rfi; }
    void setTree(Tree* tree) { m_tree = tree; }
    Tree* tree() const { return m_tree; }
    const lyr::Vector<Resource*>& resources() const { return m_resources; }

    /// Appends a non-null resource not yet listed.
    void add(Resource* resource);
    /// Removes every occurrence.
    void remove(Resource* resource);
    /// Every occurrence of the old resource becomes the new one.
    void replace(Resource* oldResource, Resource* newResource);
    /// The file's resources become the list's, each marked as coming from this file.
    void replaceResources(const ResourceList& list);

    /// load into the tree's root; the errors as one text, nothing on success.
    lyr::Maybe<lyr::String> tryLoad(Tree* tree);
    lyr::Maybe<lyr::String> tryReload();
    /// The whole file, from its path (a relative one is retried in the executable's folder) or
    /// from the tree's archive cache; nothing when unreadable. The file must belong to a tree
    /// for the fallback and for archives.
    lyr::Maybe<lyr::String> tryReadToString(bool forceReload) const;

    /// Appends the file's resources that have a path in the tree's root, with that path.
    void createOldResourceList(ResourceList& out) const;
    /// Splits by name: new names to add, shared names to replace (with the new resource), old
    /// names the new list lacks to remove.
    static void diffResourcesLists(const ResourceList& oldList, const ResourceList& newList, ResourceList& toAdd,
                                   ResourceList& toReplace, ResourceList& toRemove);
    /// Appends a CannotDeleteReferencedResource for every referenced resource of the list.
    static void convertReferencedOptionsToBeRemovedToErrors(const ResourceList& list, ErrorList& errors);

protected:
    ResourceFileIdentifier m_rfi;
    lyr::String m_name;
    Tree* m_tree = nullptr;
    lyr::Vector<Resource*> m_resources;
};

} // namespace lyr::resource

LYR_DB_TYPENAME("lyr::resource::ResourceFile", false, lyr::resource::ResourceFile);
