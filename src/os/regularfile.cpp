#include "os/regularfile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lyr::os
{

int open_regular_file(const std::string& path)
{
    // Looked at before it is opened: opening a FIFO waits for a writer, opening a device may act.
    if (!is_regular_file(path))
    {
        if (errno == 0)
            errno = EINVAL;
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // What was opened may have taken the file's place since.
    struct stat info;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool is_regular_file(const std::string& path)
{
    errno = 0;
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}
