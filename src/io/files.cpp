#include "io/files.h"

#include "db/jsonreaders.h"
#include "io/paths.h"
#include "os/executablepath.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lyr
{

namespace
{
Maybe<String> readWhole(const String& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return Maybe<String>();
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    const bool failed = std::ferror(file) != 0;  // a folder opens but cannot be read
    std::fclose(file);
    if (failed)
        return Maybe<String>();
    // Text files may come with Windows line ends.
    std::string folded;
    folded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        folded.push_back(text[i]);
    }
    return Maybe<String>(String(std::move(folded)));
}

String relativeData(const String& fileName)
{
    String name = fileName;
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

String executableFolder()
{
    return String(os::executable_folder());
}

bool writeFile(const String& target, const String& text)
{
    std::string pattern = target + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    // Keep the target's permissions, or give a new file the usual ones.
    struct stat existing;
    ::fchmod(fd, ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);

    bool ok = true;
    const char* data = text.data();
    size_t left = text.size();
    while (ok && left > 0)
    {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
        {
            data += n;
            left -= static_cast<size_t>(n);
        }
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(pattern.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(pattern.c_str());
    return ok;
}

bool isJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
}

Maybe<String> slurp(const String& fileName, Renderer*)
{
    if (util::isAbsolutePath(fileName))
        return readWhole(fileName);
    const String name = relativeData(fileName);
    Maybe<String> text = readWhole(name);
    if (text)
        return text;
    return readWhole(util::concatPaths(executableFolder(), name));
}

Maybe<picojson::value> slurpJson(String fileName, Renderer* renderer)
{
    const Maybe<String> text = slurp(fileName, renderer);
    if (!text)
        return Maybe<picojson::value>();
    const std::string& s = text.value();
    auto first = std::find_if_not(s.begin(), s.end(), isJsonBlank);
    auto last = std::find_if_not(s.rbegin(), s.rend(), isJsonBlank).base();
    if (first >= last)
        return Maybe<picojson::value>();
    // The reporting form of the database's parser: it reads numbers in the "C" locale, turns picojson's throw on a
    // number past the double range into an error, and leaves picojson's process-wide error text alone.
    std::string error;
    picojson::value value = picojson::parse_string(std::string(first, last), &error);
    if (!error.empty())
        return Maybe<picojson::value>();
    return Maybe<picojson::value>(value);
}

bool spit(const String& fileName, const String& text, Renderer*)
{
    const String target =
        util::isAbsolutePath(fileName) ? fileName : util::concatPaths(executableFolder(), relativeData(fileName));
    if (target.empty())
        return false;
    return writeFile(target, text);
}

bool spitJson(const String& fileName, const picojson::value& value, Renderer* renderer)
{
    return spit(fileName, String(value.serialize(true)), renderer);
}

}
