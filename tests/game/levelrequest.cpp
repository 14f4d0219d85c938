/*
 * Writes the level request straight into three members of Game, through pointers to members that
 * the explicit instantiations hand over; the language lets such an instantiation name a private
 * member, so Game needs no setter for the tests.
 */
#include "levelrequest.h"

#include "gametesting.h"

#include "game/game.h"

namespace
{

struct LoadLevelRequested
{
    using type = bool Game::*;
};
struct LoadChapter
{
    using type = unsigned int Game::*;
};
struct LoadLevel
{
    using type = unsigned int Game::*;
};

} // namespace

template struct gametesting::Expose<LoadLevelRequested, &Game::m_load_level_requested>;
template struct gametesting::Expose<LoadChapter, &Game::m_load_chapter>;
template struct gametesting::Expose<LoadLevel, &Game::m_load_level>;

namespace gametesting
{

void requestLevel(Game& game, unsigned int chapter, unsigned int level)
{
    game.*Exposed<LoadLevelRequested>::member = true;
    game.*Exposed<LoadChapter>::member = chapter;
    game.*Exposed<LoadLevel>::member = level;
}

} // namespace gametesting
