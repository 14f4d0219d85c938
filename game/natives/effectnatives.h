#pragma once

#include "core/color.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"

class Game;

namespace jsglue
{
class Callable;
}

namespace lyr
{
class Scene;
namespace animations
{
class Animation;
}
namespace jsglue
{
class Context;
}
namespace resource
{
class Folder;
}
} // namespace lyr

namespace sfx
{
class WanderingSmokeCloudGenerator;
}

/// Builders of the game's natives for the background effects.
namespace game::natives
{

/// The four script classes scripts construct, in this order: "SFXSpanningSprite", "SFXCirculateSpanningSprite",
/// "SFXMovingHieroglyphsProcess", "SFXMovingHieroglyphs", each bound under its type name (and that name followed
/// by " *"), with the context's binding of its engine base as parent and its script name as prototype.
void registerEffectClasses(lyr::jsglue::Context* context);
/// The methods of the objects "make_wandering_smoke_cloud_generator" returns (no constructor, no parent).
void registerWanderingSmokeCloudGeneratorClass(lyr::jsglue::Context* context);
/// The methods of the objects "make_smoke_fountain" returns (no constructor, no parent).
void registerSmokeFountainClass(lyr::jsglue::Context* context);

::jsglue::Callable* runWhiteRingAnimation(Game* game);
::jsglue::Callable* addPanningSprite(Game* game);
::jsglue::Callable* addSpanningSprite(Game* game);
::jsglue::Callable* makeAndReturnSpanningSprite(Game* game);
::jsglue::Callable* initFireTextureCoordinateList(Game* game);
::jsglue::Callable* initParticleFieldTextureCoordinateList(Game* game);
::jsglue::Callable* resetMovingBalls(Game* game);
::jsglue::Callable* buildMovingBallsCoordinateCaches(Game* game);
::jsglue::Callable* setMovingBallsPivotPoints(Game* game);
::jsglue::Callable* setMovingBallsCenterMaxValues(Game* game);
::jsglue::Callable* setMovingBallsGateLimit(Game* game);
::jsglue::Callable* initMovingBallsProperties(Game* game);
::jsglue::Callable* setMovingBallsSpawnLimits(Game* game);
::jsglue::Callable* startMovingBalls(Game* game);
::jsglue::Callable* setMovingBallsColors(Game* game);
::jsglue::Callable* startWavingActionHint(Game* game);
::jsglue::Callable* makeWanderingSmokeCloudGenerator(Game* game);
::jsglue::Callable* addWanderingSmokeCloudGenerator(Game* game);
::jsglue::Callable* makeSmokeFountain(Game* game);
::jsglue::Callable* addSmokeFountain(Game* game);

/// What "make_wandering_smoke_cloud_generator" builds: a generator not yet in the scene. Throws std::logic_error
/// when "limits", "movement_times" or "delay_times" (checked in that order) is missing or holds other than two
/// numbers, or when the game finds no sprite options of that name.
sfx::WanderingSmokeCloudGenerator* newWanderingSmokeCloudGenerator(
    Game* game, lyr::Scene* scene, unsigned int count, const lyr::String& options, const lyr::AColor& color,
    lyr::animations::Animation* animation, const lyr::Hash<lyr::String, lyr::Vector<double>>& parameters);

/// The frame names of a folder: each sprite options resource is numbered by all the decimal digits of its name
/// read as one number (none gives 0; a number beyond 32 bits leaves the resource out), a later one replacing an
/// earlier one of the same number; the names of numbers 0, 1, 2 ... up to the first number without one.
lyr::Vector<lyr::String> numberedFrames(const lyr::resource::Folder& folder);

} // namespace game::natives
