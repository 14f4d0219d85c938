#pragma once

#include <string>

#include <sys/types.h>

namespace lyr::os
{

/// Opens path for reading when it is a regular file (through links too), without waiting on what is not: a FIFO,
/// a device, a socket or a folder in its place is never opened. The descriptor (blocking, closed on exec), or -1
/// with errno set (EINVAL for a file that is not regular).
int open_regular_file(const std::string& path);

/// Whether path is a regular file (through links too): what open_regular_file opens.
bool is_regular_file(const std::string& path);

/// What a file of this mode is, for a message: "a folder", "a FIFO", "a device", "a socket", else "not a regular
/// file".
const char* kind_of_file(mode_t mode);

/// What stands at path (through links too) when it is there and is not a regular file, as kind_of_file names it;
/// null for a regular file, or for nothing there.
const char* kind_of_irregular_file(const std::string& path);

}
