#pragma once

#include <cstdint>

namespace game
{

/// What the program's arguments ask of the game.
struct CommandLineOptions
{
    /// Start without the loader screen; also set by a level request.
    bool skipLoader = false;
    /// Start a new game at the requested chapter and level on the first frame.
    bool loadLevelRequested = false;
    /// Counted from 0.
    uint32_t chapter = 0;
    uint32_t level = 0;
    /// The highscore table's name entry uses the on-screen keyboard.
    bool useVirtualKeyboard = false;
};

/// Reads the options from the second argument on (the first, the program path, is never examined). Options are
/// whole, case-sensitive arguments: "--skip-loader", "--load-first-level", "--use-virtual-keyboard", and
/// "--load" followed by the chapter and the level joined by "-" (empty pieces dropped; exactly two pieces of
/// decimal digits, each at most 2147483647). Anything else is ignored silently; a later valid "--load" wins.
CommandLineOptions parseCommandLine(int argc, const char* const* argv);

} // namespace game
