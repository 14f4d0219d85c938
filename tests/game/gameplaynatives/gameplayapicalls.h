#pragma once

// What the registration, the level and score natives and the ball and player natives reach, recorded by the test
// program into gameplayNativeCalls() as one line each ("Class::operation arguments").
//
// The program is linked with --wrap for each operation in gameplayapicalls.cpp (tests/game/CMakeLists.txt,
// ZELT_RECORDED_GAMEPLAY_API_CALLS). GameplayProcess::forceStartLevelBattle and GameplayProcess::proceedToNextLevel
// are recorded only, never run; a component registration told to fail answers false with "<name> refused" without
// running; the others go on to the operation itself, or answer as set below.

#include <optional>
#include <string>

namespace gametesting
{

struct GameplayApiAnswers
{
    /// The component registration that answers false ("PauseMenu", "ContinueMenu", ...); empty: none.
    std::string failing_component;
    /// game::bombs::Bombs::isPendingBomb; unset, the stand-in answers.
    std::optional<bool> pending_bomb;
    /// game::player::Player::isMoving; unset, the player answers.
    std::optional<bool> player_moving;
};

GameplayApiAnswers& gameplayApiAnswers();

} // namespace gametesting
