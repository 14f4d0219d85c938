/*
 * Declares factory functions that turn operations on one gameplay process into callables, so code
 * that registers script natives needs neither the process's definition nor the code behind a
 * native. A caller hands in the process and gets back a raw pointer to a new binding. The
 * parameter is a plain pointer that carries no ownership, and the binding refers to that process
 * or to an object of it, so the process has to outlive the script calls made through the callable.
 * The signatures don't show a native's script arguments: those are fixed where the builder is
 * defined, and a change there doesn't alter this header.
 */
#pragma once

// Declared at global scope because the class lives outside the namespace below. The builders take
// it only by pointer, so a name is enough here, and a change to the process's own header doesn't
// rebuild the files that include just this one. A source that calls into the process must include
// its full definition.
class GameplayProcess;

namespace jsglue
{
// Only the name is needed for the pointer return types. The builders spell it with a leading :: so
// that the lookup starts at the global namespace and can't land on another jsglue namespace nested
// in an enclosing one, such as lyr::jsglue.
class Callable;
}

/// Builders of the gameplay natives for the tuning of cards, bonuses, snow, bombs, pads, bullets and tasks. Each
/// makes the callable of one native bound to the gameplay process, or to the process's object of that kind (the
/// pads' and the task list's member callables).
namespace game::gameplaynatives
{

::jsglue::Callable* cardGlobalOptionsSetCardAnimationTime(GameplayProcess* process);
::jsglue::Callable* cardGlobalOptionsSetCardProperties(GameplayProcess* process);
::jsglue::Callable* cardGlobalOptionsSetRotationProperties(GameplayProcess* process);
::jsglue::Callable* cardGlobalOptionsSetHitProperties(GameplayProcess* process);
::jsglue::Callable* cardGlobalOptionsSetDeathAnimationProperties(GameplayProcess* process);
::jsglue::Callable* cardGlobalOptionsAddBulletBurst(GameplayProcess* process);
::jsglue::Callable* setBonusOnCardDeath(GameplayProcess* process);
::jsglue::Callable* cardsSetCardHitSounds(GameplayProcess* process);

::jsglue::Callable* bonusGlobalOptionsSetDestructionAnimation(GameplayProcess* process);
::jsglue::Callable* bonusGlobalOptionsSetBouncingSpeed(GameplayProcess* process);
::jsglue::Callable* bonusGlobalOptionsSetBouncingCount(GameplayProcess* process);
::jsglue::Callable* bonusGlobalOptionsSetLifeComboCount(GameplayProcess* process);
::jsglue::Callable* bonusGlobalOptionsSetBonusComboMultiplier(GameplayProcess* process);
::jsglue::Callable* bonusGlobalOptionsSetScoreFontLabelProperties(GameplayProcess* process);
::jsglue::Callable* bonusGlobalOptionsAddDefinition(GameplayProcess* process);
::jsglue::Callable* bonusGlobalOptionsAddDefinitionWithAnimationFromTree(GameplayProcess* process);

::jsglue::Callable* snowSetLabelProperties(GameplayProcess* process);
::jsglue::Callable* snowSetMinSpeed(GameplayProcess* process);
::jsglue::Callable* snowSetMaxSpeed(GameplayProcess* process);
::jsglue::Callable* snowSetBulletType(GameplayProcess* process);
::jsglue::Callable* snowSetTimeToFinishLevel(GameplayProcess* process);
::jsglue::Callable* snowSetBoundsToEmitBullets(GameplayProcess* process);
::jsglue::Callable* snowSetEmitFrequencyDistribution(GameplayProcess* process);
::jsglue::Callable* snowSetAmountDistribution(GameplayProcess* process);
::jsglue::Callable* snowForcePauseTimer(GameplayProcess* process);
::jsglue::Callable* toggleSnowEnabled(GameplayProcess* process);

::jsglue::Callable* bombsSetSpriteParameters(GameplayProcess* process);
::jsglue::Callable* bombsSetRocketEmitProperties(GameplayProcess* process);
::jsglue::Callable* bombsSetRocketCount(GameplayProcess* process);
::jsglue::Callable* bombsSetRocketPartOptions(GameplayProcess* process);
::jsglue::Callable* bombsSetRocketPartsCount(GameplayProcess* process);
::jsglue::Callable* bombsSetRocketColors(GameplayProcess* process);
::jsglue::Callable* bombsSetRocketHeadRotationPeriod(GameplayProcess* process);
::jsglue::Callable* bombsSetRocketHitProximity(GameplayProcess* process);
::jsglue::Callable* bombsSetRocketExplosionProperties(GameplayProcess* process);
::jsglue::Callable* bombsSetBezierPivotVectors(GameplayProcess* process);

/// Member callables of the process's pads.
::jsglue::Callable* padsAddSettingsForRectangularPads(GameplayProcess* process);
::jsglue::Callable* padsAddSettingsForDestructibleRectangularPads(GameplayProcess* process);
::jsglue::Callable* padsAddSettingsForDestructibleRadialPads(GameplayProcess* process);
::jsglue::Callable* padsSetDamageCooldown(GameplayProcess* process);

::jsglue::Callable* disableBulletSpawn(GameplayProcess* process);
::jsglue::Callable* killAllBullets(GameplayProcess* process);
::jsglue::Callable* bulletTypeRegistryAddSimpleType(GameplayProcess* process);
::jsglue::Callable* bulletTypeRegistryAddThreePartType(GameplayProcess* process);

/// The member callable of the process's task list that spawns a bullet burst.
::jsglue::Callable* taskListAddBulletBurst(GameplayProcess* process);
::jsglue::Callable* taskListSetLightningStrikeProperties(GameplayProcess* process);

} // namespace game::gameplaynatives
