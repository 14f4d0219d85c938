/*
 * Asks the game anew on each check, so a clone, sharing the game pointer, follows the same console
 * state.
 */
#include "game/notindebugconsolemode.h"

#include "game/game.h"

namespace game
{

bool NotInDebugConsoleMode::check(const lyr::input::AbstractEvent&)
{
    return !m_game->isDisplayingDebugConsole();
}

lyr::input::AbstractHandlerCondition* NotInDebugConsoleMode::clone()
{
    return new NotInDebugConsoleMode(m_game);
}

} // namespace game
