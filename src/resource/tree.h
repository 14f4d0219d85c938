#pragma once

#include "core/hash.h"
#include "core/liveness.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/refcountable.h"
#include "core/vector.h"
#include "db/dbtypename.h"
#include "db/json.h"
#include "resource/errors.h"
#include "resource/folder.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace lyr
{
class Renderer;
}

namespace tar7z
{
class Archive;
class Entry;
} // namespace tar7z

namespace lyr::resource
{

class Factory;
class Resource;
class ResourceFile;

/// A named store of resources filled from JSON resource lists, all or nothing per list: a root
/// folder, the files the resources came from, a factory, subtrees searched after the root and
/// the tar7z archives read for it. Loading runs on one thread at a time; the subtree list and the
/// archive cache are guarded, so lookups from the main thread may run while a loading thread adds
/// subtrees or reads archives.
class Tree : public lyr::RefCountable
{
public:
    using CountCallback = std::function<void(uint32_t)>;
    using FileCallback = std::function<void(const lyr::String&)>;
    using ErrorCallback = std::function<void(Error*)>;

    /// A tree of that renderer, or of the process-wide renderer for null.
    explicit Tree(lyr::Renderer* renderer = nullptr);
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    ~Tree() override;

    /// Loads a list file (a relative path missing here is read from the executable's folder);
    /// the errors, empty on success.
    ErrorList loadFromFile(const lyr::String& path);
    /// Loads a list given as text; the errors, empty on success.
    virtual ErrorList loadFromString(const lyr::String& text);
    /// Loads one entry into the target folder, appending its file to files on success.
    virtual ErrorList load(const lyr::String& type, const lyr::String& fileName, const lyr::Maybe<lyr::String>& name,
                           Folder* target, const picojson::value& options, lyr::Vector<ResourceFile*>& files);
    /// Loads one entry straight into the root, without callbacks.
    ErrorList load(const lyr::String& type, const lyr::String& fileName, const lyr::Maybe<lyr::String>& name);
    lyr::Maybe<lyr::String> tryLoadFromFile(const lyr::String& path);
    lyr::Maybe<lyr::String> tryLoadFromString(const lyr::String& text);

    /// Removes a file and its resources; false when the file is unknown or one of its resources
    /// is referenced by links.
    bool unload(const lyr::String& fileName);
    bool unload(ResourceFile* file);

    /// The resource at a path, root first, then subtrees; null when absent.
    Resource* resource(const lyr::String& path) const;
    /// The same, yielding only a resource of that class or a derived one.
    Resource* getResourceOfClass(const lyr::String& path, const lyr::String& className) const;
    template <typename T>
    T* get(const lyr::String& path) const
    {
        return dynamic_cast<T*>(getResourceOfClass(path, T::globalMetaData()->name()));
    }

    /// The entry of a cached or newly read archive (read again when forced; entries handed out
    /// before stay valid until the tree is destroyed); null when unreadable or absent.
    tar7z::Entry* archiveEntry(const lyr::String& archiveName, const lyr::String& entryPath, bool forceReload);

    /// One ResourceAlreadyExists per name, in order.
    static ErrorList duplicatesToErrors(const lyr::Vector<lyr::String>& names);
    /// Calls the error callback with each error in order.
    void fireOnError(const ErrorList& errors);
    void setOnLoad(const CountCallback& onCount, const FileCallback& onStart, const FileCallback& onFinish);
    void setOnError(const ErrorCallback& onError);

    Folder* root() const { return m_root; }
    /// The folder of the list being loaded; null outside loadFromString.
    Folder* temporaryRoot() const { return m_temporary_root; }
    /// The first file of that name, or null.
    ResourceFile* file(const lyr::String& name) const;
    lyr::PtrVector<ResourceFile>& files() { return m_files; }
    Factory* factory() const { return m_factory; }
    /// Deletes the previous factory unless it is the same object.
    void setFactory(Factory* factory);
    /// Null once the renderer is destroyed: the tree does not hold it.
    lyr::Renderer* renderer() const { return m_renderer.get(); }
    void setRenderer(lyr::Renderer* renderer) { m_renderer = WatchedPtr<lyr::Renderer>::registered(renderer); }
    bool shouldStoreLinks() const { return m_store_links; }
    void setStoreLinks(bool storeLinks) { m_store_links = storeLinks; }
    const lyr::String& listFolder() const { return m_list_folder; }

    /// Appends a subtree and holds a reference on it; null, one already there, this tree or a
    /// tree that would make the subtrees a cycle changes nothing (returns false).
    bool addSubtree(Tree* tree);
    /// Removes a subtree and releases it; null or an unknown tree changes nothing.
    void removeSubtree(Tree* tree);
    /// A copy of the subtree list.
    lyr::Vector<Tree*> subtrees() const;
    /// unloadFromGPU of every resource of the root folder.
    void unloadResourcesFromGPU();

private:
    bool reaches(const Tree* tree) const;
    void settleOrphans(bool keep);

    lyr::Vector<tar7z::Archive*> m_archives;       // guarded by m_mutex
    lyr::Hash<lyr::String, uint32_t> m_archive_indexes; // guarded by m_mutex
    lyr::PtrVector<ResourceFile> m_files;
    Folder* m_root = nullptr;
    Folder* m_temporary_root = nullptr;
    Factory* m_factory = nullptr;
    WatchedPtr<lyr::Renderer> m_renderer;
    bool m_store_links = false;
    FileCallback m_on_start;
    FileCallback m_on_finish;
    ErrorCallback m_on_error;
    CountCallback m_on_count;
    lyr::Vector<Tree*> m_subtrees;                 // guarded by m_mutex
    lyr::String m_list_folder;
    // Resources stored under an unreachable name belong to no folder: the tree holds their
    // reference until their file is unloaded. Pending ones come from the list being loaded.
    lyr::Vector<Resource*> m_orphans;
    lyr::Vector<Resource*> m_pending_orphans;
    mutable std::recursive_mutex m_mutex;
};

} // namespace lyr::resource

LYR_DB_TYPENAME("lyr::resource::Tree", false, lyr::resource::Tree);
