#pragma once

class Game;

namespace jsglue
{
class Callable;
}

/// Builders of the game's natives for the level flow, the chapters, the ball, the bosses and the artifacts, with
/// the rectangular body and the bullet attack options. Each makes the callable of one native bound to the game.
namespace game::natives
{

::jsglue::Callable* toggleLoadLevelAsTransparency(Game* game);
::jsglue::Callable* makeBulletAttackOptions(Game* game);
::jsglue::Callable* makeRectBody(Game* game);
::jsglue::Callable* addOculMorthSyncEyes(Game* game);
::jsglue::Callable* actTransitionProceedToNextLevel(Game* game);
::jsglue::Callable* getCurrentChapterName(Game* game);
::jsglue::Callable* getCurrentChapterSprite(Game* game);
::jsglue::Callable* setBallParameters(Game* game);
::jsglue::Callable* buildBallCaches(Game* game);
::jsglue::Callable* defeatWithScore(Game* game);
::jsglue::Callable* victoryWithScore(Game* game);
::jsglue::Callable* fetchAndDumpRandomArtifacts(Game* game);

} // namespace game::natives
