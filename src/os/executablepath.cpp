/*
 * Finds the running executable's folder through /proc and lets an installed folder take its place.
 */
#include "os/executablepath.h"

#include <mutex>
#include <vector>

#include <unistd.h>

namespace lyr::os
{

namespace
{
std::mutex override_lock;
std::string override_folder;  // guarded by override_lock
}

std::string executable_file()
{
    std::vector<char> buffer(4096);
    for (;;)
    {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return std::string();
        // readlink cuts a long path without an error, so a completely filled buffer may hold only
        // part of it: 4096 bytes grow to 8192 and the read is repeated.
        if (static_cast<size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string executable_folder_of(const std::string& file)
{
    const size_t slash = file.rfind('/');
    // "/opt/zelt" gives "/opt".
    if (slash != std::string::npos && slash > 0)
        return file.substr(0, slash);
    // "/zelt" lives in the root folder; anything else has no folder part to cut.
    if (slash == 0)
        return "/";
    return file;
}

std::string executable_folder()
{
    {
        std::lock_guard<std::mutex> guard(override_lock);
        // Checked on each call and before the static below, so an override is never cached as the
        // real folder and can be lifted again.
        if (!override_folder.empty())
            return override_folder;
    }
    static const std::string folder = executable_folder_of(executable_file());
    return folder;
}

void set_executable_folder(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(override_lock);
    override_folder = folder;
}

}
