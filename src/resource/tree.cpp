/*
 * Fills a tree of named resources from JSON lists and takes them out again file by file. Each list
 * entry is loaded into a folder of its own, then moved to the temporary root, and the real root
 * changes only once the whole list has loaded without a name clash. Files and resources with an
 * unreachable name wait for the same decision, and an error discards them. Lookups try the root,
 * then the subtrees, depth first. The mutex guards the subtree list and the archive cache, not the
 * root or the files.
 */
#include "resource/tree.h"

#include "db/jsonreaders.h"
#include "io/paths.h"
#include "resource/factory.h"
#include "resource/paths.h"
#include "resource/resource.h"
#include "resource/resourcefile.h"
#include "resource/services.h"
#include "tar7z/tar7z.h"

#include <algorithm>

namespace lyr::resource
{

namespace
{

bool isArchiveIdentifier(const lyr::String& name)
{
    return name.compare(0, 6, "tar7z:") == 0;
}

lyr::Maybe<lyr::String> stringMember(const picojson::value& value, const char* key)
{
    return picojson::to_type<lyr::String>(picojson::get_property(value, key));
}

// Serialises structural changes of subtree lists, so that two threads cannot close a cycle.
std::mutex& subtreeChangeMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

// The callbacks start as functions that do nothing, because the loading code calls them without a
// test.
Tree::Tree(lyr::Renderer* renderer)
    : m_root(new Folder()), m_factory(new Factory()),
      m_renderer(WatchedPtr<lyr::Renderer>::registered(renderer ? renderer : defaultRenderer())),
      m_on_start([](const lyr::String&) {}), m_on_finish([](const lyr::String&) {}), m_on_error([](Error*) {}),
      m_on_count([](uint32_t) {})
{
}

Tree::~Tree()
{
    delete m_root;
    m_root = nullptr;
    for (Resource* orphan : m_orphans)
        orphan->delRef();
    m_orphans.clear();
    // Pending orphans hold a reference too; at this point they are released instead of moved to
    // m_orphans.
    settleOrphans(false);
    delete m_factory;
    for (tar7z::Archive* archive : m_archives)
        delete archive;
    // Subtrees are shared, so each loses just the reference taken in addSubtree and may outlive
    // this tree.
    for (Tree* subtree : m_subtrees)
        subtree->delRef();
    m_subtrees.clear();
    // m_files deletes the files.
}

ErrorList Tree::loadFromFile(const lyr::String& path)
{
    // Set before the entries load, since load joins their file names to it and archiveEntry
    // searches it. It stays set afterwards, so later single loads use it too; a relative list path
    // clears it.
    m_list_folder = lyr::util::isAbsolutePath(path) ? paths::folderOf(path) : lyr::String();
    const lyr::Maybe<lyr::String> text = paths::readFileWithFallback(path, executableFolder(renderer()));
    if (text.exists())
        return loadFromString(text.value());
    ErrorList errors;
    errors.push_back(new FileLoadError(path));
    fireOnError(errors);
    return errors;
}

// An empty or blank text counts as success and fires no callback. A list that cannot be parsed, or
// is not an array, fails before the temporary root is created.
ErrorList Tree::loadFromString(const lyr::String& text)
{
    m_temporary_root = nullptr;
    ErrorList result;
    if (text.consistsOfWhitespaceCharacters())
        return result;

    std::string parseError;
    const picojson::value document = picojson::parse_string(text, &parseError);
    if (!parseError.empty())
    {
        result.push_back(new JSONParseError());
        fireOnError(result);
        return result;
    }
    if (!document.is<picojson::array>())
    {
        result.push_back(new MalformedResourceEntry(document));
        fireOnError(result);
        return result;
    }

    const picojson::array& entries = document.get<picojson::array>();
    m_temporary_root = new Folder();
    lyr::Vector<ResourceFile*> newFiles;
    m_on_count(uint32_t(entries.size()));
    for (const picojson::value& entry : entries)
    {
        // Stops at the first entry that failed. With three entries and a malformed second one, the
        // count callback gets 3, start and finish run for the first entry, one error is reported
        // and the third is not tried.
        if (!result.empty())
            break;
        const lyr::Maybe<lyr::String> type = stringMember(entry, "type");
        const lyr::Maybe<lyr::String> fileName = stringMember(entry, "filename");
        if (!type.exists() || !fileName.exists())
        {
            result.push_back(new MalformedResourceEntry(entry));
            m_on_error(result.back());
            continue;
        }
        const lyr::Maybe<lyr::String> name = stringMember(entry, "name");
        m_on_start(fileName.value());
        ErrorList errors = load(type.value(), fileName.value(), name, m_temporary_root, entry, newFiles);
        fireOnError(errors);
        result << errors;
        // Fires for a failed entry as well, so each start is paired with a finish.
        m_on_finish(fileName.value());
    }

    if (result.empty())
    {
        // Taking the resources out of the temporary root leaves it empty, so deleting it below
        // does not touch them. From here they belong to the root or are freed.
        ResourceList pairs = m_temporary_root->copyAndClear();
        ErrorList clashes = duplicatesToErrors(m_root->duplicatesBetween(pairs));
        fireOnError(clashes);
        result << clashes;
        if (result.empty())
        {
            m_root->addResources(pairs, false);
            for (ResourceFile* file : newFiles)
                m_files.push_back(file);
            newFiles.clear();
            settleOrphans(true);
        }
        else
        {
            // The files first: an atlas gives up the reference it holds on the texture it made, so that
            // freeing the list then deletes that texture too.
            for (ResourceFile* file : newFiles)
                delete file;
            // Cleared so that the common failure block below does not delete the same files again.
            newFiles.clear();
            free(pairs);
        }
    }
    if (!result.empty())
    {
        settleOrphans(false);
        for (ResourceFile* file : newFiles)
            delete file;
    }
    // After a failed entry this folder still holds the resources of the earlier ones. They go
    // after their files, in the same order as in the clash case.
    delete m_temporary_root;
    m_temporary_root = nullptr;
    return result;
}

// The file type and the resource type are both looked up under the same type name. If the factory
// makes a resource, that resource reads the file itself; if not, the file object loads and may
// create several. On success the file passes to the caller through files, and on failure all that
// was made here is freed.
ErrorList Tree::load(const lyr::String& type, const lyr::String& fileName, const lyr::Maybe<lyr::String>& name,
                     Folder* target, const picojson::value& options, lyr::Vector<ResourceFile*>& files)
{
    ErrorList errors;
    Folder* entryFolder = new Folder();
    // Archive identifiers are not joined to the list's folder: archiveEntry looks there itself.
    const bool fromArchive = isArchiveIdentifier(fileName);
    const lyr::String effective =
        (!m_list_folder.empty() && !fromArchive) ? paths::join(m_list_folder, fileName) : fileName;

    picojson::value entryOptions = options;
    // The overload without options passes a null value, so an object is built from the arguments.
    // Type "image", file "a.png" and name "hero" become the members type, filename and name, with
    // filename already joined to the list's folder. A list entry is an object and passes through
    // unchanged.
    if (!entryOptions.is<picojson::object>())
    {
        picojson::object object;
        object["type"] = picojson::value(std::string(type));
        object["filename"] = picojson::value(std::string(effective));
        if (name.exists())
            object["name"] = picojson::value(std::string(name.value()));
        entryOptions = picojson::value(object);
    }

    ResourceFile* file = m_factory->fileByType(type);
    Resource* orphan = nullptr;
    if (!file)
    {
        errors.push_back(new UnregisteredFileType(type));
    }
    else
    {
        file->setTree(this);
        file->setName(effective);
        // Null here is not an error: it means the file object has to load itself.
        Resource* resource = m_factory->create(type);
        const lyr::String entryName = name.exists() ? name.value() : fileName;
        if (resource)
        {
            resource->setFactoryName(type);
            const bool refused = fromArchive && !resource->supportsLoadingFromTar7z();
            // The test for refused comes first, so a resource that cannot read archives is not
            // asked to try.
            if (!refused && resource->tryLoad(*file, renderer(), entryOptions, m_store_links))
            {
                file->add(resource);
                resource->setPhysicalFile(file);
                if (name.exists())
                {
                    resource->setName(name.value());
                    if (!entryFolder->addResource(name.value(), resource, true))
                    {
                        // An unreachable name: the resource belongs to its file alone.
                        resource->addRef();
                        orphan = resource;
                    }
                }
                else
                {
                    // A missing name is noticed only after loading. The file must drop its pointer
                    // before the resource is deleted.
                    file->remove(resource);
                    delete resource;
                    errors.push_back(new AnonymousResource(type));
                }
            }
            else
            {
                delete resource;
                if (refused)
                    errors.push_back(new ResourceCannotBeLoadedFromArchive(entryName));
                else
                    errors.push_back(new ResourceLoadError(entryName));
            }
        }
        else if (fromArchive && !file->supportsLoadingFromTar7z())
        {
            errors.push_back(new ResourceCannotBeLoadedFromArchive(file->name()));
        }
        else
        {
            errors << file->load(entryFolder);
        }
    }

    if (errors.empty())
    {
        ResourceList pairs = entryFolder->copyAndClear();
        // Checked against the target before anything moves, so a clash leaves the target as it
        // was.
        errors << duplicatesToErrors(target->duplicatesBetween(pairs));
        if (errors.empty())
        {
            files.push_back(file);
            target->addResources(pairs, false);
            // Only parked here: the caller keeps or releases it through settleOrphans once the
            // whole load is decided.
            if (orphan)
                m_pending_orphans.push_back(orphan);
            delete entryFolder;
            return errors;
        }
        // The file first: an atlas gives up its reference on the texture it made, which the list then frees.
        if (orphan)
            orphan->delRef();
        delete file;
        free(pairs);
        delete entryFolder;
        return errors;
    }
    if (orphan)
        orphan->delRef();
    // The file is null when the type was not registered, and deleting null does nothing.
    delete file;
    delete entryFolder;
    return errors;
}

ErrorList Tree::load(const lyr::String& type, const lyr::String& fileName, const lyr::Maybe<lyr::String>& name)
{
    lyr::Vector<ResourceFile*> files;
    // The target is the root itself, so there is no temporary stage. A failed load adds nothing to
    // files, and the loop below then has no work.
    ErrorList errors = load(type, fileName, name, m_root, picojson::value(), files);
    for (ResourceFile* file : files)
        m_files.push_back(file);
    settleOrphans(errors.empty());
    return errors;
}

lyr::Maybe<lyr::String> Tree::tryLoadFromFile(const lyr::String& path)
{
    return errorsToString(loadFromFile(path));
}

lyr::Maybe<lyr::String> Tree::tryLoadFromString(const lyr::String& text)
{
    return errorsToString(loadFromString(text));
}

void Tree::settleOrphans(bool keep)
{
    for (Resource* orphan : m_pending_orphans)
    {
        // The reference taken in load moves along with the pointer, so no addRef is needed here.
        if (keep)
            m_orphans.push_back(orphan);
        else
            orphan->delRef();
    }
    m_pending_orphans.clear();
}

bool Tree::unload(const lyr::String& fileName)
{
    // The name must match the stored one, which for an entry of a list with a folder is the joined
    // path, not the name written in the list.
    return unload(file(fileName));
}

bool Tree::unload(ResourceFile* file)
{
    // Compares pointers without reading through them, so a file this tree does not hold is turned
    // away untouched.
    if (!file || std::find(m_files.begin(), m_files.end(), file) == m_files.end())
        return false;
    // A separate pass before anything is removed, so that a refusal leaves the file with all its
    // resources.
    for (Resource* resource : file->resources())
    {
        if (resource->referenced())
            return false;
    }
    for (Resource* resource : file->resources())
    {
        const lyr::Maybe<lyr::String> path = m_root->find(resource);
        if (path.exists())
        {
            // Released, not destroyed: a holder of another reference keeps it alive.
            m_root->removeResource(path.value(), true);
        }
        else if (std::find(m_orphans.begin(), m_orphans.end(), resource) != m_orphans.end())
        {
            m_orphans.removeAll(resource);
            resource->delRef();
        }
    }
    // m_files deletes what it still holds when the tree dies, so the pointer has to leave it
    // before the file is deleted here.
    m_files.removeAll(file);
    delete file;
    return true;
}

Resource* Tree::resource(const lyr::String& path) const
{
    if (Resource* found = m_root->resource(path))
        return found;
    // Held during the walk, so removeSubtree cannot take out and release a subtree while it is
    // being searched. The lock is recursive and each level takes its own.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (Tree* subtree : m_subtrees)
    {
        if (Resource* found = subtree->resource(path))
            return found;
    }
    return nullptr;
}

Resource* Tree::getResourceOfClass(const lyr::String& path, const lyr::String& className) const
{
    Resource* found = m_root->resource(path);
    // A root resource of the wrong class does not end the search: a subtree may hold a fitting one
    // at the same path.
    if (found && found->metaData()->canBeCastedTo(className))
        return found;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (Tree* subtree : m_subtrees)
    {
        if (Resource* inSubtree = subtree->getResourceOfClass(path, className))
            return inSubtree;
    }
    return nullptr;
}

tar7z::Entry* Tree::archiveEntry(const lyr::String& archiveName, const lyr::String& entryPath, bool forceReload)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!forceReload)
    {
        // The key is the name as the caller wrote it, not the path it was found at, so two
        // spellings of one archive are read and cached separately.
        auto it = m_archive_indexes.find(archiveName);
        if (it != m_archive_indexes.end())
            return m_archives[it->second]->file(entryPath);
    }
    tar7z::Archive* archive = new tar7z::Archive();
    tar7z::Reader reader;
    bool ok = reader.read(archiveName, *archive) == tar7z::Ok;
    // A relative name is tried as given, then in the list's folder, then in the executable's
    // folder. An absolute name gets one attempt.
    if (!ok && !lyr::util::isAbsolutePath(archiveName))
    {
        if (!m_list_folder.empty())
            ok = reader.read(paths::join(m_list_folder, archiveName), *archive) == tar7z::Ok;
        if (!ok)
        {
            const lyr::String folder = executableFolder(renderer());
            if (!folder.empty())
                ok = reader.read(paths::join(folder, archiveName), *archive) == tar7z::Ok;
        }
    }
    if (!ok)
    {
        // Failures are not cached, so the next call tries the disk again. A forced read that fails
        // returns null even if an earlier copy is cached.
        delete archive;
        return nullptr;
    }
    m_archives.push_back(archive);
    m_archive_indexes.insert(archiveName, uint32_t(m_archives.size() - 1));
    return archive->file(entryPath);
}

