/*
 * Opens the visual effects to scripts in two ways. The register functions bind effect classes to a
 * script context, with their methods and, for some, a constructor. The other factories return a
 * new callable that does its work when a script calls the native; all but the two that add a
 * finished effect keep the game pointer, so the game has to outlive them. Natives that add to a
 * scene mostly check it with nonNull first and do nothing when it is null.
 */
#include "game/natives/effectnatives.h"

#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/natives/nullablearguments.h"
#include "game/natives/treelookup.h"
#include "sfx/circulatespanningsprite.h"
#include "sfx/movinghieroglyphs.h"
#include "sfx/movinghieroglyphsprocess.h"
#include "sfx/movingtransparentballs.h"
#include "sfx/panningsprite.h"
#include "sfx/smokefountain.h"
#include "sfx/spanningsprite.h"
#include "sfx/wanderingsmokecloudgenerator.h"
#include "sfx/wavingactionhint.h"
#include "sfx/whiteringanimation.h"

#include "animations/animationstexture.h"
#include "jsglue/callables.h"
#include "jsglue/classbinding.h"
#include "log/log.h"
#include "plugins/jsglue/context.h"
#include "plugins/jsglue/nodebindings.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/resource.h"
#include "scene/scene.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

// The effects the add natives take, which scripts may give as null.
LYR_DB_TYPENAME("sfx::WanderingSmokeCloudGenerator*", false, lyr::Maybe<sfx::WanderingSmokeCloudGenerator*>);
LYR_DB_TYPENAME("sfx::SmokeFountain*", false, lyr::Maybe<sfx::SmokeFountain*>);

