#include "game/gameplaynatives/levelobjectnatives.h"

#include "game/bombs/bombs.h"
#include "game/bonus/bonusglobaloptions.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/cards/cardglobaloptions.h"
#include "game/cards/cards.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/natives/nullablearguments.h"
#include "game/natives/treelookup.h"
#include "game/pads/pads.h"
#include "game/snow/snow.h"
#include "game/tasks/bulletburst.h"
#include "game/tasks/tasklist.h"

#include "animations/animationsanimation.h"
#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "jsglue/callables.h"
#include "jsglue/compiledfunction.h"
#include "log/log.h"

#include <stdexcept>
#include <string>

namespace game::gameplaynatives
{

namespace
{

using ::jsglue::Callable;
using ::jsglue::CompiledFunction;
using ::jsglue::VoidLambda;
using lyr::AColor;
using lyr::Point2D;
using lyr::String;
using lyr::animations::Animation;
using AnimationArgument = lyr::Maybe<Animation*>;
using Texts = lyr::Vector<lyr::String>;
using TextLists = lyr::Vector<lyr::Vector<lyr::String>>;

/// Registers the type on the process's bullet registry; a name registered already is logged at WARNING after
/// the prefix and keeps its first look, the refused settings are deleted, and the script sees no error.
void addBulletType(GameplayProcess* process, const String& name, bullets::BulletTypeSettings* settings,
                   const char* failurePrefix)
{
    try {
        process->bulletRegistry()->addBulletType(name, settings);
    } catch (const std::logic_error& error) {
        lyr::log::Log::ref()->warning(std::string(failurePrefix) + std::string(name) + ": " + error.what());
        // The registry takes only what it accepts.
        delete settings;
    }
}

} // namespace

// Cards.

Callable* cardGlobalOptionsSetCardAnimationTime(GameplayProcess* process)
{
    return new VoidLambda<double>([process](double time) { process->cardGlobalOptions()->setTime(time); });
}

Callable* cardGlobalOptionsSetCardProperties(GameplayProcess* process)
{
    return new VoidLambda<TextLists, Texts>([process](const TextLists& frameLists, const Texts& kinds) {
        process->cardGlobalOptions()->setCardProperties(frameLists, kinds);
    });
}

Callable* cardGlobalOptionsSetRotationProperties(GameplayProcess* process)
{
    return new VoidLambda<double, double, double, double>(
        [process](double value1, double value2, double value3, double value4) {
            process->cardGlobalOptions()->setRotationProperties(value1, value2, value3, value4);
        });
}

Callable* cardGlobalOptionsSetHitProperties(GameplayProcess* process)
{
    return new VoidLambda<double, double>([process](double time, double amplitude) {
        process->cardGlobalOptions()->setHitProperties(time, amplitude);
    });
}

Callable* cardGlobalOptionsSetDeathAnimationProperties(GameplayProcess* process)
{
    return new VoidLambda<double, double, unsigned int>([process](double time, double amplitude, unsigned int turns) {
        process->cardGlobalOptions()->setDeathAnimationProperties(time, amplitude, turns);
    });
}

Callable* cardGlobalOptionsAddBulletBurst(GameplayProcess* process)
{
    return new VoidLambda<String, double, unsigned int, double, double, String, String>(
        [process](const String& templateName, double interval, unsigned int count, double initialAngle,
                  double speed, const String& bulletType, const String& sound) {
            process->cardGlobalOptions()->addBulletBurst(templateName, interval, count, initialAngle, speed,
                                                         bulletType, sound);
        });
}

Callable* setBonusOnCardDeath(GameplayProcess* process)
{
    return new VoidLambda<String, String>([process](const String& card, const String& bonus) {
        process->setBonusOnCardDeath(card, bonus);
    });
}

Callable* cardsSetCardHitSounds(GameplayProcess* process)
{
    return new VoidLambda<Texts, lyr::Vector<double>>(
        [process](const Texts& sounds, const lyr::Vector<double>& minimumIntervals) {
            process->cards()->setCardHitSounds(sounds, minimumIntervals);
        });
}

// Bonuses. A null animation reaches the options as null.

Callable* bonusGlobalOptionsSetDestructionAnimation(GameplayProcess* process)
{
    return new VoidLambda<AnimationArgument>([process](const AnimationArgument& animation) {
        process->bonusGlobalOptions()->setDestructionAnimation(animation.valueOr(nullptr));
    });
}

Callable* bonusGlobalOptionsSetBouncingSpeed(GameplayProcess* process)
{
    return new VoidLambda<double>(
        [process](double speed) { process->bonusGlobalOptions()->setBonusBouncingSpeed(speed); });
}

Callable* bonusGlobalOptionsSetBouncingCount(GameplayProcess* process)
{
    return new VoidLambda<unsigned int>(
        [process](unsigned int count) { process->bonusGlobalOptions()->setBonusBouncingCount(count); });
}

Callable* bonusGlobalOptionsSetLifeComboCount(GameplayProcess* process)
{
    return new VoidLambda<unsigned int>(
        [process](unsigned int count) { process->bonusGlobalOptions()->setLifeComboCount(count); });
}

Callable* bonusGlobalOptionsSetBonusComboMultiplier(GameplayProcess* process)
{
    return new VoidLambda<unsigned int>(
        [process](unsigned int multiplier) { process->bonusGlobalOptions()->setBonusComboMultiplier(multiplier); });
}

Callable* bonusGlobalOptionsSetScoreFontLabelProperties(GameplayProcess* process)
{
    return new VoidLambda<double, Point2D, String, unsigned int, Point2D, AColor>(
        [process](double value, const Point2D& point, const String& font, unsigned int size, const Point2D& point2,
                  const AColor& color) {
            process->bonusGlobalOptions()->setScoreFontLabelProperties(value, point, font, size, point2, color);
        });
}

Callable* bonusGlobalOptionsAddDefinition(GameplayProcess* process)
{
    return new VoidLambda<String, unsigned int, bool, String, AnimationArgument, CompiledFunction>(
        [process](const String& name, unsigned int score, bool combo, const String& spriteOptions,
                  const AnimationArgument& animation, const CompiledFunction& onDeath) {
            process->bonusGlobalOptions()->addDefinition(name, score, combo, spriteOptions,
                                                         animation.valueOr(nullptr), onDeath);
        });
}

Callable* bonusGlobalOptionsAddDefinitionWithAnimationFromTree(GameplayProcess* process)
{
    return new VoidLambda<String, unsigned int, bool, String, String, CompiledFunction>(
        [process](const String& name, unsigned int score, bool combo, const String& spriteOptions,
                  const String& animationName, const CompiledFunction& onDeath) {
            // The default tree's root, where a resource of another class is passed over, then its subtrees.
            Animation* animation = natives::findResource<Animation>(process->game()->renderer(), animationName);
            if (animation) {
                process->bonusGlobalOptions()->addDefinition(name, score, combo, spriteOptions, animation, onDeath);
            }
        });
}

// Snow.

Callable* snowSetLabelProperties(GameplayProcess* process)
{
    return new VoidLambda<double, int, AColor, Texts, String, unsigned int>(
        [process](double time, int blinkFrequency, const AColor& color, const Texts& texts, const String& font,
                  unsigned int size) {
            process->snow()->setLabelProperties(time, blinkFrequency, color, texts, font, size);
        });
}

Callable* snowSetMinSpeed(GameplayProcess* process)
{
    return new VoidLambda<Point2D, Point2D, Point2D, Point2D>(
        [process](const Point2D& velocity, const Point2D& amplitude, const Point2D& period, const Point2D& phase) {
            process->snow()->setMinSpeed(velocity, amplitude, period, phase);
        });
}

Callable* snowSetMaxSpeed(GameplayProcess* process)
{
    return new VoidLambda<Point2D, Point2D, Point2D, Point2D>(
        [process](const Point2D& velocity, const Point2D& amplitude, const Point2D& period, const Point2D& phase) {
            process->snow()->setMaxSpeed(velocity, amplitude, period, phase);
        });
}

Callable* snowSetBulletType(GameplayProcess* process)
{
    return new VoidLambda<String>([process](const String& name) { process->snow()->setBulletType(name); });
}

Callable* snowSetTimeToFinishLevel(GameplayProcess* process)
{
    return new VoidLambda<double>([process](double time) { process->snow()->setTimeToFinishLevel(time); });
}

Callable* snowSetBoundsToEmitBullets(GameplayProcess* process)
{
    return new VoidLambda<unsigned int>(
        [process](unsigned int edges) { process->snow()->setBoundsToEmitBullets(edges); });
}

Callable* snowSetEmitFrequencyDistribution(GameplayProcess* process)
{
    return new VoidLambda<double, double>([process](double minimum, double maximum) {
        process->snow()->setEmitFrequencyTimeDistribution(minimum, maximum);
    });
}

Callable* snowSetAmountDistribution(GameplayProcess* process)
{
    return new VoidLambda<unsigned int, unsigned int>([process](unsigned int minimum, unsigned int maximum) {
        process->snow()->setAmountDistribution(minimum, maximum);
    });
}

Callable* snowForcePauseTimer(GameplayProcess* process)
{
    return new VoidLambda<>([process] { process->snow()->forcePauseTimer(); });
}

Callable* toggleSnowEnabled(GameplayProcess* process)
{
    // Sets, does not flip.
    return new VoidLambda<bool>([process](bool enabled) { process->snow()->setEnabled(enabled); });
}

// Bombs.

Callable* bombsSetSpriteParameters(GameplayProcess* process)
{
    return new VoidLambda<Texts, double, double, double, double, double>(
        [process](const Texts& frames, double value1, double value2, double value3, double value4, double value5) {
            process->bombs()->setSpriteParameters(frames, value1, value2, value3, value4, value5);
        });
}

Callable* bombsSetRocketEmitProperties(GameplayProcess* process)
{
    return new VoidLambda<double, double>(
        [process](double speed, double interval) { process->bombs()->setRocketEmitProperties(speed, interval); });
}

Callable* bombsSetRocketCount(GameplayProcess* process)
{
    return new VoidLambda<unsigned int>([process](unsigned int count) { process->bombs()->setRocketCount(count); });
}

Callable* bombsSetRocketPartOptions(GameplayProcess* process)
{
    return new VoidLambda<Texts>([process](const Texts& options) { process->bombs()->setRocketPartOptions(options); });
}

Callable* bombsSetRocketPartsCount(GameplayProcess* process)
{
    return new VoidLambda<lyr::Vector<unsigned int>>(
        [process](const lyr::Vector<unsigned int>& counts) { process->bombs()->setRocketPartsCount(counts); });
}

Callable* bombsSetRocketColors(GameplayProcess* process)
{
    return new VoidLambda<lyr::Vector<AColor>>(
        [process](const lyr::Vector<AColor>& colors) { process->bombs()->setRocketColors(colors); });
}

Callable* bombsSetRocketHeadRotationPeriod(GameplayProcess* process)
{
    return new VoidLambda<double>(
        [process](double period) { process->bombs()->setRocketHeadRotationPeriod(period); });
}

Callable* bombsSetRocketHitProximity(GameplayProcess* process)
{
    return new VoidLambda<double>([process](double distance) { process->bombs()->setRocketHitProximity(distance); });
}

Callable* bombsSetRocketExplosionProperties(GameplayProcess* process)
{
    return new VoidLambda<double, unsigned int>([process](double time, unsigned int transitions) {
        process->bombs()->setRocketExplosionProperties(time, transitions);
    });
}

Callable* bombsSetBezierPivotVectors(GameplayProcess* process)
{
    return new VoidLambda<Point2D, Point2D>([process](const Point2D& first, const Point2D& second) {
        process->bombs()->setBezierPivotVectors(first, second);
    });
}

// Pads: the pads' own callables, which pass the arguments on unchanged.

Callable* padsAddSettingsForRectangularPads(GameplayProcess* process)
{
    return process->pads()->makeCallable(&pads::Pads::addSettingsForRectangularPads);
}

Callable* padsAddSettingsForDestructibleRectangularPads(GameplayProcess* process)
{
    return process->pads()->makeCallable(&pads::Pads::addSettingsForDestructibleRectanglePads);
}

Callable* padsAddSettingsForDestructibleRadialPads(GameplayProcess* process)
{
    return process->pads()->makeCallable(&pads::Pads::addSettingsForDestructibleRadialPads);
}

Callable* padsSetDamageCooldown(GameplayProcess* process)
{
    return process->pads()->makeCallable(&pads::Pads::setDamageCooldown);
}

// Bullets.

Callable* disableBulletSpawn(GameplayProcess* process)
{
    return new VoidLambda<>([process] { process->bulletRegistry()->disableBulletSpawn(); });
}

Callable* killAllBullets(GameplayProcess* process)
{
    return new VoidLambda<>([process] { process->bulletRegistry()->killAllBullets(); });
}

Callable* bulletTypeRegistryAddSimpleType(GameplayProcess* process)
{
    return new VoidLambda<String, String, AColor, bool>(
        [process](const String& name, const String& spriteOptions, const AColor& color, bool deflectable) {
            auto* settings =
                new bullets::BulletTypeSettings(process->game()->renderer(), spriteOptions, color, deflectable);
            addBulletType(process, name, settings, "Failed to add simple registry type ");
        });
}

Callable* bulletTypeRegistryAddThreePartType(GameplayProcess* process)
{
    return new VoidLambda<String, String, String, String, AColor, double, double, bool>(
        [process](const String& name, const String& options1, const String& options2, const String& options3,
                  const AColor& color, double size1, double size2, bool deflectable) {
            auto* settings = new bullets::BulletTypeSettings(process->game()->renderer(), options1, options2,
                                                             options3, color, size1, size2, deflectable);
            addBulletType(process, name, settings, "Failed to add bullet registry type ");
        });
}

// Tasks.

Callable* taskListAddBulletBurst(GameplayProcess* process)
{
    return process->taskList()->makeCallableSpawnTask(&tasks::BulletBurst::init);
}

Callable* taskListSetLightningStrikeProperties(GameplayProcess* process)
{
    return new VoidLambda<unsigned int, Texts, double, Texts, double, Texts, double, Texts, double, unsigned int>(
        [process](unsigned int count, const Texts& frames1, double time1, const Texts& frames2, double time2,
                  const Texts& frames3, double time3, const Texts& sounds, double speed, unsigned int damageCount) {
            process->taskList()->setLightningStrikeProperties(count, frames1, time1, frames2, time2, frames3, time3,
                                                              sounds, speed, damageCount);
        });
}

} // namespace game::gameplaynatives
