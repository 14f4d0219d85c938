#pragma once

class GameplayProcess;

namespace jsglue
{
class Callable;
}

/// Builders of the gameplay natives for the ball and its homing effect, the player and the artifacts. Each makes the
/// callable of one native bound to the gameplay process, or to its ball or artifact rockets.
namespace game::gameplaynatives
{

::jsglue::Callable* givePlayerArtifact(GameplayProcess* process);
::jsglue::Callable* slowDownBallIfSpeedGreater(GameplayProcess* process);
::jsglue::Callable* speedUpBallIfSpeedSlower(GameplayProcess* process);
/// The three homing-effect natives find the effect registered under its class name at each call.
::jsglue::Callable* homingBallEffectInitAnimationProperties(GameplayProcess* process);
::jsglue::Callable* homingBallEffectInitImpulseProperties(GameplayProcess* process);
::jsglue::Callable* homingBallEffectInitParticleProperties(GameplayProcess* process);
::jsglue::Callable* repelBallForceSetParameters(GameplayProcess* process);
::jsglue::Callable* artifactManagerRechargeActiveArtifacts(GameplayProcess* process);
::jsglue::Callable* ballPlayEffect(GameplayProcess* process);
::jsglue::Callable* artifactRocketsSetBallLightningProperties(GameplayProcess* process);
::jsglue::Callable* playerShootArtifactRocket(GameplayProcess* process);
::jsglue::Callable* eraseBall(GameplayProcess* process);
::jsglue::Callable* stopPlayer(GameplayProcess* process);
::jsglue::Callable* eraseOmamories(GameplayProcess* process);

} // namespace game::gameplaynatives
