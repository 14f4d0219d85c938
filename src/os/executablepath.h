#pragma once

#include <string>

namespace lyr::os
{

/// Full path of the running executable (from /proc/self/exe); empty when it cannot be read.
std::string executable_file();

/// Folder of the running executable, without a trailing separator; computed once.
/// A folder installed with set_executable_folder (tests) replaces it.
std::string executable_folder();

/// Replaces the folder that executable_folder reports; an empty text restores the real one.
void set_executable_folder(const std::string& folder);

/// The folder part of a full file path: everything before the last "/" when it is past position 0.
std::string executable_folder_of(const std::string& file);

}
