/*
 * Gates key handlers on the game's keyboard switch, asking the game afresh on each check.
 */
#include "game/keymapping.h"

#include "game/game.h"

namespace game
{

bool KeyboardEventsEnabled::check(const lyr::input::AbstractEvent&)
{
    return m_game->isKeyboardEventsEnabled();
}

lyr::input::AbstractHandlerCondition* KeyboardEventsEnabled::clone()
{
    return new KeyboardEventsEnabled(m_game);
}

} // namespace game