namespace game::natives
{

namespace
{

using ::jsglue::Callable;
using ::jsglue::ClassBinding;
using ::jsglue::RetLambda;
using ::jsglue::VoidLambda;
using lyr::animations::Animation;
using lyr::animations::TextureCoordinatesList;
using lyr::jsglue::nodebindings::addMethods;
using lyr::jsglue::nodebindings::member;
using Parameters = lyr::Hash<lyr::String, lyr::Vector<double>>;
using SceneArgument = lyr::Maybe<lyr::Scene*>;

/// Stores the binding under the type name and the pointer name; a type bound already keeps its binding.
void addBinding(lyr::jsglue::Context* context, const char* typeName, ClassBinding* binding)
{
    ::jsglue::AbstractContext::Entry entry(context, false, false);
    // A refused binding still belongs to this function and is deleted here, so callers must not
    // use the binding after addBinding and have to finish filling it first.
    if (!context->addClassBinding(typeName, binding)) {
        lyr::log::Log::ref()->warning(fmt::format("{0} is bound already; its binding is kept", typeName));
        delete binding;
    }
}

/// A class scripts construct without arguments under its script name, whose objects inherit from that
/// constructor and answer the methods of the context's binding of the engine base.
template <typename T>
void addConstructibleClass(lyr::jsglue::Context* context, const char* scriptName, const char* baseName,
                           lyr::jsglue::nodebindings::Methods methods)
{
    // Everything is put on the binding before addBinding, which may delete it when the type is
    // bound already.
    auto* binding = new ClassBinding();
    binding->addConstructor(scriptName, new ::jsglue::PtrConstructor<T>());
    addMethods(binding, methods);
    // The base is looked up at this moment, so its binding has to be in the context before the
    // derived class is registered.
    binding->addParentBinding(context->getClassBinding(baseName));
    binding->setPrototypeFunction(scriptName);
    addBinding(context, lyr::db::TypeName<T>::name().c_str(), binding);
}

/// The clamped layout of a spanning sprite: 0, 1 or 2.
int layout(int value)
{
    // Scripts pass plain numbers that are cast to the layout enums afterwards: -4 becomes 0 and 7
    // becomes 2, so no number outside the three layouts reaches the cast.
    return std::clamp(value, 0, 2);
}

/// The spanning sprite of natives 8 and 9, added to the scene; null (with a WARNING) for a null scene.
sfx::SpanningSprite* addNewSpanningSprite(Game* game, const char* native, const SceneArgument& argument,
                                          const lyr::String& options, const lyr::Rect2D& area, int horizontal,
                                          int vertical, const lyr::Point2D& offset)
{
    // Checked before the sprite is made, so a null scene leaves nothing to clean up.
    lyr::Scene* scene = nonNull(argument, native, "scene");
    if (!scene) {
        return nullptr;
    }
    auto* sprite = new sfx::SpanningSprite();
    sprite->init(game->renderer(), options, area);
    sprite->setScene(scene);
    sprite->setBasicOffset(offset);
    sprite->setHorizontalLayout(static_cast<sfx::SpanningSprite::HorizontalLayout>(layout(horizontal)));
    sprite->setVerticalLayout(static_cast<sfx::SpanningSprite::VerticalLayout>(layout(vertical)));
    // The sprite enters the scene only when its options, area, offset and both layouts are set.
    // The same pointer is then returned, so one native can hand it to the script while the other
    // ignores it.
    scene->addNode(sprite);
    return sprite;
}

// The natives call this inside their lambdas, not when they are created, so each call works on the
// balls the gameplay process gives out at that time. The gameplay process has to exist by then.
sfx::MovingTransparentBalls* balls(Game* game)
{
    return game->gameplayProcess()->getMovingBallsFromBackground();
}

/// The two numbers of the key; throws when the parameters lack it or it holds another count.
lyr::Pair<double, double> pairOf(const Parameters& parameters, const char* key)
{
    // find is used instead of an index, so a missing key is reported and not silently added or
    // replaced by a default.
    auto it = parameters.find(key);
    if (it == parameters.end()) {
        throw std::logic_error(std::string("Required  key ") + key +
                               " no found in params in make_wandering_smoke_cloud_generator");
    }
    // The count has to be exactly 2, which also makes the two reads below valid: {3, 5} gives the
    // pair 3 and 5, while {3} or {3, 5, 7} throws.
    if (it->second.size() != 2) {
        throw std::logic_error(std::string("Required  key ") + key +
                               " contains other amount of values than 2 in make_wandering_smoke_cloud_generator");
    }
    return lyr::Pair<double, double>{it->second[0], it->second[1]};
}

/// The digits of the name, in order, as one number; empty when it does not fit in 32 bits.
lyr::Maybe<uint32_t> frameNumber(const lyr::String& name)
{
    // Characters that are not digits are skipped wherever they stand, so "fire_007" gives 7 and
    // "a1b2" gives 12. A name without digits gives 0.
    uint64_t number = 0;
    for (char c : name) {
        if (c < '0' || c > '9') {
            continue;
        }
        number = number * 10 + static_cast<uint64_t>(c - '0');
        // Tested after every digit, so number is at most UINT32_MAX before the next multiplication
        // by ten and the 64-bit sum cannot overflow. 4294967295 is still accepted, 4294967296
        // gives an empty result.
        if (number > UINT32_MAX) {
            return lyr::Maybe<uint32_t>();
        }
    }
    return lyr::Maybe<uint32_t>(static_cast<uint32_t>(number));
}

/// Fills the list from the folder of that name; a missing folder leaves the list as it was.
::jsglue::Callable* frameListBuilder(Game* game, const char* native, const char* folderName)
{
    // The callable keeps native and folderName as bare pointers, so both strings have to live as
    // long as it does. The folder is searched for on each call, not when the callable is made.
    return new ::jsglue::VoidLambda<lyr::Maybe<TextureCoordinatesList*>>(
        [game, native, folderName](const lyr::Maybe<TextureCoordinatesList*>& argument) {
            TextureCoordinatesList* list = nonNull(argument, native, "texture coordinates list");
            if (!list) {
                return;
            }
            // Set before the folder is looked up, so the tree name changes even when the folder is
            // missing; only the parent folder and the frames then stay as they were.
            list->setTreeName(game->renderer(), "");
            lyr::resource::Folder* folder = findFolder(game->renderer(), folderName);
            if (!folder) {
                return;
            }
            list->setParentFolder(folder);
            // The frames are replaced as a whole with what the folder holds now, so calling the
            // native again builds the list anew.
            list->setList(numberedFrames(*folder));
        });
}

} // namespace

// Binds four effect classes that scripts can construct themselves. The context must already hold
// the bindings of "lyr::SceneNode" and "lyr::animations::Process", because each class takes one of
// them as its parent.
void registerEffectClasses(lyr::jsglue::Context* context)
{
    using S = sfx::SpanningSprite;
    addConstructibleClass<S>(context, "SFXSpanningSprite", "lyr::SceneNode",
                             {
                                 {"setOptions", member<S>(&S::setOptions)},
                                 {"options", member<S>(&S::options)},
                                 {"setColor", member<S>(&S::setColor)},
                                 {"color", member<S>(&S::color)},
                                 {"setArea", member<S>(&S::setArea)},
                                 {"setBasicOffset", member<S>(&S::setBasicOffset)},
                                 {"basicOffset", member<S>(&S::basicOffset)},
                             });
    using C = sfx::CirculateSpanningSprite;
    using lyr::jsglue::nodebindings::KeepsRendererArgumentsAlive;
    addConstructibleClass<C>(context, "SFXCirculateSpanningSprite", "lyr::animations::Process",
                             {
                                 // The process keeps the renderer: a script renderer lives while its value does.
                                 {"setRenderer", new KeepsRendererArgumentsAlive(member<C>(&C::setRenderer))},
                                 {"setSprite", member<C>(&C::setSprite)},
                                 {"setMaxTime", member<C>(&C::setMaxTime)},
                                 {"setMoveVector", member<C>(&C::setMoveVector)},
                             });
    using P = sfx::MovingHieroglyphsProcess;
    addConstructibleClass<P>(context, "SFXMovingHieroglyphsProcess", "lyr::animations::Process",
                             {
                                 {"setMovePeriod", member<P>(&P::setMovePeriod)},
                                 {"setRotationPeriod", member<P>(&P::setRotationPeriod)},
                                 {"setNode", member<P>(&P::setNode)},
                                 {"start", member<P>(&P::start)},
                                 {"elapsedMoveRelativeTime", member<P>(&P::elapsedMoveRelativeTime)},
                                 {"elapsedRotatingRelativeTime", member<P>(&P::elapsedRotatingRelativeTime)},
                             });
    using H = sfx::MovingHieroglyphs;
    addConstructibleClass<H>(context, "SFXMovingHieroglyphs", "lyr::SceneNode",
                             {
                                 {"init", member<H>(&H::init)},
                                 {"setColor", member<H>(&H::setColor)},
                                 {"setMoveVector", member<H>(&H::setMoveVector)},
                             });
}

void registerWanderingSmokeCloudGeneratorClass(lyr::jsglue::Context* context)
{
    using G = sfx::WanderingSmokeCloudGenerator;
    // No constructor is added, as a generator needs a scene, options and time limits to exist.
    // Scripts get one from make_wandering_smoke_cloud_generator and use this binding for its
    // methods.
    auto* binding = new ClassBinding();
    addMethods(binding, {
                            {"run", member<G>(&G::run)},
                            {"setColor", member<G>(&G::setColor)},
                            {"setSpawnLimits", member<G>(&G::setSpawnLimits)},
                        });
    addBinding(context, "sfx::WanderingSmokeCloudGenerator", binding);
}

void registerSmokeFountainClass(lyr::jsglue::Context* context)
{
    using F = sfx::SmokeFountain;
    // Bound without a constructor, like the smoke cloud generator: scripts receive a fountain from
    // make_smoke_fountain and can then run, colour, move or resize it.
    auto* binding = new ClassBinding();
    addMethods(binding, {
                            {"run", member<F>(&F::run)},
                            {"setColor", member<F>(&F::setColor)},
                            {"setPoint", member<F>(&F::setPoint)},
                            {"setHeight", member<F>(&F::setHeight)},
                        });
    addBinding(context, "sfx::SmokeFountain", binding);
}

// Plays a ring animation as a step of the renderer, not as a scene node, which is why this native
// takes no scene. When the animation ends, the given script code is evaluated in the game context.
Callable* runWhiteRingAnimation(Game* game)
{
    return new VoidLambda<double, double, double, double, double, double, double, lyr::String>(
        [game](double duration, double middleWay1, double middleWay2, double middleWay3, double width1,
               double width2, double width3, const lyr::String& code) {
            auto* animation = new sfx::WhiteRingAnimation(game->renderer());
            animation->set(duration, middleWay1, middleWay2, middleWay3, width1, width2, width3);
            // The code is captured by copy because the end comes long after this call has
            // returned, when the reference to the argument is no longer valid. The handler is set
            // before start, so it is in place however soon the animation ends.
            animation->onEnd([game, code] { game->gameplayProcess()->evalInGameContext(code); });
            // Through the game, which takes the task out before it goes.
            animation->start([game](lyr::pipeline::PipelineInsertionType type, const lyr::String& mark,
                                    lyr::pipeline::Step* step) { game->insertRendererStep(type, mark, step); });
        });
}

// Adds a sprite that is set up completely from the arguments. Nothing is returned, so the script
// has no handle on it afterwards.
Callable* addPanningSprite(Game* game)
{
    return new VoidLambda<SceneArgument, lyr::String, lyr::Rect2D, lyr::Point2D, double>(
        [game](const SceneArgument& argument, const lyr::String& options, const lyr::Rect2D& area,
               const lyr::Point2D& direction, double period) {
            lyr::Scene* scene = nonNull(argument, "add_panning_sprite", "scene");
            if (!scene) {
                return;
            }
            // Made only after the scene check, so the early return has nothing to free.
            auto* sprite = new sfx::PanningSprite();
            sprite->init(game->renderer(), options, area, direction, period);
            sprite->setScene(scene);
            scene->addNode(sprite);
        });
}

// Shares its work with makeAndReturnSpanningSprite and drops the returned pointer; the native's
// name is passed along so that a null scene is reported under the right one.
Callable* addSpanningSprite(Game* game)
{
    return new VoidLambda<SceneArgument, lyr::String, lyr::Rect2D, int, int, lyr::Point2D>(
        [game](const SceneArgument& scene, const lyr::String& options, const lyr::Rect2D& area, int horizontal,
               int vertical, const lyr::Point2D& offset) {
            addNewSpanningSprite(game, "add_spanning_sprite", scene, options, area, horizontal, vertical, offset);
        });
}

// Does the same as addSpanningSprite but gives the sprite to the script, which can go on changing
// it while it is already in the scene. The script receives null when the scene was null, so it has
// to check the result.
Callable* makeAndReturnSpanningSprite(Game* game)
{
    return new RetLambda<sfx::SpanningSprite*, SceneArgument, lyr::String, lyr::Rect2D, int, int, lyr::Point2D>(
        [game](const SceneArgument& scene, const lyr::String& options, const lyr::Rect2D& area, int horizontal,
               int vertical, const lyr::Point2D& offset) {
            return addNewSpanningSprite(game, "make_and_return_spanning_sprite", scene, options, area, horizontal,
                                        vertical, offset);
        });
}

// The moving balls natives from here on, apart from startMovingBalls, act directly on the one ball
// effect of the gameplay process. They take no scene, and settings made by one script call are
// seen by later calls for as long as the process gives out the same effect.
Callable* resetMovingBalls(Game* game)
{
    return new VoidLambda<>([game] { balls(game)->reset(); });
}

Callable* buildMovingBallsCoordinateCaches(Game* game)
{
    // The script names only the folder; the renderer is read from the game at the time of the
    // call, so the caches are built for the one in use then.
    return new VoidLambda<lyr::String>(
        [game](const lyr::String& folder) { balls(game)->buildCoordinateCaches(game->renderer(), folder); });
}

Callable* setMovingBallsPivotPoints(Game* game)
{
    return new VoidLambda<lyr::Point2D, lyr::Point2D, lyr::Point2D, double>(
        [game](const lyr::Point2D& p1, const lyr::Point2D& p2, const lyr::Point2D& p3, double value) {
            balls(game)->setPivotPoints(p1, p2, p3, value);
        });
}

Callable* setMovingBallsCenterMaxValues(Game* game)
{
    return new VoidLambda<double, double, double>(
        [game](double v1, double v2, double v3) { balls(game)->setCenterMaxValues(v1, v2, v3); });
}

Callable* setMovingBallsGateLimit(Game* game)
{
    return new VoidLambda<double, double, double>(
        [game](double v1, double v2, double v3) { balls(game)->setGateLimit(v1, v2, v3); });
}

Callable* initMovingBallsProperties(Game* game)
{
    return new VoidLambda<double, double, double, double, unsigned int, unsigned int, unsigned int>(
        [game](double v1, double v2, double v3, double v4, unsigned int c1, unsigned int c2, unsigned int c3) {
            // The renderer is added to the script's numbers here, so the script passes four real
            // values and three counts without naming a renderer.
            balls(game)->initMovementProperties(game->renderer(), v1, v2, v3, v4, c1, c2, c3);
        });
}

Callable* setMovingBallsSpawnLimits(Game* game)
{
    // The count comes first and the wait second; the count is unsigned, the wait may be a
    // fraction.
    return new VoidLambda<unsigned int, double>(
        [game](unsigned int count, double wait) { balls(game)->setSpawnLimits(count, wait); });
}

Callable* startMovingBalls(Game* game)
{
    // A null scene is refused by the argument check: the balls would be added to it.
    return new VoidLambda<lyr::Scene*>(
        [game](lyr::Scene* scene) { game->gameplayProcess()->startMovingBallsFromBackground(scene); });
}

Callable* setMovingBallsColors(Game* game)
{
    return new VoidLambda<lyr::AColor>([game](const lyr::AColor& color) { balls(game)->setSpriteColors(color); });
}

// Builds a hint from the given names, counts and numbers and adds it to the scene. Bad values end
// in a log entry and no hint, and the script goes on running.
Callable* startWavingActionHint(Game* game)
{
    return new VoidLambda<SceneArgument, lyr::Vector<lyr::String>, unsigned int, unsigned int, double, double, double,
                          double, double, lyr::AColor>(
        [game](const SceneArgument& argument, const lyr::Vector<lyr::String>& names, unsigned int count1,
               unsigned int count2, double v1, double v2, double v3, double v4, double v5, const lyr::AColor& color) {
            lyr::Scene* scene = nonNull(argument, "start_waving_action_hint", "scene");
            if (!scene) {
                return;
            }
            // Held by a unique_ptr because init can throw: both the early return below and an
            // exception that is not caught here free the unfinished hint.
            std::unique_ptr<sfx::WavingActionHint> hint(new sfx::WavingActionHint());
            try {
                hint->init(game, names, count1, count2, v1, v2, v3, v4, v5, color);
            } catch (const std::invalid_argument& error) {
                // Only std::invalid_argument is turned into a log entry; other exceptions leave
                // the native.
                lyr::log::Log::ref()->critical(std::string("Exception, when creating hint: ") + error.what());
                return;
            }
            hint->setScene(scene);
            hint->rendererChanged();
            // release gives the hint up only here, when nothing is left to do but add it, so a
            // failure in the calls before still frees it.
            scene->addNode(hint.release());
        });
}

// Checks everything that can be wrong before the generator is made, so a throw leaves nothing
// behind. It throws std::logic_error for a missing or wrongly sized parameter and for unknown
// options. The animation may be null and is passed on as it is.
sfx::WanderingSmokeCloudGenerator* newWanderingSmokeCloudGenerator(Game* game, lyr::Scene* scene,
                                                                   unsigned int count, const lyr::String& options,
                                                                   const lyr::AColor& color, Animation* animation,
                                                                   const Parameters& parameters)
{
    // Read in this order, so with several keys missing the error names "limits" first, then
    // "movement_times", then "delay_times".
    const lyr::Pair<double, double> limits = pairOf(parameters, "limits");
    const lyr::Pair<double, double> movementTimes = pairOf(parameters, "movement_times");
    const lyr::Pair<double, double> delayTimes = pairOf(parameters, "delay_times");
    // Options without their texture still make a generator.
    const Game::SpriteOptionsAndTexture found = game->fetchSpriteOptionsByName(options);
    // Only the options are tested, not the texture in the second half of the pair.
    if (!found.first) {
        throw std::logic_error(std::string("Unable to find options: ") + std::string(options));
    }
    return new sfx::WanderingSmokeCloudGenerator(scene, game->renderer(), count, found, color, animation, limits,
                                                 movementTimes, delayTimes);
}

// The generator is made but not put into the scene as a node here; a script does that with
// add_wandering_smoke_cloud_generator.
Callable* makeWanderingSmokeCloudGenerator(Game* game)
{
    return new RetLambda<sfx::WanderingSmokeCloudGenerator*, SceneArgument, unsigned int, lyr::String, lyr::AColor,
                         lyr::Maybe<Animation*>, Parameters>(
        [game](const SceneArgument& argument, unsigned int count, const lyr::String& options,
               const lyr::AColor& color, const lyr::Maybe<Animation*>& animation,
               const Parameters& parameters) -> sfx::WanderingSmokeCloudGenerator* {
            // The scene is checked first: with a null scene the script gets null and no exception,
            // even if the parameters are wrong as well.
            lyr::Scene* scene = nonNull(argument, "make_wandering_smoke_cloud_generator", "scene");
            if (!scene) {
                return nullptr;
            }
            // A missing animation is allowed and becomes a null pointer, unlike a missing scene,
            // which ends the call.
            return newWanderingSmokeCloudGenerator(game, scene, count, options, color,
                                                   animation.exists() ? animation.value() : nullptr, parameters);
        });
}

// Puts a generator made earlier into a scene. The game is not needed; the parameter only gives the
// function the same form as the other factories.
Callable* addWanderingSmokeCloudGenerator(Game*)
{
    return new VoidLambda<SceneArgument, lyr::Maybe<sfx::WanderingSmokeCloudGenerator*>>(
        [](const SceneArgument& sceneArgument, const lyr::Maybe<sfx::WanderingSmokeCloudGenerator*>& argument) {
            const char* native = "add_wandering_smoke_cloud_generator";
            lyr::Scene* scene = nonNull(sceneArgument, native, "scene");
            sfx::WanderingSmokeCloudGenerator* generator = nonNull(argument, native, "generator");
            // Tested after both nonNull calls, so when scene and generator are both null, each is
            // reported and not just the first.
            if (scene && generator) {
                scene->addNode(generator);
            }
        });
}

// Makes a fountain and returns it, or null for a null scene. The options go to the fountain by
// name without a lookup here, so unknown options do not throw from this function as they do for
// the smoke cloud generator.
Callable* makeSmokeFountain(Game* game)
{
    return new RetLambda<sfx::SmokeFountain*, SceneArgument, unsigned int, lyr::String, lyr::AColor,
                         lyr::Maybe<Animation*>, lyr::Point2D, double, double, double>(
        [game](const SceneArgument& argument, unsigned int count, const lyr::String& options,
               const lyr::AColor& color, const lyr::Maybe<Animation*>& animation, const lyr::Point2D& point,
               double height, double period, double smallestScale) -> sfx::SmokeFountain* {
            lyr::Scene* scene = nonNull(argument, "make_smoke_fountain", "scene");
            if (!scene) {
                return nullptr;
            }
            return new sfx::SmokeFountain(scene, game->renderer(), count, options, color,
                                          animation.exists() ? animation.value() : nullptr, point, height, period,
                                          smallestScale);
        });
}

// Follows the same pattern as addWanderingSmokeCloudGenerator: both arguments are checked and
// reported, and the fountain is added only when neither is null.
Callable* addSmokeFountain(Game*)
{
    return new VoidLambda<SceneArgument, lyr::Maybe<sfx::SmokeFountain*>>(
        [](const SceneArgument& sceneArgument, const lyr::Maybe<sfx::SmokeFountain*>& argument) {
            lyr::Scene* scene = nonNull(sceneArgument, "add_smoke_fountain", "scene");
            sfx::SmokeFountain* fountain = nonNull(argument, "add_smoke_fountain", "fountain");
            if (scene && fountain) {
                scene->addNode(fountain);
            }
        });
}

// Collects the folder's sprite options by the number in their names and returns the unbroken run
// from 0 upwards. The names "fire3", "fire1" and "fire0" give "fire0", "fire1": the gap at 2 ends
// the list and 3 is left out. Without a frame 0 the result is empty.
lyr::Vector<lyr::String> numberedFrames(const lyr::resource::Folder& folder)
{
    std::map<uint32_t, lyr::String> named;
    for (auto it = folder.resourceListBegin(); it != folder.resourceListEnd(); ++it) {
        // Empty entries are passed over before the type is asked for, and resources of other types
        // in the folder do not count as frames.
        if (!it->second || !it->second->isInstanceOf("lyr::Sprite2D::Options")) {
            continue;
        }
        const lyr::Maybe<uint32_t> number = frameNumber(it->first);
        if (number.exists()) {
            // When two names carry the same number, such as "fire1" and "fire01", the one met
            // later replaces the earlier.
            named[number.value()] = it->first;
        }
    }
    lyr::Vector<lyr::String> frames;
    // Asks with count first because indexing a map adds a missing key; the lookup in the body
    // therefore finds an existing frame. Sorting by number and not by name puts "fire10" after
    // "fire9".
    for (uint32_t number = 0; named.count(number) != 0; ++number) {
        frames.push_back(named[number]);
    }
    return frames;
}

::jsglue::Callable* initFireTextureCoordinateList(Game* game)
{
    // The native's name and the folder are string literals, which live as long as the program and
    // so satisfy the callable, which keeps only their pointers.
    return frameListBuilder(game, "init_fire_texture_coordinate_list", "background1_fire");
}

::jsglue::Callable* initParticleFieldTextureCoordinateList(Game* game)
{
    return frameListBuilder(game, "init_particle_field_texture_coordinate_list", "background1_particle_field");
}

} // namespace game::natives
