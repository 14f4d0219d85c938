/*
 * Wraps operations of the gameplay process as script callables: the template arguments of the
 * lambda classes give the script's parameter or result types, and the body forwards to the
 * process. A callable captures the raw process pointer and uses it only when a script calls, so
 * building one changes no game state, but the process must outlive it. Two bodies differ from
 * plain forwarding: the score is read through the player status, and the move to the next level
 * runs with the script lock released.
 */
#include "game/gameplaynatives/scorenatives.h"

#include "game/game.h"
#include "game/gameplayprocess.h"

#include "jsglue/callables.h"
#include "plugins/jsglue/blocking.h"

namespace game::gameplaynatives
{

namespace
{

using ::jsglue::Callable;
using ::jsglue::RetLambda;
using ::jsglue::VoidLambda;

} // namespace

Callable* resetInGameSprites(GameplayProcess* process)
{
    return new VoidLambda<bool>([process](bool withBosses) { process->resetInGameSprites(withBosses); });
}

Callable* setMaxContinues(GameplayProcess* process)
{
    return new VoidLambda<unsigned int>([process](unsigned int count) { process->setMaxContinues(count); });
}

// Lives, bombs and score: no limit and no combo multiplier; the HUD is told every time.

Callable* incrementLife(GameplayProcess* process)
{
    return new VoidLambda<unsigned int>([process](unsigned int count) { process->incrementLife(count); });
}

Callable* incrementBomb(GameplayProcess* process)
{
    return new VoidLambda<unsigned int>([process](unsigned int count) { process->incrementBomb(count); });
}

Callable* incrementScore(GameplayProcess* process)
{
    return new VoidLambda<unsigned int>([process](unsigned int points) { process->incrementScore(points); });
}

Callable* decrementScore(GameplayProcess* process)
{
    // The amount is unsigned, so a loss is given here as a plain count, not as a negative argument
    // to the increment native.
    return new VoidLambda<unsigned int>([process](unsigned int points) { process->decrementScore(points); });
}

Callable* getScore(GameplayProcess* process)
{
    // Read at call time, so a script gets the current score, not the one at registration.
    return new RetLambda<unsigned int>([process] { return process->getPlayerStatus()->score; });
}

Callable* fixPendingBomb(GameplayProcess* process)
{
    return new VoidLambda<>([process] { process->fixPendingBomb(); });
}

// Flow.

Callable* isContinuingGame(GameplayProcess* process)
{
    return new RetLambda<bool>([process] { return process->isContinuingGame(); });
}

Callable* toggleIsInBossCutScene(GameplayProcess* process)
{
    return new VoidLambda<bool>([process](bool inCutScene) { process->setInBossCutScene(inCutScene); });
}

Callable* forceStartLevelBattle(GameplayProcess* process)
{
    return new VoidLambda<>([process] { process->forceStartLevelBattle(); });
}

Callable* proceedToNextLevel(GameplayProcess* process)
{
    // The next screen's transition adds its fade to the animations list, whose lock a frame holds while it runs
    // script callbacks.
    return new VoidLambda<>([process] {
        lyr::jsglue::whileUnlocked(process->game()->context(), [process] { process->proceedToNextLevel(); });
    });
}

} // namespace game::gameplaynatives
