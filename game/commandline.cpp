/*
 * Turns the program's arguments into an options value, one argument at a time. Fixed switches set
 * flags, while the load switch carries a chapter and a level between hyphens. Unknown or malformed
 * arguments are passed over silently.
 */
#include "game/commandline.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace game
{

namespace
{

constexpr std::string_view LoadPrefix = "--load";

/// The pieces of text between the "-" characters, empty ones dropped.
std::vector<std::string_view> pieces(std::string_view text)
{
    std::vector<std::string_view> found;
    size_t start = 0;
    // The text "-2-5" gives "2" and "5"; the empty piece before the first hyphen is dropped.
    while (start <= text.size()) {
        size_t end = text.find('-', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (end > start) {
            found.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return found;
}

/// A piece of decimal digits only that a 32-bit int holds.
bool readIndex(std::string_view piece, uint32_t* value)
{
    if (piece.empty()) {
        return false;
    }
    for (char c : piece) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    int32_t number = 0;
    const std::from_chars_result read = std::from_chars(piece.data(), piece.data() + piece.size(), number);
    // 2147483647 is accepted; 2147483648 overflows and is refused.
    if (read.ec != std::errc() || read.ptr != piece.data() + piece.size()) {
        return false;
    }
    *value = static_cast<uint32_t>(number);
    return true;
}

} // namespace

CommandLineOptions parseCommandLine(int argc, const char* const* argv)
{
    CommandLineOptions options;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) {
            continue;
        }
        const std::string_view argument(argv[i]);
        if (argument == "--skip-loader") {
            // This switch also begins with the load prefix, so it must be tested before the prefix
            // is.
            options.skipLoader = true;
        } else if (argument == "--load-first-level") {
            options.loadLevelRequested = true;
        } else if (argument.substr(0, LoadPrefix.size()) == LoadPrefix) {
            const std::vector<std::string_view> found = pieces(argument.substr(LoadPrefix.size()));
            uint32_t chapter = 0;
            uint32_t level = 0;
            // "--load-2-5" selects chapter 2, level 5, while "--load-2" changes nothing. Both
            // numbers are read into locals, so a bad level cannot leave a chapter half set.
            if (found.size() == 2 && readIndex(found[0], &chapter) && readIndex(found[1], &level)) {
                options.chapter = chapter;
                options.level = level;
                options.loadLevelRequested = true;
            }
        } else if (argument == "--use-virtual-keyboard") {
            options.useVirtualKeyboard = true;
        }
    }
    // Placed after the loop to cover both load switches.
    if (options.loadLevelRequested) {
        options.skipLoader = true;
    }
    return options;
}

} // namespace game