ErrorList Tree::duplicatesToErrors(const lyr::Vector<lyr::String>& names)
{
    ErrorList errors;
    for (const lyr::String& name : names)
        errors.push_back(new ResourceAlreadyExists(name));
    return errors;
}

void Tree::fireOnError(const ErrorList& errors)
{
    for (Error* error : errors)
        m_on_error(error);
}

void Tree::setOnLoad(const CountCallback& onCount, const FileCallback& onStart, const FileCallback& onFinish)
{
    // An empty std::function throws when called, so a missing callback is replaced by one that
    // does nothing.
    m_on_count = onCount ? onCount : [](uint32_t) {};
    m_on_start = onStart ? onStart : [](const lyr::String&) {};
    m_on_finish = onFinish ? onFinish : [](const lyr::String&) {};
}

void Tree::setOnError(const ErrorCallback& onError)
{
    m_on_error = onError ? onError : [](Error*) {};
}

ResourceFile* Tree::file(const lyr::String& name) const
{
    // Files of a list still being loaded are not found here, as they join m_files after the whole
    // list has succeeded.
    for (ResourceFile* file : m_files)
    {
        if (file->name() == name)
            return file;
    }
    return nullptr;
}

void Tree::setFactory(Factory* factory)
{
    // Without this test, setting the current factory again would delete it and keep a dangling
    // pointer.
    if (factory == m_factory)
        return;
    delete m_factory;
    m_factory = factory;
}

