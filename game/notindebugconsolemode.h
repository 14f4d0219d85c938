#pragma once

#include "input/conditions.h"

class Game;

namespace game
{

/// The handler condition that holds while the debug console is not displayed, so that the game's other key
/// handlers stand still while the player types into it.
class NotInDebugConsoleMode : public lyr::input::AbstractHandlerCondition
{
public:
    explicit NotInDebugConsoleMode(Game* game) : m_game(game) {}
    ~NotInDebugConsoleMode() override = default;

    /// !Game::isDisplayingDebugConsole(); the event is not looked at.
    bool check(const lyr::input::AbstractEvent& event) override;
    /// A condition for the same game; the caller owns it.
    lyr::input::AbstractHandlerCondition* clone() override;

    Game* game() const { return m_game; }

private:
    Game* m_game;
};

} // namespace game
