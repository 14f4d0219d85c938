/*
 * Builds the message texts of the resource errors and turns lists of such errors into one string.
 * Each constructor composes its full message first and hands it to the Error base, so what() later
 * returns finished text. Most messages put a quoted value between two fixed parts, while a
 * malformed entry is printed as indented JSON by a recursive writer. At the end of the path,
 * errorsToString joins the messages and deletes the errors, so it has to be the last user of a
 * list.
 */
#include "resource/errors.h"

#include <fmt/format.h>

namespace lyr::resource
{

namespace
{

// Keeps a message readable when there is no name to show: an empty value would otherwise appear as
// a bare pair of quotes.
lyr::String orAnonymous(const lyr::String& value)
{
    return value.empty() ? lyr::String("anonymous") : value;
}

// Joins the parts without adding blanks, so the fixed texts carry their own: "Tree with name " and
// " not found" around oak give: Tree with name "oak" not found.
lyr::String quoted(const char* before, const lyr::String& value, const char* after)
{
    return lyr::String(before) + "\"" + value + "\"" + after;
}

void writeIndent(std::string& out, int level)
{
    // The level must not be negative, since the cast would turn it into a huge count. Level 2
    // gives 8 blanks.
    out.append(size_t(level) * 4, ' ');
}

// Objects and arrays one member per line, four blanks per level, "key":value without a blank.
void writeIndented(const picojson::value& value, int level, std::string& out)
{
    // The caller has already written the indentation of the first line, so each branch starts with
    // the bracket itself and indents just the lines that follow. For {"a":[1,2]} at level 0, the
    // key gets 4 blanks, the numbers 8 each, the closing square bracket 4 and the closing brace
    // none.
    if (value.is<picojson::object>())
    {
        const picojson::object& object = value.get<picojson::object>();
        // An empty object is written like an empty array: the brace, a line break, the level's indentation.
        if (object.empty())
        {
            out += "{\n";
            writeIndent(out, level);
            out += '}';
            return;
        }
        out += "{\n";
        bool first = true;
        for (const auto& [key, member] : object)
        {
            // The separator goes before every member but the first, so no comma trails the last
            // one.
            if (!first)
                out += ",\n";
            first = false;
            writeIndent(out, level + 1);
            // Serializing the key as a JSON string adds the quotes and escapes special characters
            // in it.
            out += picojson::value(key).serialize();
            out += ':';
            writeIndented(member, level + 1, out);
        }
        out += '\n';
        writeIndent(out, level);
        out += '}';
        return;
    }
    if (value.is<picojson::array>())
    {
        const picojson::array& array = value.get<picojson::array>();
        if (array.empty())
        {
            out += "[\n";
            writeIndent(out, level);
            out += ']';
            return;
        }
        out += '[';
        for (size_t i = 0; i < array.size(); ++i)
        {
            out += '\n';
            writeIndent(out, level + 1);
            // Elements get their indentation here, unlike object members, whose value continues on
            // the line of the key.
            writeIndented(array[i], level + 1, out);
            if (i + 1 < array.size())
                out += ',';
        }
        out += '\n';
        writeIndent(out, level);
        out += ']';
        return;
    }
    // Strings, numbers, booleans and null take one line at any level, so the recursion ends here.
    out += value.serialize();
}

} // namespace

// The runtime_error base keeps its own copy of the text, so what() stays valid until the error is
// deleted.
Error::Error(const lyr::String& message) : std::runtime_error(message) {}
Error::~Error() = default;

FileLoadError::FileLoadError(const lyr::String& fileName)
    : Error(quoted("Cannot load file ", fileName, "")), m_file_name(fileName)
{
}
FileLoadError::~FileLoadError() = default;

JSONParseError::JSONParseError() : Error("Failed to parse JSON") {}
JSONParseError::~JSONParseError() = default;

// format_error is static because it runs before the base class, and so before the object, has been
// constructed.
MalformedResourceEntry::MalformedResourceEntry(const picojson::value& entry) : Error(format_error(entry)) {}
MalformedResourceEntry::~MalformedResourceEntry() = default;

lyr::String MalformedResourceEntry::format_error(const picojson::value& entry)
{
    std::string text;
    // Starts at level 0, so the closing bracket of a nested entry stands at the left margin,
    // directly followed by the rest of the sentence.
    writeIndented(entry, 0, text);
    return lyr::String("Malformed entry ") + text + ", please consider revising";
}

EmptyTextureAtlas::EmptyTextureAtlas(const lyr::String& fileName) : Error(format_error(fileName)) {}
EmptyTextureAtlas::~EmptyTextureAtlas() = default;
lyr::String EmptyTextureAtlas::format_error(const lyr::String& fileName)
{
    return quoted("Texture atlas file ", fileName, " is empty");
}

TreeNotFound::TreeNotFound(const lyr::String& treeName) : Error(format_error(treeName)) {}
TreeNotFound::~TreeNotFound() = default;
lyr::String TreeNotFound::format_error(const lyr::String& treeName)
{
    return quoted("Tree with name ", treeName, " not found");
}

// Defines the members that LYR_RESOURCE_NAMED_ERROR declares in the header, so a class made there
// needs a matching line here or definitions of its own. An empty name given to ResourceLoadError
// yields: Cannot load or reload resource "anonymous".
#define LYR_RESOURCE_NAMED_ERROR_IMPL(CLASS, BEFORE, AFTER)                                        \
    CLASS::CLASS(const lyr::String& value) : Error(format_error(value)), m_value(value) {}         \
    CLASS::~CLASS() = default;                                                                     \
    lyr::String CLASS::format_error(const lyr::String& value)                                      \
    {                                                                                              \
        return quoted(BEFORE, orAnonymous(value), AFTER);                                          \
    }

LYR_RESOURCE_NAMED_ERROR_IMPL(MissingResource, "Cannot reload resource ",
                              ", referenced by other resources, but missed in reloaded file")
LYR_RESOURCE_NAMED_ERROR_IMPL(ResourceAlreadyExists, "Cannot load resource ",
                              ", which is already exists in current database")
LYR_RESOURCE_NAMED_ERROR_IMPL(CannotDeleteReferencedResource, "Cannot delete resource ",
                              ", which is referenced in database")
LYR_RESOURCE_NAMED_ERROR_IMPL(UnregisteredFileType, "Cannot load file type with name ", "")
LYR_RESOURCE_NAMED_ERROR_IMPL(UnregisteredResourceType, "Cannot load file type with name ", "")
LYR_RESOURCE_NAMED_ERROR_IMPL(AnonymousResource, "A resource with type  ",
                              " has no type. Please review your JSON source and name it")
LYR_RESOURCE_NAMED_ERROR_IMPL(FileLoadingNotImplemented, "A file of name does not implement  ",
                              " loading of type")
LYR_RESOURCE_NAMED_ERROR_IMPL(ResourceLoadError, "Cannot load or reload resource ", "")

#undef LYR_RESOURCE_NAMED_ERROR_IMPL

// The archive error inserts the value as it is: no "anonymous".
ResourceCannotBeLoadedFromArchive::ResourceCannotBeLoadedFromArchive(const lyr::String& value)
    : Error(format_error(value)), m_value(value)
{
}
ResourceCannotBeLoadedFromArchive::~ResourceCannotBeLoadedFromArchive() = default;
lyr::String ResourceCannotBeLoadedFromArchive::format_error(const lyr::String& value)
{
    return quoted("Resource ", value, " cannot be loaded from archive");
}

// Entries must not be null, as each is dereferenced. With the format "- {0}" and the separator ";
// ", the messages A and B give: - A; - B.
lyr::String format(const ErrorList& errors, const lyr::String& format, const lyr::String& separator)
{
    lyr::Vector<lyr::String> lines;
    for (const Error* error : errors)
    {
        try
        {
            // The format is known only at run time, so fmt::runtime skips the compile-time check
            // and a bad format throws instead. The message is an argument, so braces in it, as in
            // printed JSON, are left alone.
            lines.push_back(lyr::String(fmt::format(fmt::runtime(format), error->what())));
        }
        catch (const fmt::format_error&)
        {
            // A malformed format text keeps the bare message rather than losing the error.
            lines.push_back(lyr::String(error->what()));
        }
    }
    return lyr::join(lines, separator);
}

lyr::Maybe<lyr::String> errorsToString(const ErrorList& errors)
{
    if (errors.empty())
        return lyr::Maybe<lyr::String>();
    // The text has to be complete before the errors are freed, because the messages live inside
    // them. Afterwards the caller's list still holds the old pointers, which must not be used or
    // deleted again.
    const lyr::String text = format(errors, "{0}", "\n");
    lyr::util::free(errors);
    return lyr::Maybe<lyr::String>(text);
}

} // namespace lyr::resource
