#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "db/json.h"

namespace lyr
{
class Renderer;
}

namespace lyr::resource
{

class AbstractLink;
class Folder;
class ResourceFile;

/// Base of everything a resource tree holds. Reference counted; a folder holds one reference per
/// entry, links hold none. Used by one thread at a time.
class Resource : public lyr::Object
{
public:
    Resource();
    /// Detaches every recorded link, so that it resolves again by path on its next use.
    ~Resource() override;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    LYR_CLASS_METADATA("lyr::resource::Resource", lyr::Object)

    /// Stores the options, then loads through load(); false when the file has no name or load fails.
    virtual bool tryLoad(ResourceFile& file, lyr::Renderer* renderer, const picojson::value& options,
                         bool storeLinks);
    /// Frees what the resource holds on the GPU; nothing here.
    virtual void unloadFromGPU();
    virtual void setParentFolder(Folder* folder);
    virtual void setPhysicalFile(ResourceFile* file);
    /// Whether the class can load from an entry of a tar7z archive; false here.
    virtual bool supportsLoadingFromTar7z() const;
    /// Reads the resource's data; false on failure.
    virtual bool load(ResourceFile& file, lyr::Renderer* renderer, const picojson::value& options) = 0;

    Folder* parentFolder() const { return m_parent_folder; }
    ResourceFile* file() const { return m_file; }
    const lyr::String& name() const { return m_name; }
    void setName(const lyr::String& name) { m_name = name; }
    const lyr::String& factoryName() const { return m_factory_name; }
    void setFactoryName(const lyr::String& name) { m_factory_name = name; }
    const picojson::value* options() const { return &m_options; }

    /// True while links are recorded on the resource.
    bool referenced() const { return !m_links.empty(); }
    bool shouldStoreLinks() const { return m_store_links; }
    void enableStoringLinks() { m_store_links = true; }
    /// Stops recording and forgets the recorded links.
    void disableStoringLinks();
    /// Records a link once; nothing while links are not recorded.
    void addLink(AbstractLink* link);
    /// Forgets a recorded link; nothing while links are not recorded.
    void removeLink(AbstractLink* link);
    /// Hands every recorded link over to the replacement.
    void replaceWith(Resource* replacement);
    const lyr::Vector<AbstractLink*>& links() const { return m_links; }

protected:
    Folder* m_parent_folder = nullptr;
    ResourceFile* m_file = nullptr;
    bool m_store_links = false;
    lyr::String m_name;
    lyr::String m_factory_name;
    lyr::Vector<AbstractLink*> m_links;
    picojson::value m_options;
};

} // namespace lyr::resource

LYR_DB_TYPENAME("lyr::resource::Resource", true, lyr::resource::Resource);
