#pragma once

class Game;

namespace gametesting
{

/// Sets the command line's level request ("--load<chapter>-<level>"), which the game's first frame reads.
void requestLevel(Game& game, unsigned int chapter, unsigned int level);

} // namespace gametesting
