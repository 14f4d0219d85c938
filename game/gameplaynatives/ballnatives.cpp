/*
 * Turns script calls into operations on the ball, the player and the artifacts. Each function
 * returns a callable, and the work is done later, when that callable is invoked. The lambdas
 * capture the process and fetch the object they need from it at that time, so they act on the one
 * the process holds then. The homing effect and ball lightning natives instead ask the ball or the
 * artifact rockets for the callable while it is being built, so those objects must exist by then.
 */
#include "game/gameplaynatives/ballnatives.h"

#include "game/artifacts/artifactmanager.h"
#include "game/artifacts/artifactrockets.h"
#include "game/ball.h"
#include "game/balleffects/homingballeffect.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/player/player.h"

#include "animations/animationsanimation.h"
#include "core/lyrstring.h"
#include "jsglue/callables.h"
#include "plugins/jsglue/blocking.h"

namespace game::gameplaynatives
{

namespace
{

using ::jsglue::Callable;
using ::jsglue::VoidLambda;
using lyr::String;

} // namespace

Callable* givePlayerArtifact(GameplayProcess* process)
{
    return new VoidLambda<unsigned int>([process](unsigned int index) { process->givePlayerArtifact(index); });
}

// The ball.

Callable* slowDownBallIfSpeedGreater(GameplayProcess* process)
{
    // Only the process pointer is captured: the ball is looked up on each call, and the process
    // must outlive the callable.
    return new VoidLambda<double, double>(
        [process](double limit, double factor) { process->ball()->slowDownBallSpeedIfGreater(limit, factor); });
}

Callable* speedUpBallIfSpeedSlower(GameplayProcess* process)
{
    return new VoidLambda<double, double>(
        [process](double limit, double factor) { process->ball()->speedUpBallSpeedIfSlower(limit, factor); });
}

Callable* homingBallEffectInitAnimationProperties(GameplayProcess* process)
{
    // The ball is dereferenced here, when the native is built, not when a script calls it.
    return process->ball()->makeEffectCallable(&balleffects::HomingBallEffect::initAnimationProperties);
}

Callable* homingBallEffectInitImpulseProperties(GameplayProcess* process)
{
    return process->ball()->makeEffectCallable(&balleffects::HomingBallEffect::initImpulseProperties);
}

Callable* homingBallEffectInitParticleProperties(GameplayProcess* process)
{
    return process->ball()->makeEffectCallable(&balleffects::HomingBallEffect::initParticleProperties);
}

Callable* ballPlayEffect(GameplayProcess* process)
{
    return new VoidLambda<String>([process](const String& effect) { process->ball()->playEffect(effect); });
}

// The outer lambda is what the script calls; the inner one fetches the ball only once
// whileUnlocked runs it.
Callable* eraseBall(GameplayProcess* process)
{
    // The body leaves the world, whose step holds its lock while collision handlers run script callbacks.
    return new VoidLambda<>(
        [process] { lyr::jsglue::whileUnlocked(process->game()->context(), [process] { process->ball()->erase(); }); });
}

// The artifacts.

Callable* repelBallForceSetParameters(GameplayProcess* process)
{
    // Replaces the whole parameter set in one assignment, so a script has to pass all three values
    // even to change one.
    return new VoidLambda<double, double, double>([process](double minDistance, double maxDistance,
                                                            double coefficient) {
        *process->repelBallForceParameters() = RepelBallForceParameters{minDistance, maxDistance, coefficient};
    });
}

Callable* artifactManagerRechargeActiveArtifacts(GameplayProcess* process)
{
    return new VoidLambda<>([process] { process->artifactManager()->rechargeActiveArtifacts(); });
}

Callable* artifactRocketsSetBallLightningProperties(GameplayProcess* process)
{
    return process->artifactRockets()->makeCallable(&artifacts::ArtifactRockets::setBallLightningProperties);
}

// The player.

Callable* playerShootArtifactRocket(GameplayProcess* process)
{
    return new VoidLambda<String>(
        [process](const String& rocketClass) { process->game()->player()->shootArtifactRocket(rocketClass); });
}

Callable* stopPlayer(GameplayProcess* process)
{
    return new VoidLambda<>([process] {
        game::player::Player* player = process->game()->player();
        // A player at rest is left alone, so repeated calls reach stop only while there is
        // movement to end.
        if (player->isMoving()) {
            player->stop(false);
        }
    });
}

Callable* eraseOmamories(GameplayProcess* process)
{
    // The shots leave the world, whose step holds its lock while collision handlers run script callbacks.
    return new VoidLambda<>([process] {
        lyr::jsglue::whileUnlocked(process->game()->context(),
                                   [process] { process->game()->player()->killAllOmamories(process->world()); });
    });
}

} // namespace game::gameplaynatives
