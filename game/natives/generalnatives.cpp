/*
 * Builds the callables behind the general script natives. A builder wraps a lambda or a plain
 * function in a jsglue callable, whose template arguments name the result and the parameter types
 * that script values are converted to. The lambdas keep the Game pointer and ask it for its
 * renderer, context or language when the script calls, so they work with the state of that moment.
 * Natives that take an animation instance or a scene node accept an empty argument and do nothing
 * with it. Those that change the animation list let go of the script heap first, to avoid a
 * deadlock with a frame that is running callbacks.
 */
#include "game/natives/generalnatives.h"

#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/natives/nullablearguments.h"
#include "game/natives/treelookup.h"
#include "utils/cp1251.h"
#include "utils/resourcetransferprocess.h"

#include "animations/animationsanimations.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "font/font.h"
#include "jsglue/callables.h"
#include "jsglue/compiledfunction.h"
#include "pipeline/pipeline.h"
#include "plugins/jsglue/blocking.h"
#include "plugins/jsglue/jsanimationcallback.h"
#include "plugins/jsglue/jspipelinedelayedtask.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <cmath>
#include <utility>

namespace game::natives
{

namespace
{

using ::jsglue::Callable;
using ::jsglue::CompiledFunction;
using ::jsglue::RetFunction;
using ::jsglue::RetLambda;
using ::jsglue::VoidLambda;
using lyr::animations::Animation;
using lyr::animations::Instance;

// std::floor is overloaded, so its bare address would not name one function; this wrapper fixes
// the version for double. It rounds downwards and not towards zero: -1.5 gives -2.
double floorValue(double x)
{
    return std::floor(x);
}

// Fixes the double version in the same way. It rounds upwards, so -1.5 gives -1.
double ceilValue(double x)
{
    return std::ceil(x);
}

// The vertical part comes first, and the angle is in radians: y = 1 and x = 0 give half of pi.
double atan2Value(double y, double x)
{
    return std::atan2(y, x);
}

/// The entry of the language; for Russian converted to code page 1251. A list without that entry gives entry 0 as
/// it is, and an empty list the empty text.
lyr::String languageEntry(const lyr::Vector<lyr::String>& texts, unsigned int language)
{
    // The test comes before the access, so an empty list is not indexed. With two texts, language
    // 1 gives the converted second one, while language 2 fails the test and falls back to the
    // first.
    if (language < texts.size()) {
        return language == 1 ? utf8_to_cp1251(texts[language]) : texts[language];
    }
    return texts.empty() ? lyr::String() : texts[0];
}

// Gives the mean of the coordinates, not the centre of the bounding box: (0, 0), (4, 0) and (2, 6)
// give (2, 2), whereas the box has its centre at (2, 3).
lyr::Point2D middlePoint(const lyr::Vector<lyr::Point2D>& points)
{
    // Keeps the division below from becoming 0 / 0. A script cannot tell this result from a real
    // middle at the origin.
    if (points.empty()) {
        return lyr::Point2D(0, 0);
    }
    if (points.size() == 1) {
        return points[0];
    }
    double x = 0.0;
    double y = 0.0;
    for (const lyr::Point2D& point : points) {
        x += point.x();
        y += point.y();
    }
    const double count = static_cast<double>(points.size());
    return lyr::Point2D(x / count, y / count);
}

/// The instance callback natives: the callback runs the function on the game's context; the instance owns it.
Callable* instanceCallback(Game* game, const char* native, void (Instance::*add)(lyr::animations::Callback*))
{
    // The native's name is kept as a bare pointer, so callers must pass text that lives as long as
    // the callable, such as a literal. The callback object is created only after the null check,
    // so a missing instance leaves nothing to free.
    return new VoidLambda<lyr::Maybe<Instance*>, CompiledFunction>(
        [game, native, add](const lyr::Maybe<Instance*>& instance, const CompiledFunction& function) {
            if (Instance* target = nonNull(instance, native, "instance")) {
                (target->*add)(new lyr::jsglue::JSAnimationCallback(game->context(), function));
            }
        });
}

} // namespace

Callable* makeTextureRepeatable(Game* game)
{
    return new VoidLambda<lyr::String>(
        [game](const lyr::String& name) { game->uploadProcess()->markTextureAsRepeatable(name); });
}

Callable* getRenderer(Game* game)
{
    return new RetLambda<lyr::Renderer*>([game] { return game->renderer(); });
}

// The type given to the query decides what kind of object is looked up; queryLabel differs in that
// type alone.
Callable* querySprite2D(Game* game)
{
    return new RetLambda<lyr::Sprite2D*, lyr::String, lyr::String>(
        [game](const lyr::String& database, const lyr::String& name) {
            return query<lyr::Sprite2D>(database, name, game->renderer());
        });
}

Callable* queryLabel(Game* game)
{
    return new RetLambda<lyr::Label*, lyr::String, lyr::String>(
        [game](const lyr::String& database, const lyr::String& name) {
            return query<lyr::Label>(database, name, game->renderer());
        });
}

// The language is read at the time of the call, so a change of language shows in the next call
// without registering anew.
Callable* getLangString(Game* game)
{
    return new RetLambda<lyr::String, lyr::Vector<lyr::String>>(
        [game](const lyr::Vector<lyr::String>& texts) { return languageEntry(texts, game->currentLanguage()); });
}

// Hands both bounds to the game in the order given, without swapping or checking them.
Callable* randInt(Game* game)
{
    return new RetLambda<int, int, int>([game](int a, int b) { return game->randomInt(a, b); });
}

Callable* randDouble(Game* game)
{
    return new RetLambda<double, double, double>([game](double a, double b) { return game->randomDouble(a, b); });
}

// The parameter is unused but has to stay, since the table's rows hold builders of one common
// signature.
Callable* floorOf(Game*)
{
    return new RetFunction<double, double>(&floorValue);
}

Callable* ceilOf(Game*)
{
    return new RetFunction<double, double>(&ceilValue);
}

Callable* atan2Of(Game*)
{
    return new RetFunction<double, double, double>(&atan2Value);
}

// The straight-line distance: (0, 0) and (3, 4) give the root of 9 + 16, which is 5.
Callable* pointDistance(Game*)
{
    return new RetLambda<double, lyr::Point2D, lyr::Point2D>([](const lyr::Point2D& p, const lyr::Point2D& q) {
        return std::sqrt((p.x() - q.x()) * (p.x() - q.x()) + (p.y() - q.y()) * (p.y() - q.y()));
    });
}

Callable* middlePointBetween(Game*)
{
    return new RetLambda<lyr::Point2D, lyr::Vector<lyr::Point2D>>(&middlePoint);
}

// Takes a single name, without the separate database name of querySprite2D. Scripts should expect
// null for a name that is not found.
Callable* queryTreeAnimation(Game* game)
{
    return new RetLambda<Animation*, lyr::String>(
        [game](const lyr::String& name) { return findResource<Animation>(game->renderer(), name); });
}

Callable* playTheme(Game* game)
{
    return new VoidLambda<lyr::String>([game](const lyr::String& name) { game->playTheme(name); });
}

Callable* stopTheme(Game* game)
{
    return new VoidLambda<>([game] { game->stopTheme(); });
}

Callable* disableKeyboardEvents(Game* game)
{
    return new VoidLambda<>([game] { game->disableKeyboardEvents(); });
}

Callable* enableKeyboardEvents(Game* game)
{
    return new VoidLambda<>([game] { game->enableKeyboardEvents(); });
}

// Writes the flag straight into the game's progress status, where hasPlayedStory reads it back.
// Nothing is saved to disk at this point.
Callable* setHasPlayedStory(Game* game)
{
    return new VoidLambda<bool>([game](bool played) { game->progressStatus().m_has_played_story = played; });
}

Callable* hasPlayedStory(Game* game)
{
    return new RetLambda<bool>([game] { return game->progressStatus().m_has_played_story; });
}

Callable* getTextSize(Game* game)
{
    return new RetLambda<lyr::Size2D, lyr::String, unsigned int, lyr::String>(
        [game](const lyr::String& fontName, unsigned int size, const lyr::String& text) {
            lyr::Font* font = findResource<lyr::Font>(game->renderer(), fontName);
            // An unknown font gives a zero size instead of a script error.
            if (!font) {
                return lyr::Size2D(0, 0);
            }
            // The size stays set on the shared font afterwards; the state lock only keeps another thread from
            // changing it between the setting and the measuring.
            lyr::Font::ScopedState state(font, size, font->lineSpacingRatio());
            // Measured while the state object above is still alive: locals are destroyed after the
            // return value has been computed.
            return font->size(text, 0);
        });
}

Callable* getSpriteSize(Game* game)
{
    return new RetLambda<lyr::Size2D, lyr::String>([game](const lyr::String& name) {
        const lyr::Sprite2D::Options* options = findResource<lyr::Sprite2D::Options>(game->renderer(), name);
        if (!options) {
            return lyr::Size2D(0, 0);
        }
        // Extents along x and y, whatever the order of the corners.
        return lyr::Size2D(options->Rectangle.width(), options->Rectangle.height());
    });
}

// Scripts choose just the name here, as both flags are fixed. Looped sounds have their own pair of
// natives, which work with a handle.
Callable* playSound(Game* game)
{
    return new VoidLambda<lyr::String>([game](const lyr::String& name) { game->playSound(name, false, false); });
}

// The text must be kept equal to the script name in the native table by hand, as it identifies the
// native when the instance is missing.
Callable* setOnInstanceStartCallback(Game* game)
{
    return instanceCallback(game, "_set_on_instance_start_callback", &Instance::addCallbackOnStart);
}

Callable* setOnInstanceEndCallback(Game* game)
{
    return instanceCallback(game, "_set_on_instance_end_callback", &Instance::addCallbackOnEnd);
}

Callable* playInstance(Game* game)
{
    return new VoidLambda<lyr::Maybe<Instance*>>([game](const lyr::Maybe<Instance*>& argument) {
        if (Instance* instance = nonNull(argument, "_play_instance", "instance")) {
            // Comes before the add, because from then on a frame may already be stepping the
            // instance.
            instance->clearFinished();
            // The list's lock is held by a frame while it runs script callbacks, which wait for the heap.
            lyr::animations::Animations* animations = game->renderer()->animations();
            // Waiting for the list while holding the heap could block both threads for good: the
            // frame would wait for the heap and this call for the list.
            lyr::jsglue::whileUnlocked(game->context(), [&] { animations->add(instance); });
        }
    });
}

Callable* cancelInstance(Game* game)
{
    return new VoidLambda<lyr::Maybe<Instance*>>([game](const lyr::Maybe<Instance*>& argument) {
        if (Instance* instance = nonNull(argument, "_cancel_instance", "instance")) {
            lyr::animations::Animations* animations = game->renderer()->animations();
            // Cancelled while the script heap is still held; just the removal below has to wait
            // for the list, with the heap released as in playInstance.
            instance->cancel(animations);
            lyr::jsglue::whileUnlocked(game->context(), [&] { animations->remove(instance); });
        }
    });
}

Callable* addDelayedTask(Game* game)
{
    return new VoidLambda<double, CompiledFunction>([game](double delay, const CompiledFunction& function) {
        // The function and the context travel with the task, since the script call has long
        // returned when the delay runs out.
        auto* task = new lyr::jsglue::JSPipelineDelayedTask(delay, game->context(), function);
        lyr::pipeline::Pipeline* pipeline = game->renderer()->pipeline();
        // The container's own add queues the append while a pass runs: the pipeline's add would let a task that a
        // step adds run in that very pass, and with a delay of 0 the function would run before the frame ends.
        pipeline->lyr::pipeline::Pipeline::Base::add(
            lyr::pipeline::StepInsertion(lyr::pipeline::PIT_End, lyr::Maybe<lyr::String>(), task));
    });
}

Callable* addNodeToLastScene(Game* game)
{
    return new VoidLambda<lyr::Maybe<lyr::SceneNode*>>([game](const lyr::Maybe<lyr::SceneNode*>& argument) {
        // The node is checked first, so a missing one is reported even when there are no scenes.
        lyr::SceneNode* node = nonNull(argument, "_add_node_to_last_scene", "node");
        const lyr::Vector<lyr::SceneBase*>& scenes = game->renderer()->scenes();
        if (!node || scenes.empty()) {
            return;
        }
        // The list holds scene bases. If the last one is of another kind than lyr::Scene, the node
        // is not added, and an earlier scene is not tried instead.
        if (auto* scene = dynamic_cast<lyr::Scene*>(scenes.back())) {
            scene->addNode(node);
        }
    });
}

// The number returned is the handle that scriptedCancelLoopedSound expects, so a script has to
// keep it to stop the sound.
Callable* scriptedPlayLoopedSound(Game* game)
{
    return new RetLambda<int, lyr::String>(
        [game](const lyr::String& name) { return game->scriptedPlayLoopedSound(name); });
}

Callable* scriptedCancelLoopedSound(Game* game)
{
    return new VoidLambda<int>([game](int handle) { game->scriptedCancelLoopedSound(handle); });
}

Callable* setAnimationParentFolder(Game* game)
{
    return new VoidLambda<lyr::Maybe<Animation*>, lyr::String>(
        [game](const lyr::Maybe<Animation*>& argument, const lyr::String& folderName) {
            // A null animation is what the scripts give for a missing one: nothing to do, nothing to report.
            Animation* animation = argument.exists() ? argument.value() : nullptr;
            if (!animation) {
                return;
            }
            // An unknown folder leaves the animation with the parent it had.
            if (lyr::resource::Folder* folder = findFolder(game->renderer(), folderName)) {
                animation->setParentFolder(folder);
            }
        });
}

// Only appends names; the loading is done by Game::initContext once main.js has finished. Order
// and duplicates are kept, so a name queued twice is loaded twice.
Callable* enqueueJSFiles(Game* game)
{
    return new VoidLambda<lyr::Vector<lyr::String>>([game](const lyr::Vector<lyr::String>& names) {
        lyr::Vector<lyr::String>& queue = game->queuedScriptFiles();
        queue.insert(queue.end(), names.begin(), names.end());
    });
}

} // namespace game::natives
