/*
 * Builds the script callables that fill the story screens with texts and positions, move and
 * animate the player, and control the sounds of the third story. Each builder returns a newly
 * allocated callable for the caller to pass to an owner, and nothing happens to the game until a
 * script calls it. The lambdas hold the raw Game pointer, which must stay valid as long as the
 * callables, and fetch the story screen or player at the call. Natives that use the player's
 * sprite themselves allow for it being null.
 */
#include "game/natives/storynatives.h"

#include "game/game.h"
#include "game/natives/nullablearguments.h"
#include "game/player/player.h"
#include "game/story/story3.h"
#include "game/storyscreen.h"

#include "animations/animationsinstance.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "jsglue/callables.h"
#include "jsglue/compiledfunction.h"
#include "plugins/jsglue/blocking.h"
#include "scene/sprite2d.h"

namespace game::natives
{

namespace
{

using ::jsglue::Callable;
using ::jsglue::CompiledFunction;
using ::jsglue::RetLambda;
using ::jsglue::VoidLambda;
using Texts = lyr::Vector<lyr::String>;
using TextLists = lyr::Vector<lyr::Vector<lyr::String>>;
using Positions = lyr::Vector<double>;

} // namespace

// One native feeds two setters, headers first and then signatures. The lists are passed on
// independently, and their lengths are not compared here.
Callable* setDisclaimerTexts(Game* game)
{
    return new VoidLambda<Texts, Texts>([game](const Texts& headers, const Texts& signatures) {
        game->storyScreen()->setDisclaimerHeaderTexts(headers);
        game->storyScreen()->setDisclaimerSignTexts(signatures);
    });
}

Callable* setStory1DefaultPositions(Game* game)
{
    return new VoidLambda<Positions>(
        [game](const Positions& positions) { game->storyScreen()->setStory1DefaultPositions(positions); });
}

Callable* setStory1PositionsForResolutions(Game* game)
{
    // The resolution comes before the list: a script giving 1920, 1080 and an array stores that
    // array for width 1920 and height 1080.
    return new VoidLambda<int, int, Positions>([game](int width, int height, const Positions& positions) {
        game->storyScreen()->setStory1PositionsForResolutions(width, height, positions);
    });
}

Callable* setStory1Texts(Game* game)
{
    // The script gives an array of arrays: [["a", "b"], ["c"]] arrives as two inner lists, of two
    // texts and one. A flat array of strings does not fit this type.
    return new VoidLambda<TextLists>([game](const TextLists& texts) { game->storyScreen()->setStory1Texts(texts); });
}

Callable* setStory2DefaultPositions(Game* game)
{
    return new VoidLambda<Positions>(
        [game](const Positions& positions) { game->storyScreen()->setStory2DefaultPositions(positions); });
}

Callable* setStory2PositionsForResolutions(Game* game)
{
    return new VoidLambda<int, int, Positions>([game](int width, int height, const Positions& positions) {
        game->storyScreen()->setStory2PositionsForResolutions(width, height, positions);
    });
}

Callable* setStory2Texts(Game* game)
{
    return new VoidLambda<TextLists>([game](const TextLists& texts) { game->storyScreen()->setStory2Texts(texts); });
}

Callable* startLoadingStory3Cutscene(Game* game)
{
    return new VoidLambda<>([game] { game->storyScreen()->startLoadingStory3Cutscene(); });
}

Callable* playerForceReachPoint(Game* game)
{
    // The function arrives as its own bytecode copy; the player decides when it runs.
    return new VoidLambda<double, CompiledFunction>(
        [game](double x, const CompiledFunction& function) { game->player()->forceReachPoint(x, function); });
}

// The null is fixed here and the script passes nothing, so this native can only clear the height
// way, not set one.
Callable* playerClearHeightWay(Game* game)
{
    return new VoidLambda<>([game] { game->player()->setHeightWay(nullptr); });
}

Callable* playerPlayFrontKickAnimation(Game* game)
{
    return new VoidLambda<>([game] { game->player()->playFrontKickAnimation(); });
}

Callable* playerPlayFlyUpAnimation(Game* game)
{
    return new VoidLambda<bool>([game](bool value) { game->player()->playFlyUpAnimation(value); });
}

Callable* playerArea(Game* game)
{
    // The rectangle is returned by value, so a script holds a copy that does not follow the
    // player. With no sprite it gets a rectangle made of four zeros instead of an error, so a
    // script has to read that as no area.
    return new RetLambda<lyr::Rect2D>([game] {
        const lyr::Sprite2D* sprite = game->player()->sprite();
        return sprite ? sprite->area() : lyr::Rect2D(0, 0, 0, 0);
    });
}

Callable* playerStop(Game* game)
{
    // The false is fixed; scripts cannot choose the other form of stop through this native.
    return new VoidLambda<>([game] { game->player()->stop(false); });
}

Callable* playerSetBallRepelFieldAnimation(Game* game)
{
    return new VoidLambda<lyr::String, Texts, double>(
        [game](const lyr::String& options, const Texts& frames, double frameTime) {
            game->player()->setBallRepelFieldAnimation(options, frames, frameTime);
        });
}

// The script names the wanted state: the lambda passes the value on and flips nothing itself.
Callable* playerToggleHasRepelBallField(Game* game)
{
    return new VoidLambda<bool>([game](bool value) { game->player()->toggleHasRepelBallField(value); });
}

Callable* storyScreenProceedToNextLevel(Game* game)
{
    // A new game or the title screen starts a transition, whose fade takes the animations list's lock: a frame
    // holds it while it runs script callbacks, which wait for the heap.
    return new VoidLambda<>([game] {
        // Without the unlocking, this thread could hold the script heap while waiting for the
        // animations list, as a frame holds the list while waiting for the heap, and neither would
        // go on. Code in the inner lambda must therefore not use the script heap, which it does
        // not hold there.
        lyr::jsglue::whileUnlocked(game->context(), [game] { game->storyScreen()->proceedToNextLevel(); });
    });
}

Callable* story3StopAllCurrentSounds(Game* game)
{
    return new VoidLambda<>([game] { game->storyScreen()->getStory3Screen()->stopAllCurrentSounds(); });
}

Callable* story3QueueSound(Game* game)
{
    return new VoidLambda<lyr::String>(
        [game](const lyr::String& name) { game->storyScreen()->getStory3Screen()->queueSound(name); });
}

Callable* setInstancesObjectToPlayer(Game* game)
{
    // The two nulls are handled differently: a null instance is logged by nonNull under the
    // native's name, while a player without a sprite is passed over silently. The instance is
    // changed only when both exist.
    return new VoidLambda<lyr::Maybe<lyr::animations::Instance*>>(
        [game](const lyr::Maybe<lyr::animations::Instance*>& argument) {
            lyr::animations::Instance* instance = nonNull(argument, "_set_instances_object_to_player", "instance");
            lyr::Sprite2D* sprite = game->player()->sprite();
            if (instance && sprite) {
                instance->setObject(sprite);
            }
        });
}

Callable* playerSetVisible(Game* game)
{
    return new VoidLambda<bool>([game](bool visible) {
        // With no sprite the call has no effect, and the flag is not kept here for a sprite made
        // later, so a script must call again once there is one.
        if (lyr::Sprite2D* sprite = game->player()->sprite()) {
            sprite->setVisible(visible);
        }
    });
}

} // namespace game::natives