// Follows the subtrees to any depth: if A holds B and B holds C, A reaches C. A tree does not
// count as reaching itself, which is why addSubtree compares with this separately.
bool Tree::reaches(const Tree* tree) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (Tree* subtree : m_subtrees)
    {
        if (subtree == tree || subtree->reaches(tree))
            return true;
    }
    return false;
}

bool Tree::addSubtree(Tree* tree)
{
    if (!tree || tree == this)
        return false;
    std::lock_guard<std::mutex> change(subtreeChangeMutex());
    // Lookups walk subtrees recursively: a cycle would never end.
    if (tree->reaches(this))
        return false;
    // Taken after the walk in reaches has ended, so this thread does not hold its own lock while
    // waiting for those of other trees. Staying locked until addRef means the list does not show a
    // subtree whose reference is still to be taken.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (std::find(m_subtrees.begin(), m_subtrees.end(), tree) != m_subtrees.end())
        return false;
    m_subtrees.push_back(tree);
    tree->addRef();
    return true;
}

void Tree::removeSubtree(Tree* tree)
{
    if (!tree)
        return;
    std::lock_guard<std::mutex> change(subtreeChangeMutex());
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = std::find(m_subtrees.begin(), m_subtrees.end(), tree);
        if (it == m_subtrees.end())
            return;
        m_subtrees.erase(it);
    }
    // Runs outside m_mutex because it may destroy the subtree. The change mutex is still held and
    // is not recursive, so the destructor must not call removeSubtree; it calls delRef on its own
    // subtrees directly.
    tree->delRef();
}

lyr::Vector<Tree*> Tree::subtrees() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The copied pointers carry no references, so a caller that keeps them must make sure the
    // trees stay alive.
    return m_subtrees;
}

void Tree::unloadResourcesFromGPU()
{
    // Covers the root alone: subtrees are not visited, and orphans are in no folder.
    m_root->unloadResourcesFromGPU();
}

} // namespace lyr::resource
