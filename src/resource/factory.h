#pragma once

#include "core/hash.h"
#include "core/lyrstring.h"

namespace lyr::db
{
class StoredPropertyFactory;
}

namespace lyr::resource
{

class Factory;
class Resource;
class ResourceFile;

/// Makes one resource of a type.
class Creator
{
public:
    /// A new resource with no references.
    virtual Resource* create() = 0;
    virtual ~Creator() = default;
};

template <typename T>
class CreatorFor : public Creator
{
public:
    Resource* create() override { return new T(); }
};

/// Makes the resource file of a list entry's type.
class FileCreator
{
public:
    /// A new file with an empty name.
    virtual ResourceFile* create() = 0;
    virtual ~FileCreator() = default;
};

template <typename F>
class FileCreatorFor : public FileCreator
{
public:
    ResourceFile* create() override { return new F(lyr::String()); }
};

/// Creators that the areas above the resource layer contribute to every new factory: the
/// texture, font and sprite-options resource creators, and the files of the fixed table
/// (texture atlases, animation files, custom schema files). Each area registers its own at
/// start-up; registering a name again replaces its entry. Safe from any thread.
namespace builtins
{
using ResourceMaker = Resource* (*)();
using FileMaker = ResourceFile* (*)(Factory& factory);

void registerCreator(const lyr::String& typeName, ResourceMaker maker);
void registerFile(const lyr::String& typeName, FileMaker maker);
void unregister(const lyr::String& typeName);
} // namespace builtins

/// Turns the type of a resource list entry into the objects that load it: a resource file
/// (fileByType) and, for one-resource types, the resource (create).
class Factory
{
public:
    /// Registers the built-in creators and makes a default stored-property factory.
    Factory();
    Factory(const Factory&) = delete;
    Factory& operator=(const Factory&) = delete;
    virtual ~Factory();

    /// Registers a resource creator and owns it; a null creator is ignored, one already there
    /// is deleted.
    virtual void add(const lyr::String& typeName, Creator* creator);
    /// A new resource of that type, or null.
    virtual Resource* create(const lyr::String& typeName);
    /// A new file for an entry of that type, or null.
    virtual ResourceFile* fileByType(const lyr::String& typeName);
    /// Replaces (and deletes) the stored-property factory whose copy custom schema files get; the
    /// factory owns the new one. A new factory holds a default one.
    virtual void setStoredPropertyFactory(lyr::db::StoredPropertyFactory* factory);
    virtual lyr::db::StoredPropertyFactory* storedPropertyFactory() const;

    /// Registers a file creator of class F under the class name of T.
    template <typename T, typename F>
    void registerFileTypeFor()
    {
        registerFileCreator(T::globalMetaData()->name(), new FileCreatorFor<F>());
    }
    /// Registers a file creator under a name and owns it; one already there is deleted.
    void registerFileCreator(const lyr::String& typeName, FileCreator* creator);

private:
    lyr::Hash<lyr::String, Creator*> m_creators;
    lyr::Hash<lyr::String, FileCreator*> m_file_creators;
    lyr::db::StoredPropertyFactory* m_property_factory = nullptr;
};

} // namespace lyr::resource
