#include "os/replacefile.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lyr::os
{

namespace
{
/// Between the name of the file written and the characters that make its temporary file unique.
constexpr char TemporaryMarker[] = ".lyr-partial-";
constexpr size_t TemporaryUniqueLength = 6;
}

std::string temporary_file_pattern(const std::string& target)
{
    return target + TemporaryMarker + std::string(TemporaryUniqueLength, 'X');
}

bool is_temporary_file_name(const std::string& name, const std::string& target_name)
{
    const std::string prefix = target_name + TemporaryMarker;
    if (name.size() != prefix.size() + TemporaryUniqueLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

std::string written_file(const std::string& path)
{
    // As many links as the system follows in one path.
    constexpr int MostLinks = 40;
    std::string current = path;
    for (int followed = 0; followed <= MostLinks; ++followed)
    {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0)
            return errno == ENOENT && followed > 0 ? current : path;
        if (!S_ISLNK(info.st_mode))
            return followed > 0 && S_ISREG(info.st_mode) ? current : path;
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

bool replace_file(const std::string& path, std::string_view text, bool follow_links)
{
    if (path.empty())
        return false;
    const std::string target = follow_links ? written_file(path) : path;
    // What is not a regular file is not the file's to replace: a FIFO or a device may be someone's, a folder holds
    // more than the file.
    struct stat existing;
    if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
    {
        errno = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    std::string pattern = temporary_file_pattern(target);
    // mkstemp makes a new file of its own (never an existing name, never through a link).
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    // Keep the target's permissions, or give a new file the usual ones.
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

}
