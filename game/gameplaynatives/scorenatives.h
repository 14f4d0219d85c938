#pragma once

class GameplayProcess;

namespace jsglue
{
class Callable;
}

/// Builders of the gameplay natives for the level, the score, lives and bombs and the level flow. Each makes the
/// callable of one native bound to the gameplay process.
namespace game::gameplaynatives
{

::jsglue::Callable* resetInGameSprites(GameplayProcess* process);
::jsglue::Callable* setMaxContinues(GameplayProcess* process);
::jsglue::Callable* incrementLife(GameplayProcess* process);
::jsglue::Callable* incrementBomb(GameplayProcess* process);
::jsglue::Callable* incrementScore(GameplayProcess* process);
::jsglue::Callable* decrementScore(GameplayProcess* process);
::jsglue::Callable* getScore(GameplayProcess* process);
::jsglue::Callable* isContinuingGame(GameplayProcess* process);
::jsglue::Callable* toggleIsInBossCutScene(GameplayProcess* process);
::jsglue::Callable* forceStartLevelBattle(GameplayProcess* process);
::jsglue::Callable* proceedToNextLevel(GameplayProcess* process);
::jsglue::Callable* fixPendingBomb(GameplayProcess* process);

} // namespace game::gameplaynatives
