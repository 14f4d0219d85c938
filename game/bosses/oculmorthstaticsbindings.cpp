// The script functions that fill the second boss's configuration. Each captures the BossStatics, never the
// configuration itself, and reaches the current one at each call, so that a reset between levels leaves them valid.
#include "game/bosses/bossstatics.h"
#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthstatics.h"
#include "game/game.h"
#include "game/natives/nullablearguments.h"
#include "game/natives/numberscreen.h"

#include "animations/animationsanimation.h"
#include "animations/animationsinstance.h"
#include "core/arcuptr.h"
#include "core/maybe.h"
#include "core/tuples.h"
#include "jsglue/callables.h"
#include "jsglue/values.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/forces.h"
#include "plugins/jsglue/context.h"
#include "scene/sprite2d.h"

#include <functional>
#include <utility>

// Sprites and bodies that scripts may give as null, named in argument errors as the pointer type.
LYR_DB_TYPENAME("lyr::Sprite2D*", false, lyr::Maybe<lyr::Sprite2D*>);
// Only pointers wrapped in Maybe get this name; the plain pointer arguments further down are
// separate types.
LYR_DB_TYPENAME("lyr::p2d::Body*", false, lyr::Maybe<lyr::p2d::Body*>);

namespace game::bosses
{

namespace
{

using ::jsglue::Callable;
using Animation = lyr::animations::Animation;
using Instance = lyr::animations::Instance;
using Names = lyr::Vector<lyr::String>;
using Sprites = lyr::Vector<lyr::Sprite2D*>;
using Bullets = lyr::Quadruplet<double, lyr::String, double, unsigned int>;
// A pointer argument that a script may give as null; pointerOf turns it back into a plain pointer
// before it reaches the configuration.
template <typename T>
using Nullable = lyr::Maybe<T*>;
template <typename T>
using NullableList = lyr::Vector<lyr::Maybe<T*>>;

/// A script function of those argument types.
template <typename... A, typename F>
Callable* function(F&& call)
{
    // The std::function fixes the argument list as A..., by value, while a lambda below can still
    // take those arguments by const reference.
    return ::jsglue::make_lambda::from(std::function<void(A...)>(std::forward<F>(call)));
}

// Called inside the script functions and not at registration, so the renderer is the one the game
// has at that moment. A null game gives a null renderer.
lyr::Renderer* rendererOf(const Game* game)
{
    return game != nullptr ? game->renderer() : nullptr;
}

template <typename T>
T* pointerOf(const lyr::Maybe<T*>& value)
{
    return value.exists() ? value.value() : nullptr;
}

// The values go in by position, so a script's quadruplet has to follow the order in which
// BulletAttackOptions declares its fields. The two doubles could change places without a compile
// error: a change to the struct's field order has to be matched here and in the scripts.
BulletAttackOptions bulletsFrom(const Bullets& bullets)
{
    return BulletAttackOptions{bullets.first, bullets.second, bullets.third, bullets.fourth};
}

/// Replaces a list by the array's non-null elements: the new references are taken before the old ones go, so an
/// element in both stays alive.
template <typename T>
Callable* makeFillerForVector(BossStatics* owner, lyr::Vector<T*>& (OculMorthStatics::*list)())
{
    // Skipped nulls leave no gap: [a, null, b] is stored as [a, b], so b moves from index 2 to
    // index 1. Code such as OculMorthSyncEyes::setList pairs these lists by index, so a null in
    // only one of them shifts its later elements against the others.
    return function<NullableList<T>>([owner, list](const NullableList<T>& elements) {
        lyr::Vector<T*> taken;
        for (const lyr::Maybe<T*>& element : elements) {
            // An object named twice is stored twice and gets two references, in step with the one
            // reference per element that the list holds.
            if (T* object = pointerOf(element)) {
                object->addRef();
                taken.push_back(object);
            }
        }
        // list points to one of the mutable accessors, which lets this one body serve all five
        // list rows of the table.
        lyr::Vector<T*>& stored = (owner->oculMorthStatics()->*list)();
        // Has to run before the assignment: moving over the old list would lose its pointers
        // without giving back their references.
        lyr::util::clear_referenced(stored);
        stored = std::move(taken);
    });
}

using SetAnimations = void (OculMorthAnimations::*)(Animation*, Animation*, lyr::Sprite2D*, lyr::Sprite2D*);

// Builds the appear, idle, disappear and ball setters, which share one signature and differ only
// in the member function given as set. Each of the four arguments may be null and is then passed
// on as a null pointer.
Callable* makeSetAnimations(BossStatics* owner, SetAnimations set)
{
    // The script order is main animation, underlay animation, main sprite, underlay sprite. Two
    // arguments of the same type can be swapped unnoticed, so this order has to stay that of the
    // setters.
    return function<Nullable<Animation>, Nullable<Animation>, Nullable<lyr::Sprite2D>, Nullable<lyr::Sprite2D>>(
        [owner, set](const Nullable<Animation>& main, const Nullable<Animation>& underlay,
                     const Nullable<lyr::Sprite2D>& mainSprite, const Nullable<lyr::Sprite2D>& underlaySprite) {
            (owner->oculMorthStatics()->animations()->*set)(pointerOf(main), pointerOf(underlay),
                                                            pointerOf(mainSprite), pointerOf(underlaySprite));
        });
}

// One script function: its name and the builder of its callable. build is a plain function
// pointer, so the row lambdas cannot capture; they get owner and game as arguments when
// tryInitContext walks the table, and the inner lambdas capture what they need.
struct Row
{
    const char* name;
    Callable* (*build)(BossStatics* owner, Game* game);
};

// In registration order.
const Row rows[] = {
    {"ocul_morth_statics_set_main_properties",
     [](BossStatics* owner, Game*) {
         // The body is made afresh on each call, so a second call replaces it instead of reshaping
         // the one already handed out.
         return function<lyr::Sprite2D*, lyr::Sprite2D*, lyr::Rect2D>(
             [owner](lyr::Sprite2D* main, lyr::Sprite2D* underlay, const lyr::Rect2D& rect) {
                 OculMorthStatics* statics = owner->oculMorthStatics();
                 statics->setMainSprite(main);
                 statics->setMainUnderlaySprite(underlay);
                 // In no world: the boss places and registers it.
                 lyr::Ref<lyr::p2d::Body> body = lyr::makeRef<lyr::p2d::Body>();
                 body->setShape(new lyr::p2d::Rectangle(rect));
                 body->setWeight(lyr::p2d::Weight::infinite());
                 body->setCurrentPosition(lyr::Point2D(0, 0));
                 // setMainBody takes its own reference, so the body stays alive when the local one
                 // is dropped at the end of the call.
                 statics->setMainBody(body.get());
             });
     }},
    {"ocul_morth_statics_set_eye_sprites",
     [](BossStatics* owner, Game*) { return makeFillerForVector(owner, &OculMorthStatics::mutableEyes); }},
    {"ocul_morth_statics_set_eye_underlay_sprites",
     [](BossStatics* owner, Game*) { return makeFillerForVector(owner, &OculMorthStatics::mutableEyeUnderlays); }},
    {"ocul_morth_statics_set_magic_circles",
     [](BossStatics* owner, Game*) { return makeFillerForVector(owner, &OculMorthStatics::mutableMagicCircles); }},
    {"ocul_morth_statics_set_eye_bodies",
     [](BossStatics* owner, Game*) { return makeFillerForVector(owner, &OculMorthStatics::mutableEyeBodies); }},
    {"ocul_morth_statics_set_eye_instances",
     [](BossStatics* owner, Game*) { return makeFillerForVector(owner, &OculMorthStatics::mutableEyeInstances); }},
    {"ocul_morth_statics_set_execution_delay",
     [](BossStatics* owner, Game*) {
         return function<double>([owner](double delay) { owner->oculMorthStatics()->setExecutionDelay(delay); });
     }},
    {"ocul_morth_statics_set_middle_eye_state_options",
     [](BossStatics* owner, Game* game) {
         return function<double, Names, Names, Names, Names>(
             [owner, game](double time, const Names& a, const Names& b, const Names& c, const Names& d) {
                 EyeStateOptions state;
                 // The middle look takes no angle from the script and gets 0.0. The lists a to d
                 // name the frames for eye appear, underlay appear, eye disappear and underlay
                 // disappear, in that order.
                 OculMorthStatics::fillEyeStateOptions(state, game, 0.0, time, a, b, c, d);
                 owner->oculMorthStatics()->setMiddleEyeStateOptions(state);
             });
     }},
    {"ocul_morth_statics_add_eye_state_options",
     [](BossStatics* owner, Game* game) {
         return function<double, double, Names, Names, Names, Names>(
             [owner, game](double angle, double time, const Names& a, const Names& b, const Names& c,
                           const Names& d) {
                 EyeStateOptions state;
                 OculMorthStatics::fillEyeStateOptions(state, game, angle, time, a, b, c, d);
                 // Adds a look where the middle row replaces its single one. The looks are kept by
                 // angle: adding 30, then 10, then 30 again gives 10, 30, 30, with the newest 30
                 // last.
                 owner->oculMorthStatics()->addNonMiddleEyeStateOptions(state);
             });
     }},
    {"ocul_morth_statics_set_middle_sprite_position",
     [](BossStatics* owner, Game*) {
         return function<lyr::Point2D>(
             [owner](const lyr::Point2D& point) { owner->oculMorthStatics()->setMiddleSpritePosition(point); });
     }},
    {"ocul_morth_statics_set_main_body_offset",
     [](BossStatics* owner, Game*) {
         return function<lyr::Point2D>(
             [owner](const lyr::Point2D& point) { owner->oculMorthStatics()->setMainBodyOffset(point); });
     }},
    {"ocul_morth_statics_set_appear_animations",
     [](BossStatics* owner, Game*) { return makeSetAnimations(owner, &OculMorthAnimations::setAppearAnimations); }},
    {"ocul_morth_statics_set_idle_animations",
     [](BossStatics* owner, Game*) { return makeSetAnimations(owner, &OculMorthAnimations::setIdleAnimations); }},
    {"ocul_morth_statics_set_disappear_animations",
     [](BossStatics* owner, Game*) {
         return makeSetAnimations(owner, &OculMorthAnimations::setDisappearAnimations);
     }},
    {"ocul_morth_statics_set_ball_animations",
     [](BossStatics* owner, Game*) { return makeSetAnimations(owner, &OculMorthAnimations::setBallAnimations); }},
    {"ocul_morth_statics_set_magic_circle_charge_animation",
     [](BossStatics* owner, Game*) {
         return function<Nullable<Animation>, Sprites>([owner](const Nullable<Animation>& animation,
                                                               const Sprites& circles) {
             owner->oculMorthStatics()->animations()->setMagicCircleChargeAnimation(pointerOf(animation), circles);
         });
     }},
    {"ocul_morth_statics_set_beam_properties",
     [](BossStatics* owner, Game* game) {
         // Seven doubles follow the two name arguments, and the compiler would accept them in any
         // order. Their order is part of the script interface and has to match setBeamProperties.
         return function<lyr::String, Names, double, double, double, double, double, double, double>(
             [owner, game](const lyr::String& top, const Names& body, double animationTime, double windupTime,
                           double defaultWidth, double startWidth, double collisionWidth, double verticalRadius,
                           double horizontalRadius) {
                 owner->oculMorthStatics()->animations()->setBeamProperties(
                     rendererOf(game), top, body, animationTime, windupTime, defaultWidth, startWidth,
                     collisionWidth, verticalRadius, horizontalRadius);
             });
     }},
    {"ocul_morth_statics_set_magic_circle_eye_barrage_charge_animation",
     [](BossStatics* owner, Game*) {
         return function<Nullable<Animation>, Sprites, double, double, lyr::AColor, lyr::AColor, lyr::String,
                         lyr::String>([owner](const Nullable<Animation>& animation, const Sprites& circles,
                                              double startAngle, double endAngle, const lyr::AColor& startColor,
                                              const lyr::AColor& endColor, const lyr::String& startOptions,
                                              const lyr::String& endOptions) {
             // One script call feeds two setters: the animation and its circles go to the first,
             // the angles, colours and options names to the second.
             OculMorthAnimations* animations = owner->oculMorthStatics()->animations();
             animations->setMagicCircleChargeEyeBarrageAnimation(pointerOf(animation), circles);
             animations->setEyeBarrageProperties(startAngle, endAngle, startColor, endColor, startOptions,
                                                 endOptions);
         });
     }},
    {"ocul_morth_statics_set_star_properties",
     [](BossStatics* owner, Game* game) {
         return function<lyr::String, lyr::String, Names, double>(
             [owner, game](const lyr::String& eye, const lyr::String& lightning, const Names& frames, double time) {
                 owner->oculMorthStatics()->animations()->setStarProperties(rendererOf(game), eye, lightning, frames,
                                                                            time);
             });
     }},
    {"ocul_morth_statics_set_all_eyes_beam_attack_bullet_properties",
     [](BossStatics* owner, Game*) {
         return function<double, double, lyr::String, double, unsigned int>(
             [owner](double delay, double spread, const lyr::String& type, double speed, unsigned int count) {
                 // The record is changed in place. This row writes the bullet fields and the next
                 // one the beam period fields, so the two can be called in either order without
                 // undoing each other.
                 AllEyesLaserAttackOptions* options = owner->oculMorthStatics()->allEyesLaserAttackOptions();
                 options->bulletDelay = delay;
                 options->bulletSpreadAngle = spread;
                 options->bulletType = type;
                 options->bulletSpeed = speed;
                 // A count of 0 is stored as 1 and larger counts stay as given, so a script cannot
                 // set this attack to no bullets.
                 options->bulletCount = count == 0 ? 1 : count;
             });
     }},
    {"ocul_morth_statics_set_all_eyes_beam_attack_period_properties",
     [](BossStatics* owner, Game*) {
         return function<double, unsigned int>([owner](double period, unsigned int count) {
             AllEyesLaserAttackOptions* options = owner->oculMorthStatics()->allEyesLaserAttackOptions();
             options->beamPeriod = period;
             options->beamPeriodCount = count;
         });
     }},
    {"ocul_morth_statics_add_tracking_spread_barrage_attack_options",
     [](BossStatics* owner, Game*) {
         // The script order is not the field order: cycleDelay is the fourth argument, before the
         // two bullet quadruplets, and the eye list and damage threshold come last.
         return function<int, double, unsigned int, double, Bullets, Bullets, lyr::Vector<unsigned int>,
                         unsigned int>([owner](int index, double waveInterval, unsigned int waveCount,
                                               double cycleDelay, const Bullets& bullets, const Bullets& last,
                                               const lyr::Vector<unsigned int>& eyes, unsigned int threshold) {
             // A fresh record is filled and then stored whole under index, so a second call with
             // the same index leaves nothing of the first.
             TrackingSpreadBarrageAttackOptions options;
             options.waveInterval = waveInterval;
             options.waveCount = waveCount;
             options.bullets = bulletsFrom(bullets);
             options.lastWaveBullets = bulletsFrom(last);
             // Indices into the eye sprite list. They are not checked here; the tracking barrage
             // skips one that is out of range when it fires.
             options.emittingEyes = eyes;
             options.damageThreshold = threshold;
             options.cycleDelay = cycleDelay;
             owner->oculMorthStatics()->setTrackingSpreadBarrageOptions(index, options);
         });
     }},
    {"ocul_morth_statics_set_trap_barrage_options",
     [](BossStatics* owner, Game*) {
         return function<double, double, double>([owner](double startDelay, double length, double time) {
             TrapBarrageOptions* options = owner->oculMorthStatics()->trapBarrageOptions();
             options->startDelay = startDelay;
             options->movementLength = length;
             options->movementTime = time;
         });
     }},
    {"ocul_morth_statics_set_angular_barrage_options",
     [](BossStatics* owner, Game*) {
         using Numbers = lyr::Vector<double>;
         return function<Numbers, Numbers, Numbers, Numbers>(
             [owner](const Numbers& a, const Numbers& b, const Numbers& c, const Numbers& d) {
                 // One short array rejects the whole call without an error, so the old angles stay
                 // together as a set: with sizes 2, 2, 2 and 1 nothing is written.
                 if (a.size() < 2 || b.size() < 2 || c.size() < 2 || d.size() < 2) {
                     return;
                 }
                 AngularBarrageOptions* options = owner->oculMorthStatics()->angularBarrageOptions();
                 // Elements past the second are ignored: [10, 20, 30] is stored as {10, 20}.
                 options->firstEyeAngles = {a[0], a[1]};
                 options->secondEyeAngles = {b[0], b[1]};
                 options->firstBulletAngles = {c[0], c[1]};
                 options->secondBulletAngles = {d[0], d[1]};
             });
     }},
    {"ocul_morth_statics_add_star_attack_options",
     [](BossStatics* owner, Game*) {
         return function<int, double, double, double, unsigned int, double, lyr::Point2D, lyr::String, double>(
             [owner](int index, double growTime, double radius, double spinTime, unsigned int turnCount,
                     double bulletInterval, const lyr::Point2D& velocity, const lyr::String& bulletType,
                     double bulletSpeed) {
                 // Stored whole under its index like the tracking barrage record, so star attacks
                 // of different indices do not affect each other.
                 OculMorthStarAttackOptions options;
                 options.growTime = growTime;
                 options.radius = radius;
                 options.spinTime = spinTime;
                 options.turnCount = turnCount;
                 options.bulletInterval = bulletInterval;
                 options.velocity = velocity;
                 options.bulletType = bulletType;
                 options.bulletSpeed = bulletSpeed;
                 owner->oculMorthStatics()->setStarAttackOptions(index, options);
             });
     }},
    {"ocul_morth_statics_set_single_eye_laser_options",
     [](BossStatics* owner, Game*) {
         return function<double, double>([owner](double duration, double margin) {
             SingleEyeLaserOptions* options = owner->oculMorthStatics()->singleEyeLaserOptions();
             options->duration = duration;
             options->horizontalMargin = margin;
         });
     }},
    {"ocul_morth_statics_set_magic_circle_rotation_properties",
     [](BossStatics* owner, Game* game) {
         return function<Names, double, double>(
             [owner, game](const Names& frames, double rotationSpeed, double powerUpSpeed) {
                 owner->oculMorthStatics()->animations()->setMagicCircleRotationProperties(
                     rendererOf(game), frames, rotationSpeed, powerUpSpeed);
             });
     }},
};

} // namespace

// The callables keep bossStatics, and some of them game, as raw pointers, so both have to stay
// alive for as long as a script can call these functions.
bool OculMorthStatics::tryInitContext(Game* game, BossStatics* bossStatics, lyr::jsglue::Context& context,
                                      std::string&)
{
    ::jsglue::AbstractContext::Entry entry(&context, false, false);
    for (const Row& row : rows) {
        // row.name serves both as the script's function name and as the name given to
        // screenCounts, which wraps the built callable before it is registered, so the two cannot
        // drift apart.
        context.registerCallable(row.name, natives::screenCounts(row.name, row.build(bossStatics, game)), true);
    }
    return true;
}

} // namespace game::bosses
