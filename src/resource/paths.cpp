/*
 * Cleans up resource names and file paths and reads whole files. The reading calls chain:
 * readFileWithFallback tries readFile, which passes the path through dataPath, and only then
 * retries with join. The work on names and paths is done on the text alone; the disk is touched
 * only by the reads. Failure is an empty Maybe.
 */
#include "resource/paths.h"

#include "io/files.h"
#include "io/paths.h"
#include "resource/folder.h"

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace lyr::resource::paths
{

lyr::Maybe<lyr::String> storedName(const lyr::String& name)
{
    // Uses the same limit and counts the raw name as Folder does, so a name accepted here can also
    // be walked there.
    if (name.empty() || std::count(name.begin(), name.end(), '/') > Folder::MaxSeparators)
        return lyr::Maybe<lyr::String>();
    const lyr::Vector<lyr::String> parts = name.split("/", lyr::String::SkipEmpty);
    if (parts.empty())
        return lyr::Maybe<lyr::String>();
    return lyr::Maybe<lyr::String>(lyr::join(parts, "/"));
}

// "a/b/" gives "a", "/a" and "/" give "/", and "a" gives an empty string. Only "/" counts as a
// separator.
lyr::String folderOf(const lyr::String& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.find_last_of('/');
    if (slash == std::string::npos)
        return lyr::String();
    if (slash == 0)
        return lyr::String("/");
    return lyr::String(trimmed.substr(0, slash).c_str());
}

lyr::String join(const lyr::String& folder, const lyr::String& path)
{
    if (folder.empty())
        return path;
    std::string relative = path;
    // Done before the path is parsed, since some platforms treat a backslash as an ordinary
    // character.
    for (char& c : relative)
    {
        if (c == '\\')
            c = '/';
    }
    // Dots are resolved in the text: "a/b" with "../c" gives "a/c". An absolute second path
    // replaces the folder, as the path operator defines.
    const std::filesystem::path joined =
        (std::filesystem::path(std::string(folder)) / std::filesystem::path(relative)).lexically_normal();
    return lyr::String(joined.generic_string().c_str());
}

lyr::String dataPath(const lyr::String& path)
{
    if (lyr::util::isAbsolutePath(path))
        return path;
    lyr::String result = path;
    for (char& c : result)
    {
        if (c == '\\')
            c = '/';
    }
    return result;
}

lyr::Maybe<lyr::String> readFile(const lyr::String& rawPath)
{
    const lyr::String path = dataPath(rawPath);
    if (path.empty())
        return lyr::Maybe<lyr::String>();
    // Only a regular file: a device or a FIFO in a list's place would never end.
    lyr::FileRead read = lyr::readRegularFile(path, lyr::SlurpLimit);
    if (read.status != lyr::FileReadStatus::Read)
        return lyr::Maybe<lyr::String>();
    lyr::String result;
    result.assign(std::move(read.text));
    return lyr::Maybe<lyr::String>(result);
}

lyr::Maybe<lyr::String> readFileWithFallback(const lyr::String& path, const lyr::String& fallbackFolder)
{
    lyr::Maybe<lyr::String> read = readFile(path);
    // Absolute paths get no second try. "x.json" with the folder "data" is tried as "x.json", then
    // as "data/x.json".
    if (read.exists() || path.empty() || lyr::util::isAbsolutePath(path) || fallbackFolder.empty())
        return read;
    return readFile(join(fallbackFolder, path));
}

} // namespace lyr::resource::paths
