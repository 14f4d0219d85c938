#pragma once

#include <string>

namespace lyr::os
{

/// Opens path for reading when it is a regular file (through links too), without waiting on what is not: a FIFO,
/// a device, a socket or a folder in its place is never opened. The descriptor (blocking, closed on exec), or -1
/// with errno set (EINVAL for a file that is not regular).
int open_regular_file(const std::string& path);

/// Whether path is a regular file (through links too): what open_regular_file opens.
bool is_regular_file(const std::string& path);

}
