#pragma once

class Game;

namespace jsglue
{
class Callable;
}

/// Builders of the game's natives for the story screens and the player in story scenes. Each makes the callable
/// of one native bound to the game.
namespace game::natives
{

::jsglue::Callable* setDisclaimerTexts(Game* game);
::jsglue::Callable* setStory1DefaultPositions(Game* game);
::jsglue::Callable* setStory1PositionsForResolutions(Game* game);
::jsglue::Callable* setStory1Texts(Game* game);
::jsglue::Callable* setStory2DefaultPositions(Game* game);
::jsglue::Callable* setStory2PositionsForResolutions(Game* game);
::jsglue::Callable* setStory2Texts(Game* game);
::jsglue::Callable* startLoadingStory3Cutscene(Game* game);
::jsglue::Callable* playerForceReachPoint(Game* game);
::jsglue::Callable* playerClearHeightWay(Game* game);
::jsglue::Callable* playerPlayFrontKickAnimation(Game* game);
::jsglue::Callable* playerPlayFlyUpAnimation(Game* game);
::jsglue::Callable* playerArea(Game* game);
::jsglue::Callable* playerStop(Game* game);
::jsglue::Callable* playerSetBallRepelFieldAnimation(Game* game);
::jsglue::Callable* playerToggleHasRepelBallField(Game* game);
::jsglue::Callable* storyScreenProceedToNextLevel(Game* game);
::jsglue::Callable* story3StopAllCurrentSounds(Game* game);
::jsglue::Callable* story3QueueSound(Game* game);
::jsglue::Callable* setInstancesObjectToPlayer(Game* game);
::jsglue::Callable* playerSetVisible(Game* game);

} // namespace game::natives
