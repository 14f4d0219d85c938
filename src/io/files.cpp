#include "io/files.h"

#include "db/jsonreaders.h"
#include "io/paths.h"
#include "os/executablepath.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lyr
{

namespace
{
/// Between the name of the file written and the characters that make its temporary file unique.
constexpr char TemporaryMarker[] = ".lyr-partial-";
constexpr size_t TemporaryUniqueLength = 6;

Maybe<String> readWhole(const String& path)
{
    FileRead read = readRegularFile(path, SlurpLimit);
    if (read.status != FileReadStatus::Read)
        return Maybe<String>();
    const std::string& text = read.text;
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
    std::string pattern = temporaryFilePattern(target);
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    // Keep the target's permissions, or give a new file the usual ones (a device or a folder in its place, which
    // the file replaces or cannot replace, lends none).
    struct stat existing;
    const bool regular = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    ::fchmod(fd, regular ? (existing.st_mode & 07777) : 0644);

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

std::string temporaryFilePattern(const String& target)
{
    return target + TemporaryMarker + std::string(TemporaryUniqueLength, 'X');
}

bool isTemporaryFileName(const std::string& name, const std::string& targetName)
{
    const std::string prefix = targetName + TemporaryMarker;
    if (name.size() != prefix.size() + TemporaryUniqueLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

FileRead readRegularFile(const String& path, uintmax_t limit)
{
    FileRead result;
    // Measured before it is opened: opening a device or a FIFO may block or act.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
    {
        result.status = errno == ENOENT || errno == ENOTDIR ? FileReadStatus::Missing : FileReadStatus::Failed;
        result.error = errno;
        return result;
    }
    if (!S_ISREG(info.st_mode))
    {
        result.status = FileReadStatus::NotRegular;
        return result;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        result.status = FileReadStatus::Failed;
        result.error = errno;
        return result;
    }
    // What was opened may have been replaced since the check.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        result.status = FileReadStatus::NotRegular;
        return result;
    }
    if (info.st_size > 0 && static_cast<uintmax_t>(info.st_size) > limit)
    {
        ::close(fd);
        result.status = FileReadStatus::TooLarge;
        result.size = static_cast<uintmax_t>(info.st_size);
        return result;
    }
    std::string text;
    text.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    while (text.size() <= limit)
    {
        const uintmax_t room = limit + 1 - text.size();
        const ssize_t n = ::read(fd, buffer, static_cast<size_t>(std::min<uintmax_t>(sizeof buffer, room)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            result.error = errno;
            ::close(fd);
            result.status = FileReadStatus::Failed;
            return result;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (text.size() > limit)
    {
        result.status = FileReadStatus::TooLarge;
        result.size = text.size();
        return result;
    }
    result.status = FileReadStatus::Read;
    result.text = std::move(text);
    return result;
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

String writtenFile(const String& path)
{
    // As many links as the system follows in one path.
    constexpr int MostLinks = 40;
    std::string current = path;
    for (int followed = 0; followed <= MostLinks; ++followed)
    {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0)
            return errno == ENOENT && followed > 0 ? String(current) : path;
        if (!S_ISLNK(info.st_mode))
            return followed > 0 && S_ISREG(info.st_mode) ? String(current) : path;
        std::string named(static_cast<size_t>(info.st_size > 0 ? info.st_size : 0) + 256, '\0');
        const ssize_t length = ::readlink(current.c_str(), named.data(), named.size());
        if (length <= 0 || static_cast<size_t>(length) >= named.size())
            return path;
        named.resize(static_cast<size_t>(length));
        if (named.front() != '/')
        {
            const size_t slash = current.rfind('/');
            named = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + named;
        }
        current = std::move(named);
    }
    return path;
}

bool spit(const String& fileName, const String& text, Renderer*)
{
    const String target =
        util::isAbsolutePath(fileName) ? fileName : util::concatPaths(executableFolder(), relativeData(fileName));
    if (target.empty())
        return false;
    return writeFile(writtenFile(target), text);
}

bool spitJson(const String& fileName, const picojson::value& value, Renderer* renderer)
{
    return spit(fileName, String(value.serialize(true)), renderer);
}

}
