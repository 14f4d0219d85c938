#pragma once

#include <string>
#include <string_view>

namespace lyr::os
{

/// The temporary file a write makes beside the file it replaces: the file's path, a marker that no other file
/// carries, then six letters or digits that make it unique, written "XXXXXX" here for mkstemp to fill in.
std::string temporary_file_pattern(const std::string& target);

/// Whether name (a file name without its folder) is the name of a temporary file that a write of a file named
/// target_name makes: made from temporary_file_pattern, the six characters letters or digits.
bool is_temporary_file_name(const std::string& name, const std::string& target_name);

/// The file that a write of path replaces: through a link, or a chain of links, to a regular file or to nothing
/// (a dangling link), the path the last link names, taken from that link's folder; otherwise (no link, a link to a
/// device, a FIFO, a socket or a folder, a loop) the path itself.
std::string written_file(const std::string& path);

/// Replaces the file that a write of path replaces (written_file; with follow_links false, path itself, so a link
/// there is replaced and never followed) with text: the text goes to a temporary file made exclusively beside it
/// (temporary_file_pattern), which is then renamed over it, so a failed write leaves the old file as it was and no
/// temporary file. A FIFO, a device, a socket or a folder there (or a link to one) is left as it is: false with
/// errno EISDIR for a folder, EINVAL for the others. False when the file cannot be written.
bool replace_file(const std::string& path, std::string_view text, bool follow_links = true);

}
