#pragma once

// An X display name that no server of this machine listens on: neither its socket nor its lock file exists.

#include <string>

#include <unistd.h>

namespace lyrtest
{

inline std::string deadDisplay()
{
    for (int number = 1999; number > 1000; --number) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        if (access(socket.c_str(), F_OK) != 0 && access(lock.c_str(), F_OK) != 0) {
            return ":" + std::to_string(number);
        }
    }
    return ":1999";
}

} // namespace lyrtest
