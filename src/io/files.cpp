/*
 * Reads whole files into memory and writes them by replacement. slurp and slurpJson go through
 * readWhole to readRegularFile, which checks the file's kind and size before it takes bytes;
 * readWhole then folds line ends and slurpJson parses the trimmed result. Writes run from spitJson
 * through spit to os::replace_file. A failure comes back as a status, an empty Maybe or false, so
 * callers have to test the result before they use it.
 */
#include "io/files.h"

#include "db/jsonreaders.h"
#include "io/paths.h"
#include "os/executablepath.h"
#include "os/replacefile.h"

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
        // Only a carriage return directly before a line feed is dropped: "a\r\r\nb" becomes
        // "a\r\nb", and a lone one, or one that ends the text, is kept.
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

bool isJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
}

std::string temporaryFilePattern(const String& target)
{
    return os::temporary_file_pattern(target);
}

bool isTemporaryFileName(const std::string& name, const std::string& targetName)
{
    return os::is_temporary_file_name(name, targetName);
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
    // O_NONBLOCK matters when a FIFO has taken the file's place since the stat: the open then
    // returns at once instead of waiting for a writer. O_NOCTTY keeps a terminal from becoming the
    // process's controlling one.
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
    // The size from fstat is not enough, since a file may grow while it is read. Reading up to one
    // byte past the limit tells "exactly full" from "too large": with a limit of 10, a file of 10
    // bytes ends at 10 and passes, a longer one stops at 11 and is refused.
    while (text.size() <= limit)
    {
        const uintmax_t room = limit + 1 - text.size();
        const ssize_t n = ::read(fd, buffer, static_cast<size_t>(std::min<uintmax_t>(sizeof buffer, room)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            // Saved before close, which may overwrite errno.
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

// Any failure of the first attempt, not just a missing file, leads to the second one in the
// executable's folder. An absolute path gets a single attempt and keeps its backslashes.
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
    // base() turns the reverse iterator into the position just past the last non-blank: " {} \n"
    // gives first 1 and last 3. For all-blank text first is the end and last the beginning, which
    // the next test catches.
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
    return String(os::written_file(path));
}

// Unlike slurp, this never uses the working directory for a relative name. A file written here
// under such a name is therefore read back by slurp only when the working directory has no
// readable file of that name.
bool spit(const String& fileName, const String& text, Renderer*)
{
    const String target =
        util::isAbsolutePath(fileName) ? fileName : util::concatPaths(executableFolder(), relativeData(fileName));
    return os::replace_file(target, text);
}

bool spitJson(const String& fileName, const picojson::value& value, Renderer* renderer)
{
    return spit(fileName, String(value.serialize(true)), renderer);
}

}
