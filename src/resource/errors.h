#pragma once

#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "db/json.h"

#include <stdexcept>

namespace lyr::resource
{

/// Base of the errors that loading operations return in their error lists. Errors are created
/// with new and deleted by whoever holds the list at the end; their reference count is unused.
class Error : public lyr::Object, public std::runtime_error
{
public:
    explicit Error(const lyr::String& message);
    ~Error() override;

    LYR_CLASS_METADATA("lyr::resource::Error", lyr::Object)
};

using ErrorList = lyr::Vector<Error*>;

/// A list or data file that cannot be read.
class FileLoadError : public Error
{
public:
    explicit FileLoadError(const lyr::String& fileName);
    ~FileLoadError() override;
    const lyr::String& fileName() const { return m_file_name; }

    LYR_CLASS_METADATA("lyr::resource::FileLoadError", lyr::resource::Error)

private:
    lyr::String m_file_name;
};

/// A text that is not one valid JSON document.
class JSONParseError : public Error
{
public:
    JSONParseError();
    ~JSONParseError() override;

    LYR_CLASS_METADATA("lyr::resource::JSONParseError", lyr::resource::Error)
};

/// A document or entry of the wrong shape; the message holds the value as indented JSON.
class MalformedResourceEntry : public Error
{
public:
    explicit MalformedResourceEntry(const picojson::value& entry);
    ~MalformedResourceEntry() override;
    static lyr::String format_error(const picojson::value& entry);

    LYR_CLASS_METADATA("lyr::resource::MalformedResourceEntry", lyr::resource::Error)
};

/// An atlas file whose text is empty or only white space.
class EmptyTextureAtlas : public Error
{
public:
    explicit EmptyTextureAtlas(const lyr::String& fileName);
    ~EmptyTextureAtlas() override;
    static lyr::String format_error(const lyr::String& fileName);

    LYR_CLASS_METADATA("lyr::resource::EmptyTextureAtlas", lyr::resource::Error)
};

/// No tree is registered under the name.
class TreeNotFound : public Error
{
public:
    explicit TreeNotFound(const lyr::String& treeName);
    ~TreeNotFound() override;
    static lyr::String format_error(const lyr::String& treeName);

    LYR_CLASS_METADATA("lyr::resource::TreeNotFound", lyr::resource::Error)
};

// The errors below keep the value they were raised for; an empty value reads "anonymous" in
// the message while the kept value stays empty.
#define LYR_RESOURCE_NAMED_ERROR(CLASS, ACCESSOR)                                                  \
    class CLASS : public Error                                                                     \
    {                                                                                              \
    public:                                                                                        \
        explicit CLASS(const lyr::String& value);                                                  \
        ~CLASS() override;                                                                         \
        const lyr::String& ACCESSOR() const { return m_value; }                                    \
        static lyr::String format_error(const lyr::String& value);                                 \
                                                                                                   \
        LYR_CLASS_METADATA("lyr::resource::" #CLASS, lyr::resource::Error)                         \
                                                                                                   \
    private:                                                                                       \
        lyr::String m_value;                                                                       \
    }

/// A linked resource missing from a reloaded file.
LYR_RESOURCE_NAMED_ERROR(MissingResource, resourceName);
/// A name that is already taken.
LYR_RESOURCE_NAMED_ERROR(ResourceAlreadyExists, resourceName);
/// A reload that would remove a resource that links still refer to.
LYR_RESOURCE_NAMED_ERROR(CannotDeleteReferencedResource, resourceName);
/// A list entry type the factory has no file for.
LYR_RESOURCE_NAMED_ERROR(UnregisteredFileType, typeName);
/// A reload whose resource type the factory cannot create.
LYR_RESOURCE_NAMED_ERROR(UnregisteredResourceType, typeName);
/// A one-resource entry without a name, or a resource without a path on reload.
LYR_RESOURCE_NAMED_ERROR(AnonymousResource, typeName);
/// The default loading of a plain resource file.
LYR_RESOURCE_NAMED_ERROR(FileLoadingNotImplemented, fileName);
/// A resource whose loading fails.
LYR_RESOURCE_NAMED_ERROR(ResourceLoadError, resourceName);
/// An archive entry for a class that cannot load from archives.
LYR_RESOURCE_NAMED_ERROR(ResourceCannotBeLoadedFromArchive, resourceName);

#undef LYR_RESOURCE_NAMED_ERROR

/// One line per error, the format text's {0} filled with the message, joined by the separator.
/// The errors are not deleted.
lyr::String format(const ErrorList& errors, const lyr::String& format, const lyr::String& separator);

/// The messages one per line, or nothing for an empty list. Deletes every error of the list.
lyr::Maybe<lyr::String> errorsToString(const ErrorList& errors);

} // namespace lyr::resource

LYR_DB_TYPENAME("lyr::resource::Error", true, lyr::resource::Error);
LYR_DB_TYPENAME("lyr::resource::FileLoadError", true, lyr::resource::FileLoadError);
LYR_DB_TYPENAME("lyr::resource::JSONParseError", true, lyr::resource::JSONParseError);
LYR_DB_TYPENAME("lyr::resource::MalformedResourceEntry", true, lyr::resource::MalformedResourceEntry);
LYR_DB_TYPENAME("lyr::resource::EmptyTextureAtlas", true, lyr::resource::EmptyTextureAtlas);
LYR_DB_TYPENAME("lyr::resource::TreeNotFound", true, lyr::resource::TreeNotFound);
LYR_DB_TYPENAME("lyr::resource::MissingResource", true, lyr::resource::MissingResource);
LYR_DB_TYPENAME("lyr::resource::ResourceAlreadyExists", true, lyr::resource::ResourceAlreadyExists);
LYR_DB_TYPENAME("lyr::resource::CannotDeleteReferencedResource", true,
                lyr::resource::CannotDeleteReferencedResource);
LYR_DB_TYPENAME("lyr::resource::UnregisteredFileType", true, lyr::resource::UnregisteredFileType);
LYR_DB_TYPENAME("lyr::resource::UnregisteredResourceType", true, lyr::resource::UnregisteredResourceType);
LYR_DB_TYPENAME("lyr::resource::AnonymousResource", true, lyr::resource::AnonymousResource);
LYR_DB_TYPENAME("lyr::resource::FileLoadingNotImplemented", true, lyr::resource::FileLoadingNotImplemented);
LYR_DB_TYPENAME("lyr::resource::ResourceLoadError", true, lyr::resource::ResourceLoadError);
LYR_DB_TYPENAME("lyr::resource::ResourceCannotBeLoadedFromArchive", true,
                lyr::resource::ResourceCannotBeLoadedFromArchive);
