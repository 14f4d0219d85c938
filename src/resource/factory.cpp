/*
 * Creates resources and resource files from type names. Registered functions go into one
 * process-wide table under a mutex; each new factory copies the resource makers from it and wraps
 * them as creators, while file makers are looked up in the table at each request. A factory owns
 * its creators and its property factory, and deletes them when they are replaced or when it is
 * destroyed. The mutex covers the shared table alone; a factory's own maps have no lock.
 */
#include "resource/factory.h"

#include "db/storedpropertyfactory.h"

#include "resource/resource.h"
#include "resource/resourcefile.h"

#include <mutex>
#include <utility>
#include <vector>

namespace lyr::resource
{

namespace
{

struct BuiltinTable
{
    std::mutex mutex;
    // In registration order: the order in which a new factory adds them.
    std::vector<std::pair<lyr::String, builtins::ResourceMaker>> creators; // guarded by mutex
    std::vector<std::pair<lyr::String, builtins::FileMaker>> files;       // guarded by mutex
};

BuiltinTable& builtinTable()
{
    // Built on first use, so a registration that runs during static initialization finds the table
    // ready whatever the order of the source files.
    static BuiltinTable table;
    return table;
}

// Replaces the maker of a known name in place, which keeps names unique and their order unchanged.
// The caller must hold the table's mutex.
template <typename Maker>
void put(std::vector<std::pair<lyr::String, Maker>>& list, const lyr::String& name, Maker maker)
{
    for (auto& entry : list)
    {
        if (entry.first == name)
        {
            entry.second = maker;
            return;
        }
    }
    list.push_back({name, maker});
}

// Adapts a registered function to the factory's creator interface.
class FunctionCreator : public Creator
{
public:
    // The function is called without a check, so it must not be null; the factory's constructor
    // filters such entries out.
    explicit FunctionCreator(builtins::ResourceMaker maker) : m_maker(maker) {}
    Resource* create() override { return m_maker(); }

private:
    builtins::ResourceMaker m_maker;
};

// The types whose file is a plain resource file whatever is registered.
bool isPlainFileType(const lyr::String& name)
{
    return name == "lyr::Texture" || name == "lyr::TextureMappedFont" || name == "lyr::freetype::Font";
}

// The types whose file class creates its own resources; answered before registered creators.
bool isFixedFileType(const lyr::String& name)
{
    return name == "lyr::resource::TextureAtlasFile" || name == "lyr::animations::File" ||
           name == "lyr::db::custom::SchemaFile";
}

} // namespace

namespace builtins
{

// Reaches factories constructed afterwards; existing ones keep the copy they took.
void registerCreator(const lyr::String& typeName, ResourceMaker maker)
{
    BuiltinTable& table = builtinTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    put(table.creators, typeName, maker);
}

void registerFile(const lyr::String& typeName, FileMaker maker)
{
    BuiltinTable& table = builtinTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    put(table.files, typeName, maker);
}

// A removed file maker is gone for existing factories too, as they look it up each time, whereas
// their copied resource creators stay.
void unregister(const lyr::String& typeName)
{
    BuiltinTable& table = builtinTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    std::erase_if(table.creators, [&](const auto& entry) { return entry.first == typeName; });
    std::erase_if(table.files, [&](const auto& entry) { return entry.first == typeName; });
}

} // namespace builtins

Factory::Factory() : m_property_factory(new lyr::db::StoredPropertyFactory())
{
    BuiltinTable& table = builtinTable();
    std::vector<std::pair<lyr::String, builtins::ResourceMaker>> creators;
    {
        // Copying keeps the lock short: the creators are allocated and added after it is released.
        std::lock_guard<std::mutex> lock(table.mutex);
        creators = table.creators;
    }
    for (const auto& [name, maker] : creators)
    {
        if (maker)
            add(name, new FunctionCreator(maker));
    }
}

Factory::~Factory()
{
    delete m_property_factory;
    for (auto& [name, creator] : m_file_creators)
        delete creator;
    for (auto& [name, creator] : m_creators)
        delete creator;
}

// Takes ownership of the creator. A null one is ignored and leaves an earlier registration in
// place.
void Factory::add(const lyr::String& typeName, Creator* creator)
{
    if (!creator)
        return;
    auto it = m_creators.find(typeName);
    if (it != m_creators.end())
    {
        // Adding the same pointer again must stop here, or the creator would be deleted and then
        // stored.
        if (it->second == creator)
            return;
        delete it->second;
    }
    m_creators.insert(typeName, creator);
}

// Returns null for an unknown name, so callers have to check the result.
Resource* Factory::create(const lyr::String& typeName)
{
    auto it = m_creators.find(typeName);
    return it == m_creators.end() || !it->second ? nullptr : it->second->create();
}

// The name is tried as a fixed type, then as a plain one, then among the registered file creators.
// A creator registered under a fixed or plain name is therefore not reached.
ResourceFile* Factory::fileByType(const lyr::String& typeName)
{
    if (isFixedFileType(typeName))
    {
        // The pointer is taken out under the lock and called after its release. The mutex is not
        // recursive, so a maker that registered something while it was held would deadlock.
        builtins::FileMaker maker = nullptr;
        {
            BuiltinTable& table = builtinTable();
            std::lock_guard<std::mutex> lock(table.mutex);
            for (const auto& entry : table.files)
            {
                if (entry.first == typeName)
                    maker = entry.second;
            }
        }
        // The class's area has not registered itself: nothing can load this type.
        return maker ? maker(*this) : nullptr;
    }
    if (isPlainFileType(typeName))
        return new ResourceFile(lyr::String());
    auto it = m_file_creators.find(typeName);
    return it == m_file_creators.end() || !it->second ? nullptr : it->second->create();
}

// Takes ownership and deletes the former factory, so pointers obtained earlier from
// storedPropertyFactory become invalid. Null is accepted and is then what the getter returns.
void Factory::setStoredPropertyFactory(lyr::db::StoredPropertyFactory* factory)
{
    if (factory == m_property_factory)
        return;
    delete m_property_factory;
    m_property_factory = factory;
}

lyr::db::StoredPropertyFactory* Factory::storedPropertyFactory() const
{
    return m_property_factory;
}

// Follows the ownership rules of add: null is ignored, the same pointer is kept, and a different
// one replaces and deletes the old creator.
void Factory::registerFileCreator(const lyr::String& typeName, FileCreator* creator)
{
    if (!creator)
        return;
    auto it = m_file_creators.find(typeName);
    if (it != m_file_creators.end())
    {
        if (it->second == creator)
            return;
        delete it->second;
    }
    m_file_creators.insert(typeName, creator);
}

} // namespace lyr::resource
