#pragma once

class Game;

namespace jsglue
{
class Callable;
}

/// Builders of the game's general natives: resources, texts, maths, sounds, animation instances, delayed tasks,
/// keyboard events, the story flag and the script queue. Each makes the callable of one native bound to the game.
namespace game::natives
{

::jsglue::Callable* makeTextureRepeatable(Game* game);
::jsglue::Callable* getRenderer(Game* game);
::jsglue::Callable* querySprite2D(Game* game);
::jsglue::Callable* queryLabel(Game* game);
::jsglue::Callable* getLangString(Game* game);
::jsglue::Callable* randInt(Game* game);
::jsglue::Callable* randDouble(Game* game);
/// The runtime's floor, ceil and atan2(y, x) as plain functions; the game is not used.
::jsglue::Callable* floorOf(Game* game);
::jsglue::Callable* ceilOf(Game* game);
::jsglue::Callable* atan2Of(Game* game);
::jsglue::Callable* pointDistance(Game* game);
::jsglue::Callable* middlePointBetween(Game* game);
::jsglue::Callable* queryTreeAnimation(Game* game);
::jsglue::Callable* playTheme(Game* game);
::jsglue::Callable* stopTheme(Game* game);
::jsglue::Callable* disableKeyboardEvents(Game* game);
::jsglue::Callable* enableKeyboardEvents(Game* game);
::jsglue::Callable* setHasPlayedStory(Game* game);
::jsglue::Callable* hasPlayedStory(Game* game);
::jsglue::Callable* getTextSize(Game* game);
::jsglue::Callable* getSpriteSize(Game* game);
::jsglue::Callable* playSound(Game* game);
::jsglue::Callable* setOnInstanceStartCallback(Game* game);
::jsglue::Callable* setOnInstanceEndCallback(Game* game);
::jsglue::Callable* playInstance(Game* game);
::jsglue::Callable* cancelInstance(Game* game);
::jsglue::Callable* addDelayedTask(Game* game);
::jsglue::Callable* addNodeToLastScene(Game* game);
::jsglue::Callable* scriptedPlayLoopedSound(Game* game);
::jsglue::Callable* scriptedCancelLoopedSound(Game* game);
::jsglue::Callable* setAnimationParentFolder(Game* game);
::jsglue::Callable* enqueueJSFiles(Game* game);

} // namespace game::natives
