/*
 * Lets scripts create and steer bosses, read the boss life values of a level and drive a boss
 * background node. Natives that act on an existing boss share one callable class, which resolves a
 * boss index against the process's list at call time, so bosses must be spawned before an index
 * can name them. Apart from the reset, the background natives fetch the node on each call and do
 * nothing, or return null or an empty list, when there is none. Every callable holds a plain
 * pointer to the process, which must outlive it.
 */
#include "game/gameplaynatives/bossnatives.h"

#include "game/book.h"
#include "game/bosses/boss.h"
#include "game/bosses/bosslist.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/natives/nullablearguments.h"
#include "sfx/circulatespanningsprite.h"
#include "sfx/movinghieroglyphs.h"
#include "sfx/spanningsprite.h"
#include "sfx/vesk2bossbknode.h"

#include "animations/animationsinstance.h"
#include "core/color.h"
#include "core/lyrstring.h"
#include "core/refcountable.h"
#include "core/vector.h"
#include "db/dbdatabase.h"
#include "jsglue/callables.h"
#include "jsglue/compiledfunction.h"
#include "log/log.h"
#include "p2d/body.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <fmt/format.h>

#include <charconv>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace game::gameplaynatives
{

namespace
{

using ::jsglue::Callable;
using ::jsglue::CompiledFunction;
using ::jsglue::RetLambda;
using ::jsglue::VoidLambda;
using game::bosses::Boss;
using lyr::String;
using Sprites = lyr::Vector<lyr::Sprite2D*>;

/// A native whose first argument is a boss index: the arguments are checked first, then the index against the
/// process's boss list; the boss is held while its operation runs, which may empty the list.
template <typename... A>
class BossCallable : public ::jsglue::FunctionCallable
{
public:
    using Function = std::function<void(Boss*, const A&...)>;

    BossCallable(GameplayProcess* process, Function f) : m_process(process), m_f(std::move(f)) {}

    // The boss index counts as one argument: a callable over int and Sprites needs 1 + 2 = 3, one
    // over String needs 2.
    int requiredArguments() override { return 1 + static_cast<int>(sizeof...(A)); }
    Callable* clone() override { return new BossCallable(m_process, m_f); }
    std::pair<int, bool> canBeCalled(::jsglue::Context* c) override
    {
        // Uses the same type list that _call converts, index included; the two must be changed
        // together.
        return ::jsglue::internal::score<false, void, unsigned int, A...>(c);
    }
    int _call(::jsglue::Context* c) override
    {
        ::jsglue::internal::Arguments<unsigned int, A...> arguments(c);
        // The index is read on its own because the range test needs it before apply runs the
        // operation.
        const unsigned int index = ::jsglue::GetValue<unsigned int>::perform(c, 0).value();
        const lyr::Vector<Boss*>& bosses = m_process->bossList()->bosses();
        // With three bosses, indexes 0 to 2 pass and 3 fails; with an empty list every index
        // fails. The index is unsigned, so no test for negative values is needed.
        if (index >= bosses.size()) {
            const std::string message = fmt::format("Boss index {0} is out of range", index);
            // Outside an evaluation (a callback of a step or a boss) the error reaches no script: it is logged.
            if (!c->isEvaluating()) {
                lyr::log::Log::ref()->critical(message);
            }
            // The exception thrown next leaves _call before a boss is held, so m_f never runs for
            // a bad index.
            c->throwError(message);
            throw ::jsglue::ArgumentException();
        }
        lyr::Ref<Boss> boss(bosses[index]);
        arguments.apply([this, &boss](unsigned int, const A&... values) { m_f(boss.get(), values...); });
        return 0;
    }

private:
    // Not owned; clones share the same pointer.
    GameplayProcess* m_process;
    // Gets the boss in place of the index, followed by the remaining arguments.
    Function m_f;
};

// The types A cannot be deduced from f, so callers spell out those that follow the index, as in
// bossCallable<int>; the lambda then converts to the matching std::function.
template <typename... A>
Callable* bossCallable(GameplayProcess* process, typename BossCallable<A...>::Function f)
{
    return new BossCallable<A...>(process, std::move(f));
}

/// The name of the database of the level the process shows in the book; false when the book has no such level.
bool levelName(const GameplayProcess* process, String& name)
{
    const game::Book& book = process->game()->book();
    const int chapter = process->placeShown().chapter;
    const int level = process->placeShown().level;
    // Chapter and level count from zero and are both checked before they are used as an index. On
    // failure name is left untouched.
    if (chapter < 0 || static_cast<size_t>(chapter) >= book.m_chapters.size()) {
        return false;
    }
    const lyr::Vector<String>& levels = book.m_chapters[chapter].m_levels;
    // The limit is the level count of this chapter, so a level number valid in one chapter can
    // fail in another.
    if (level < 0 || static_cast<size_t>(level) >= levels.size()) {
        return false;
    }
    name = levels[level];
    return true;
}

/// The boss life values of the level's "boss_hps" text: parts between commas, line breaks removed, blanks trimmed;
/// parts that are not plain decimal numbers within int are skipped; [1] when none is left.
lyr::Vector<int> bossHps(const GameplayProcess* process)
{
    String name;
    // The condition runs first, so name is filled before database(name) reads it. A level that is
    // not in the book ends up as a null database too.
    lyr::db::Database* database = levelName(process, name) ? process->game()->renderer()->database(name) : nullptr;
    if (!database) {
        return {1};
    }
    // A database without the property gives an empty list, which a caller can tell apart from the
    // [1] returned for a missing database or for text with no usable number.
    if (!database->propertyByName("boss_hps")) {
        return {};
    }
    String text = database->getProperty<String>("boss_hps").valueOr(String());
    // Line breaks are deleted, not treated as separators: "10,\n20" gives 10 and 20, but "10\n20"
    // becomes the single value 1020.
    text.removeAllOccurrences("\r");
    text.removeAllOccurrences("\n");
    lyr::Vector<int> values;
    // Each part is a copy, so trimming it leaves the split result alone. SkipEmpty drops the gap
    // in "5,,7", which gives 5 and 7.
    for (String part : text.split(',', String::SkipEmpty)) {
        part.trim();
        int value = 0;
        if (!part.isNumeric()) {
            continue;
        }
        const char* end = part.data() + part.size();
        const auto [at, failure] = std::from_chars(part.data(), end, value);
        // Both tests are needed: a number too large for int sets failure, while text with a tail
        // stops the conversion before end. Thus "100, 250, 99999999999" yields [100, 250].
        if (failure == std::errc() && at == end) {
            values.push_back(value);
        }
    }
    if (values.empty()) {
        values.push_back(1);
    }
    return values;
}

// May return null; callers test the result before using it.
sfx::Vesk2BossBKNode* backgroundNode(GameplayProcess* process)
{
    return process->vesk2BossBKNode();
}

} // namespace

// Bosses.

Callable* getBossHps(GameplayProcess* process)
{
    // The text is read and parsed again on each call, so the result follows the level shown at
    // that moment.
    return new RetLambda<lyr::Vector<int>>([process] { return bossHps(process); });
}

Callable* startFillingBossList(GameplayProcess* process)
{
    return new VoidLambda<>([process] { process->bossList()->startFillingBossList(); });
}

Callable* spawnBoss(GameplayProcess* process)
{
    return new VoidLambda<String>([process](const String& name) {
        // When no boss can be made for the name, nothing is added to the list and the script gets
        // no return value to tell it so.
        if (Boss* boss = process->tryMakeBoss(name)) {
            // Set before the boss joins the list, so a boss reached through an index already knows
            // its process.
            boss->setGameplayProcess(process);
            process->bossList()->addBoss(boss);
        }
    });
}

Callable* setBossLife(GameplayProcess* process)
{
    // A script call with the arguments 0 and 50 passes 50 to setLife of the first boss in the
    // list.
    return bossCallable<int>(process, [](Boss* boss, const int& life) { boss->setLife(life); });
}

Callable* setBossMaxLife(GameplayProcess* process)
{
    return bossCallable<int>(process, [](Boss* boss, const int& maxLife) { boss->setMaxLife(maxLife); });
}

Callable* setBossOnDeathCallback(GameplayProcess* process)
{
    return bossCallable<String>(process,
                                [](Boss* boss, const String& script) { boss->setOnDeathCallback(script); });
}

Callable* forceBossAction(GameplayProcess* process)
{
    return bossCallable<String>(process,
                                [](Boss* boss, const String& action) { boss->forceExecuteAction(action); });
}

Callable* initBossFromSprites(GameplayProcess* process)
{
    return bossCallable<Sprites>(process, [](Boss* boss, const Sprites& sprites) { boss->init(sprites); });
}

Callable* setBossIndexedAnimProp(GameplayProcess* process)
{
    using Instances = lyr::Vector<lyr::animations::Instance*>;
    // The list type decides which values setIndexedProperty receives; the two natives below do the
    // same with sprites and bodies.
    return bossCallable<int, Instances>(process, [](Boss* boss, const int& property, const Instances& instances) {
        boss->setIndexedProperty(property, instances);
    });
}

Callable* setBossIndexedSpriteProp(GameplayProcess* process)
{
    return bossCallable<int, Sprites>(process, [](Boss* boss, const int& property, const Sprites& sprites) {
        boss->setIndexedProperty(property, sprites);
    });
}

Callable* setBossIndexedPhysBodyProp(GameplayProcess* process)
{
    using Bodies = lyr::Vector<lyr::p2d::Body*>;
    return bossCallable<int, Bodies>(process, [](Boss* boss, const int& property, const Bodies& bodies) {
        boss->setIndexedProperty(property, bodies);
    });
}

Callable* cancelAndExecuteBossActionNow(GameplayProcess* process)
{
    return bossCallable<String, CompiledFunction>(
        process, [process](Boss* boss, const String& action, const CompiledFunction& onDone) {
            // done keeps its own bytecode copy and runs it on the game's context through the callback protocol,
            // which logs an error at CRITICAL; a context gone meanwhile runs nothing.
            lyr::jsglue::Context* context = process->game()->context();
            // A weak reference does not keep the context alive; it only lets the callback find out
            // whether the raw context pointer may still be used.
            std::weak_ptr<const void> alive = context->liveness();
            CompiledFunction function(onDone);
            // Everything is captured by value, because the callback may run after this native has
            // returned and its locals are gone.
            boss->cancelAndExecuteNow(action, [context, alive, function]() {
                // Must come before CallbackCall, which takes the raw context pointer.
                if (alive.expired() || function.empty()) {
                    return;
                }
                ::jsglue::CallbackCall call(context);
                call.call(function, __FILE__, __LINE__);
            });
        });
}

// The second boss's background: the node is looked up at every call.

Callable* addVesk2BossBKNodeToScene(GameplayProcess* process)
{
    return new VoidLambda<lyr::Maybe<lyr::Scene*>>([process](const lyr::Maybe<lyr::Scene*>& argument) {
        lyr::Scene* scene = natives::nonNull(argument, "_add_vesk2_boss_bk_node_to_scene", "scene");
        sfx::Vesk2BossBKNode* node = backgroundNode(process);
        // The result of nonNull is still tested, so a null scene adds nothing, and neither does a
        // process without a node.
        if (scene && node) {
            // Queued while the scene walks its nodes, added after the walk.
            scene->addNode(node);
        }
    });
}

Callable* vesk2BossBKNodeGround(GameplayProcess* process)
{
    return new RetLambda<lyr::Sprite2D*>([process]() -> lyr::Sprite2D* {
        sfx::Vesk2BossBKNode* node = backgroundNode(process);
        return node ? node->ground() : nullptr;
    });
}

Callable* vesk2BossBKNodePyramid(GameplayProcess* process)
{
    return new RetLambda<lyr::Sprite2D*>([process]() -> lyr::Sprite2D* {
        sfx::Vesk2BossBKNode* node = backgroundNode(process);
        return node ? node->pyramid() : nullptr;
    });
}

Callable* vesk2BossBKGetLightningSprites(GameplayProcess* process)
{
    return new RetLambda<Sprites>([process] {
        sfx::Vesk2BossBKNode* node = backgroundNode(process);
        // Without a node the script gets an empty list, so a loop over the sprites simply does not
        // run.
        return node ? node->lightningSprites() : Sprites();
    });
}

Callable* vesk2BossBKNodeReset(GameplayProcess* process)
{
    // Goes to the process, not the node. Since the other natives keep no node pointer, they use
    // whatever the process holds after the reset.
    return new VoidLambda<>([process] { process->resetVesk2BossBKNode(); });
}

Callable* vesk2BossBKTransitionToColor(GameplayProcess* process)
{
    return new VoidLambda<lyr::AColor>([process](const lyr::AColor& color) {
        // Without a node the color is dropped, not kept for a node made later; the setters below
        // treat their values the same way.
        if (sfx::Vesk2BossBKNode* node = backgroundNode(process)) {
            node->transitionToColor(color);
        }
    });
}

Callable* vesk2BossBKSetColorImmediately(GameplayProcess* process)
{
    return new VoidLambda<lyr::AColor>([process](const lyr::AColor& color) {
        if (sfx::Vesk2BossBKNode* node = backgroundNode(process)) {
            node->setColorImmediately(color);
        }
    });
}

Callable* vesk2BossBKSetSkyNode(GameplayProcess* process)
{
    return new VoidLambda<sfx::SpanningSprite*>([process](sfx::SpanningSprite* sky) {
        if (sfx::Vesk2BossBKNode* node = backgroundNode(process)) {
            node->setSkyNode(sky);
        }
    });
}

Callable* vesk2BossBKSetSkyCirculation(GameplayProcess* process)
{
    return new VoidLambda<sfx::CirculateSpanningSprite*>([process](sfx::CirculateSpanningSprite* circulation) {
        if (sfx::Vesk2BossBKNode* node = backgroundNode(process)) {
            node->setSkyCirculation(circulation);
        }
    });
}

Callable* vesk2BossBKSetMovingHieroglyphs(GameplayProcess* process)
{
    return new VoidLambda<sfx::MovingHieroglyphs*>([process](sfx::MovingHieroglyphs* hieroglyphs) {
        if (sfx::Vesk2BossBKNode* node = backgroundNode(process)) {
            node->setMovingHieroglyphs(hieroglyphs);
        }
    });
}

Callable* vesk2BossBKSetTransitionTime(GameplayProcess* process)
{
    // The time is passed on without conversion, so the script must give it in the unit the node
    // works with.
    return new VoidLambda<double>([process](double time) {
        if (sfx::Vesk2BossBKNode* node = backgroundNode(process)) {
            node->setTransitionTime(time);
        }
    });
}

} // namespace game::gameplaynatives
