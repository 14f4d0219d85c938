/*
 * Splits, joins and normalises paths as plain text; only fileExists asks the system, so ".." is
 * resolved without regard to links. One backslash anywhere in a path makes "\" its separator,
 * otherwise it is "/". concatPaths brings its second part to the separator of the first and leaves
 * the clean-up to canonicalizePath.
 */
#include "io/paths.h"

#include "core/vector.h"

#include <algorithm>

#include <sys/stat.h>

namespace lyr::util
{

namespace
{
bool hasBackslash(const String& s)
{
    return s.find('\\') != std::string::npos;
}

String replaced(String s, char from, char to)
{
    std::replace(s.begin(), s.end(), from, to);
    return s;
}
}

String pathDelimiter()
{
    return String("/");
}

bool isAbsolutePath(const String& path)
{
    if (path.size() >= 2)
    {
        const char c = path[0];
        if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':')
            return true;
    }
    return !path.empty() && path[0] == '/';
}

bool fileExists(const char* path)
{
    struct stat info;
    // stat follows links, so a link to a regular file counts as one.
    return path != nullptr && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

String folder(const String& path)
{
    if (path.empty())
        return String();
    const char separator = hasBackslash(path) ? '\\' : '/';
    String copy = path;
    // A closing separator is dropped first, so "a/b/" gives "a" just as "a/b" does. A path of a
    // single part gives an empty string.
    if (copy.back() == separator)
        copy.pop_back();
    Vector<String> parts = copy.split(separator, String::SkipEmpty);
    if (parts.empty())
        return String();
    parts.pop_back();
    if (parts.empty())
        return String();
    String result = join(parts, String(std::string(1, separator)));
    // The split skips empty parts and so loses a leading separator; it is put back here, and
    // "/a/b" gives "/a".
    if (path[0] == separator)
        result = String(std::string(1, separator)) + result;
    return result;
}

String canonicalizePath(const String& path)
{
    const bool absolute = isAbsolutePath(path);
    const bool backslash = hasBackslash(path);
    const char separator = backslash ? '\\' : '/';
    const String copy = backslash ? replaced(path, '/', '\\') : path;

    Vector<String> output;
    for (const String& part : copy.split(separator, String::SkipEmpty))
    {
        if (part == ".")
            continue;
        if (part != "..")
        {
            output.push_back(part);
            continue;
        }
        if (output.size() >= 2)
        {
            // In a relative path, ".." entries can stand only at the front of output, where
            // nothing is left to cancel. "../../a" therefore stays whole, while "a/b/../c" drops
            // "b" and gives "a/c".
            const bool allUp = std::all_of(output.begin(), output.end(), [](const String& p) { return p == ".."; });
            if (!absolute && allUp)
                output.push_back(part);
            else
                output.pop_back();
        }
        else if (output.size() == 1)
        {
            if (absolute)
            {
                if (separator == '/')
                    output.pop_back();
                // With "\" the single entry is a drive such as D: and stays.
            }
            else if (output.back() == "..")
            {
                output.push_back(part);
            }
            else
            {
                output.pop_back();
            }
        }
        else if (!absolute)
        {
            output.push_back(part);
        }
    }
    String result = join(output, String(std::string(1, separator)));
    // The join has lost the root: "/a/.." leaves nothing and becomes "/", and "/../a" becomes
    // "/a", as an absolute path cannot climb above its root.
    if (!path.empty() && path[0] == '/' && absolute && separator == '/')
    {
        if (result.empty())
            result = "/";
        else if (result[0] != '/')
            result = String("/") + result;
    }
    return result;
}

String concatPaths(const String& first, const String& second)
{
    if (first.empty())
        return second;
    String head = first;
    if (!hasBackslash(first))
    {
        if (head.back() == '/')
            head.pop_back();
        String tail = replaced(second, '\\', '/');
        if (tail.empty())
            return String();
        // A leading "/" does not make the second part absolute: "data" and "/x" give "data/x".
        // With "/" as first, head is empty by now and the "/" added below restores the root.
        if (tail[0] == '/')
            tail.erase(0, 1);
        return canonicalizePath(head + "/" + tail);
    }
    if (head.back() == '\\')
        head.pop_back();
    String tail = replaced(second, '/', '\\');
    if (!tail.empty() && tail[0] == '\\')
        tail.erase(0, 1);
    return canonicalizePath(head + "\\" + tail);
}

}
