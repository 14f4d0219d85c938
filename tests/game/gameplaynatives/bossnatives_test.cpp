// The gameplay natives for the bosses and the second boss's background node, called from script on a Game's
// context, with test bosses registered with the process's boss factory.
#include "describe.h"
#include "gameplaynativetesting.h"

#include "game/book.h"
#include "game/bosses/boss.h"
#include "game/bosses/bossfactory.h"
#include "game/bosses/bosslist.h"
#include "game/bosses/oculmorth.h"
#include "sfx/circulatespanningsprite.h"
#include "sfx/movinghieroglyphs.h"
#include "sfx/spanningsprite.h"
#include "sfx/vesk2bossbknode.h"

#include "animations/animationsinstance.h"
#include "core/refcountable.h"
#include "db/dbdatabase.h"
#include "p2d/body.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "tests/support/testboss.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using gametesting::LogCapture;
using gametesting::describe::color;
using gametesting::describe::list;

using lyrtest::TestBoss;

/// A scene whose node walk a test holds open: additions are queued meanwhile.
class WalkedScene : public lyr::Scene
{
public:
    // From here until endWalk() an added node waits in the queue and objectCount() does not grow.
    void beginWalk() { lockChanges(); }
    void endWalk()
    {
        // The lock is lifted before the queue is worked off, so the waiting additions can enter
        // the scene.
        unlockChanges();
        performQueuedActions();
    }
};

// Fixture whose two boss names produce TestBoss objects, which write the operations they receive
// into one shared list of notes. A test runs script code and then compares takeNotes() with what
// should have arrived, so it sees both which boss was reached and with what arguments.
class BossNatives : public gametesting::GameplayNativeTest
{
protected:
    void SetUp() override
    {
        GameplayNativeTest::SetUp();
        for (const char* name : {"Ombrask", "OculMorth"}) {
            // The process must exist before makers can be registered, so this follows the base
            // set-up. The lambda copies the pointer to the name, a literal that outlives the loop,
            // and hands each boss the address of the fixture's notes.
            process->bossFactory()->registerMaker(name, [this, name] { return new TestBoss(name, &notes); });
        }
    }
    const lyr::Vector<game::bosses::Boss*>& bosses() { return process->bossList()->bosses(); }
    // The cast is unchecked: use it only with an index inside the list and with bosses made by the
    // makers registered above.
    TestBoss* boss(size_t index) { return static_cast<TestBoss*>(bosses()[index]); }
    std::vector<std::string> takeNotes()
    {
        std::vector<std::string> taken;
        // Swapping leaves the member empty, so the next call returns just what was noted since
        // this one.
        taken.swap(notes);
        return taken;
    }
    /// The names of the bosses in the list, in order.
    std::string names()
    {
        std::string out;
        for (game::bosses::Boss* b : bosses()) {
            // The comma goes in front of every name but the first, so an empty list gives an empty
            // string.
            out += (out.empty() ? "" : ",") + std::string(b->name());
        }
        return out;
    }

    std::vector<std::string> notes;
};

// The index is the boss's position in the list, counted from the last start_filling_boss_list().
TEST_F(BossNatives, SpawnedBossesAreIndexedInOrderFromTheLastEmptying)
{
    run("spawn_boss('Ombrask'); spawn_boss('OculMorth');");
    ASSERT_EQ(names(), "Ombrask,OculMorth");
    for (game::bosses::Boss* b : bosses()) {
        EXPECT_EQ(b->gameplayProcess(), process);
        // The list's reference only.
        EXPECT_EQ(b->refsCount(), 1);
    }
    // Set in reverse order, so that the values can only end up right if the index, not the order
    // of the calls, picks the boss.
    run("set_boss_life(1, 150); set_boss_life(0, 300);");
    EXPECT_EQ(boss(0)->life(), 300);
    EXPECT_EQ(boss(1)->life(), 150);

    // An unknown name adds nothing.
    run("spawn_boss('Nobody'); spawn_boss('ombrask');");
    // Names are matched with their case: 'ombrask' is as unknown as 'Nobody', and neither raises a
    // script error.
    EXPECT_EQ(names(), "Ombrask,OculMorth");

    run("start_filling_boss_list(); spawn_boss('OculMorth');");
    // Emptying the list restarts the numbering: OculMorth was at 1 before and is now at 0.
    ASSERT_EQ(names(), "OculMorth");
    run("set_boss_max_life(0, 90)");
    EXPECT_EQ(boss(0)->maxLife(), 90);
}

// Each case names one boss by index and expects one note from that boss, which also shows that the
// other boss received nothing.
TEST_F(BossNatives, EveryBossNativeReachesTheBossAtItsIndex)
{
    run("spawn_boss('Ombrask'); spawn_boss('OculMorth');");
    // Drops whatever the spawning noted, so the first case starts from an empty list.
    takeNotes();
    // These references keep the sprites alive while the script's globals point to them.
    std::vector<lyr::Ref<lyr::Sprite2D>> sprites;
    for (const char* name : {"s1", "s2", "s3"}) {
        sprites.push_back(lyr::makeRef<lyr::Sprite2D>());
        setGlobal<lyr::Sprite2D*>(name, sprites.back().get());
    }
    lyr::Ref<lyr::animations::Instance> instance(new lyr::animations::Instance());
    setGlobal<lyr::animations::Instance*>("i1", instance.get());
    lyr::Ref<lyr::p2d::Body> body(new lyr::p2d::Body());
    setGlobal<lyr::p2d::Body*>("b1", body.get());

    struct Case
    {
        const char* code;
        std::string note;
    };
    // For the calls that take an array, the last number of the note is its length, and the indexed
    // ones put the property's index before it: [s1, s2] for property 3 gives "sprites 3 2". The
    // same body given twice counts as two.
    const Case cases[] = {
        {"set_boss_life(1, -5)", "OculMorth setLife -5"},
        {"set_boss_max_life(0, 400)", "Ombrask setMaxLife 400"},
        {"force_boss_action(1, 'rain')", "OculMorth forceExecuteAction rain"},
        {"init_boss_from_sprites(0, [s1, s2, s3])", "Ombrask init 3"},
        {"set_boss_indexed_anim_prop(1, 2, [i1])", "OculMorth instances 2 1"},
        {"set_boss_indexed_sprite_prop(0, 3, [s1, s2])", "Ombrask sprites 3 2"},
        {"set_boss_indexed_phys_body_prop(1, 4, [b1, b1])", "OculMorth bodies 4 2"},
        {"cancel_and_execute_boss_action_now(0, 'dash', function() {})", "Ombrask cancelAndExecuteNow dash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        run(c.code);
        EXPECT_EQ(takeNotes(), std::vector<std::string>{c.note});
    }
    run("set_boss_on_death_callback(1, 'boss_died(2);')");
    // The death callback is stored as script source, not run, and is read back from the boss
    // because it leaves no note.
    EXPECT_EQ(std::string(boss(1)->onDeathCallback()), "boss_died(2);");
    EXPECT_TRUE(boss(0)->onDeathCallback().empty());
}

TEST_F(BossNatives, AnIndexPastTheListIsAScriptErrorAndChangesNothing)
{
    run("spawn_boss('Ombrask'); spawn_boss('OculMorth');");
    takeNotes();
    // Every native that takes a boss index is called with one past the two bosses; the remaining
    // arguments have the right types, so the index alone is at fault.
    const char* const calls[] = {
        "set_boss_life(5, 1)",
        "set_boss_max_life(5, 1)",
        "set_boss_on_death_callback(5, 'x')",
        "force_boss_action(5, 'rain')",
        "init_boss_from_sprites(5, [])",
        "set_boss_indexed_anim_prop(5, 0, [])",
        "set_boss_indexed_sprite_prop(5, 0, [])",
        "set_boss_indexed_phys_body_prop(5, 0, [])",
        "cancel_and_execute_boss_action_now(5, 'dash', function() {})",
    };
    for (const char* code : calls) {
        SCOPED_TRACE(code);
        EXPECT_EQ(error(code), "Error: Boss index 5 is out of range");
    }
    // A negative index reads as a huge one; the index is checked after the other arguments.
    EXPECT_EQ(error("set_boss_life(-1, 1)"), "Error: Boss index 4294967295 is out of range");
    // With two bosses, 2 is the first index that is out of range.
    EXPECT_EQ(error("set_boss_life(2, 1)"), "Error: Boss index 2 is out of range");
    // Both arguments are bad here, and the type error wins because the types are checked first.
    EXPECT_EQ(error("set_boss_life(5, 'one')"),
              "TypeError: Invalid type passed for argument #2. Argument #2 must have type int");
    EXPECT_TRUE(takeNotes().empty());
    // A boss starts with life 0, so 0 shows that none of the refused values arrived.
    EXPECT_EQ(boss(0)->life(), 0);
    EXPECT_EQ(boss(1)->life(), 0);
    EXPECT_TRUE(boss(1)->onDeathCallback().empty());

    // With no boss at all.
    run("start_filling_boss_list()");
    // In an empty list even index 0 is refused.
    EXPECT_EQ(error("force_boss_action(0, 'rain')"), "Error: Boss index 0 is out of range");

    // Outside an evaluation (a boss's callback) the error reaches no script: it is logged at CRITICAL and the
    // function goes on.
    run("spawn_boss('Ombrask'); var reached = false;"
        "cancel_and_execute_boss_action_now(0, 'dash', function() { set_boss_life(7, 1); reached = true; });");
    LogCapture log;
    // The function is called from C++ here, with no script above it that could catch the error.
    boss(0)->completeAction();
    const auto critical = log.atLeast(lyr::log::CRITICAL);
    ASSERT_EQ(critical.size(), 1u);
    EXPECT_EQ(critical[0].text, "Boss index 7 is out of range");
    // text() expects a string, so the boolean is joined to an empty one. "true" proves that the
    // statement after the failed call still ran.
    EXPECT_EQ(text("'' + reached"), "true");
}

TEST_F(BossNatives, TheActionsFunctionRunsWhenTheActionCompletes)
{
    run("spawn_boss('Ombrask'); spawn_boss('OculMorth');");
    // The function keeps its own bytecode: the script's value may be collected meanwhile, and it sees the globals,
    // not the locals around it.
    run("var done = []; (function() { var local = 1;"
        "  cancel_and_execute_boss_action_now(1, 'dash', function() {"
        "    done.push(typeof local === 'undefined' ? 'global' : 'local'); });"
        "})();");
    // The function expression has no script variable holding it, so a collection now would break a
    // boss that relied on the script's value.
    collectGarbage();
    // Nothing has run yet: handing over the function does not call it, completing the action does.
    EXPECT_EQ(text("done.join()"), "");
    boss(1)->completeAction();
    EXPECT_EQ(text("done.join()"), "global");

    // A function that throws is logged at CRITICAL; the boss goes on with its next action.
    run("cancel_and_execute_boss_action_now(1, 'slam', function() { throw new Error('action script broke'); })");
    {
        // The inner block ends this capture before the next action is tried.
        LogCapture log;
        boss(1)->completeAction();
        const auto critical = log.atLeast(lyr::log::CRITICAL);
        ASSERT_EQ(critical.size(), 1u);
        EXPECT_NE(critical[0].text.find("action script broke"), std::string::npos);
    }
    // Shows that the earlier failure left the boss and the context able to run another function.
    run("cancel_and_execute_boss_action_now(1, 'rest', function() { done.push('rest'); })");
    boss(1)->completeAction();
    EXPECT_EQ(text("done.join()"), "global,rest");
}

TEST_F(BossNatives, LifetimeOfBossesAndTheirFunctions)
{
    // A boss whose action empties the list is held until its operation returns.
    run("spawn_boss('Ombrask');");
    // The callback runs inside forceExecuteAction and enters the script again. Emptying the list
    // there drops the list's reference, the only one a spawned boss has, so the native must hold
    // its own until the operation returns.
    boss(0)->onAction = [this] { run("start_filling_boss_list()"); };
    run("force_boss_action(0, 'vanish')");
    EXPECT_TRUE(bosses().empty());
    // The note is complete, although the boss had left the list by the time the call returned.
    EXPECT_EQ(takeNotes(), std::vector<std::string>{"Ombrask forceExecuteAction vanish"});

    // A boss that outlives the game calls its function into no context.
    run("spawn_boss('OculMorth'); var ran = false;"
        "cancel_and_execute_boss_action_now(0, 'dash', function() { ran = true; });");
    // This second reference keeps the boss alive when the game and its list are gone.
    lyr::Ref<TestBoss> survivor(boss(0));
    delete game;
    // Cleared so that the fixture's tear-down does not meet a pointer to the deleted game.
    game = nullptr;
    LogCapture log;
    // The context is gone, so the function is skipped quietly, without even a warning; the
    // variable 'ran' went with it and can no longer be asked.
    survivor->completeAction();
    EXPECT_TRUE(log.atLeast(lyr::log::WARNING).empty());
}

// The text is split at commas, blanks and line breaks around a part are dropped, and a part counts
// only if it is all digits and fits an int. If no part is left, the result is [1]. A database
// without the property gives an empty list instead.
TEST_F(BossNatives, BossLifeValuesOfTheLevelDatabase)
{
    game::Chapter chapter;
    chapter.m_levels = lyr::Vector<lyr::String>{"levels/first.json", "levels/second.json"};
    game->book().m_chapters.push_back(chapter);
    // Level 1 of the first chapter is "levels/second.json", the name under which each case adds
    // its database.
    process->setCurrentLevel(1);

    struct Case
    {
        const char* name;
        const char* hps;  // null: no property; "<unloaded>": no database
        std::string expected;
    };
    // In the first case "300 " and " 150 " are trimmed and kept, while the empty part and "x" are
    // skipped. "1 2" is skipped as a whole, not read as 1 or 12, because of the blank between its
    // digits.
    const Case cases[] = {
        {"numbers between blanks, line breaks and empty parts", "300 ,\r\n 150 ,,x", "[300,150]"},
        {"letters only", "abc,def", "[1]"},
        {"a sign is not a digit", "-5", "[1]"},
        {"a number with a sign among others", "+7, 8", "[8]"},
        {"empty text", "", "[1]"},
        {"a number past int", "99999999999, 20", "[20]"},
        {"digits inside a part", "1 2, 3", "[3]"},
        {"no property", nullptr, "[]"},
        {"database not loaded", "<unloaded>", "[1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lyr::Ref<lyr::db::Database> database(new lyr::db::Database());
        if (c.hps && std::string(c.hps) != "<unloaded>") {
            // Serializing adds the quotes and escapes the line breaks, which could not stand
            // unescaped inside a JSON string.
            const std::string value = picojson::value(std::string(c.hps)).serialize();
            ASSERT_TRUE(database->load(R"({"properties":{"boss_hps":{"type":"lyr::String","value":)" + value +
                                       R"(}},"tables":{}})"));
        }
        // A null text still counts as loaded: the database is added, but without the property.
        // Only the "<unloaded>" case leaves it out.
        const bool loaded = !c.hps || std::string(c.hps) != "<unloaded>";
        if (loaded) {
            ASSERT_TRUE(renderer.addDatabase("levels/second.json", database.get()));
        }
        EXPECT_EQ(list(value<lyr::Vector<int>>("get_boss_hps()")), c.expected);
        // Removed after each case, so that the next one can add its own database under the same
        // name.
        renderer.removeDatabase("levels/second.json");
    }

    // No level at the process's indices: as for a database not loaded.
    lyr::Ref<lyr::db::Database> database(new lyr::db::Database());
    ASSERT_TRUE(database->load(R"({"properties":{"boss_hps":{"type":"lyr::String","value":"5"}},"tables":{}})"));
    ASSERT_TRUE(renderer.addDatabase("levels/second.json", database.get()));
    // Confirms that this database is found and gives [5], so the [1] results below come from the
    // missing level.
    EXPECT_EQ(list(value<lyr::Vector<int>>("get_boss_hps()")), "[5]");
    // The chapter has levels 0 and 1, so 2 is just past its end.
    process->setCurrentLevel(2);
    EXPECT_EQ(list(value<lyr::Vector<int>>("get_boss_hps()")), "[1]");
    game->book().m_chapters.clear();
    // Index 0 fails as well now, because there is no chapter left to hold it.
    process->setCurrentLevel(0);
    EXPECT_EQ(list(value<lyr::Vector<int>>("get_boss_hps()")), "[1]");
}

TEST_F(BossNatives, BackgroundNodeHandsOutItsSpritesUntilItIsReplaced)
{
    sfx::Vesk2BossBKNode* first = process->vesk2BossBKNode();
    ASSERT_NE(first, nullptr);
    // Keeps the first node alive across the reset, both for reading its sprites and so that the
    // new node cannot be placed at the same address, which would upset the comparison of the two
    // pointers.
    lyr::Ref<sfx::Vesk2BossBKNode> held(first);
    run("var ground = _vesk2_boss_bk_node_ground(); var pyramid = _vesk2_boss_bk_node_pyramid();"
        "var lightning = _vesk2_boss_bk_get_lightning_sprites();");
    EXPECT_EQ(value<lyr::Sprite2D*>("ground"), first->ground());
    EXPECT_EQ(value<lyr::Sprite2D*>("pyramid"), first->pyramid());
    const auto lightning = value<lyr::Vector<lyr::Sprite2D*>>("lightning");
    ASSERT_EQ(lightning.size(), 5u);
    EXPECT_EQ(lightning, first->lightningSprites());
    // The process and the test: the script holds the sprites, not the node.
    EXPECT_EQ(held->refsCount(), 2);

    // The process lets go of the old node; the script's sprites stay alive through their own references.
    run("_vesk2_boss_bk_node_reset()");
    sfx::Vesk2BossBKNode* second = process->vesk2BossBKNode();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(held->refsCount(), 1);
    EXPECT_EQ(value<lyr::Sprite2D*>("_vesk2_boss_bk_node_ground()"), second->ground());
    EXPECT_EQ(value<lyr::Sprite2D*>("_vesk2_boss_bk_node_pyramid()"), second->pyramid());
    EXPECT_EQ(value<lyr::Vector<lyr::Sprite2D*>>("_vesk2_boss_bk_get_lightning_sprites()"),
              second->lightningSprites());
    // The variable still names the old ground; a reset does not redirect sprites already handed
    // out.
    EXPECT_NE(value<lyr::Sprite2D*>("ground"), second->ground());
    // Read before the node is released, since 'first' must not be used afterwards.
    lyr::Sprite2D* oldGround = first->ground();
    held = nullptr;
    EXPECT_EQ(value<lyr::Sprite2D*>("ground"), oldGround);
    // Calling a method shows that the sprite still works without its node; clearing the variables
    // then lets the collection release the three values.
    run("ground.setVisible(false); lightning = null; ground = null; pyramid = null;");
    collectGarbage();
}

TEST_F(BossNatives, BackgroundNodeSettersReachTheCurrentNode)
{
    lyr::Ref<lyr::Scene> scene = lyr::makeRef<lyr::Scene>();
    renderer.addScene(scene.get());
    setGlobal<lyr::Scene*>("scene", scene.get());
    lyr::Ref<sfx::SpanningSprite> sky(new sfx::SpanningSprite());
    lyr::Ref<sfx::CirculateSpanningSprite> circulation(new sfx::CirculateSpanningSprite());
    lyr::Ref<sfx::MovingHieroglyphs> hieroglyphs(new sfx::MovingHieroglyphs());
    setGlobal<sfx::SpanningSprite*>("sky", sky.get());
    setGlobal<sfx::CirculateSpanningSprite*>("circulation", circulation.get());
    setGlobal<sfx::MovingHieroglyphs*>("hieroglyphs", hieroglyphs.get());

    // The two colour calls take different forms, a plain object with r, g, b and a, and a
    // lyr.AColor. The reset comes first so that the later calls have to reach the new node.
    run("_vesk2_boss_bk_node_reset();"
        "_add_vesk2_boss_bk_node_to_scene(scene);"
        "_vesk2_boss_bk_set_color_immediately({r: 10, g: 20, b: 30, a: 40});"
        "_vesk2_boss_bk_transition_to_color(new lyr.AColor(50, 60, 70, 80));"
        "_vesk2_boss_bk_set_transition_time(1250);"
        "_vesk2_boss_bk_set_sky_node(sky);"
        "_vesk2_boss_bk_set_sky_circulation(circulation);"
        "_vesk2_boss_bk_set_moving_hieroglyphs(hieroglyphs);");
    sfx::Vesk2BossBKNode* node = process->vesk2BossBKNode();
    // color() gives the target of the transition, while the ground sprite carries the colour shown
    // at the moment.
    EXPECT_EQ(color(node->color()), "rgba(50,60,70,80)");
    EXPECT_EQ(color(node->ground()->color()), "rgba(10,20,30,40)") << "until a frame blends it";
    EXPECT_EQ(node->transitionTime(), 1250.0);
    EXPECT_EQ(node->skyNode(), sky.get());
    EXPECT_EQ(node->skyCirculation(), circulation.get());
    EXPECT_EQ(node->movingHieroglyphs(), hieroglyphs.get());
    // Half of the transition: the ground and the sky show the half blend.
    clock.advance(625);
    // 625 of 1250 is half the way, so red goes from 10 to 10 + (50 - 10) / 2 = 30, and the other
    // channels likewise move by 20.
    node->render();
    EXPECT_EQ(color(node->ground()->color()), "rgba(30,40,50,60)");
    EXPECT_EQ(color(sky->color()), "rgba(30,40,50,60)");

    // The node holds its children: the script and the test may let go of them.
    run("sky = null; circulation = null; hieroglyphs = null;");
    collectGarbage();
    // The node and the test; the script's reference went with the collection.
    EXPECT_EQ(sky->refsCount(), 2);
    sfx::SpanningSprite* held = sky.get();
    sky = nullptr;
    EXPECT_EQ(held->refsCount(), 1);
    // The sky held only by the node, handed over again: it stays alive through the next frame.
    setGlobal<sfx::SpanningSprite*>("again", held);
    // The sky is replaced by itself while the node may be its last holder. Releasing the old child
    // before taking the new one would destroy it in between.
    run("_vesk2_boss_bk_set_sky_node(again); again = null;");
    collectGarbage();
    // This completes the 1250 of the transition, so the next frame shows the target colour.
    clock.advance(625);
    node->render();
    ASSERT_EQ(node->skyNode(), held);
    EXPECT_EQ(color(held->color()), "rgba(50,60,70,80)");
    EXPECT_EQ(held->refsCount(), 1);

    // A reset releases the old node's parts.
    circulation = lyr::Ref<sfx::CirculateSpanningSprite>(node->skyCirculation());
    // The node and the test again, before the node is released.
    EXPECT_EQ(circulation->refsCount(), 2);
    // The scene holds the node too. Without this the old node would survive the reset and keep its
    // reference to the circulation.
    scene->clear();
    run("_vesk2_boss_bk_node_reset()");
    EXPECT_EQ(circulation->refsCount(), 1);
    EXPECT_EQ(process->vesk2BossBKNode()->skyCirculation(), nullptr);

    // Null is refused as a wrong type, before any node is touched.
    EXPECT_EQ(error("_vesk2_boss_bk_set_sky_node(null)"),
              "TypeError: Invalid type passed for argument #1. Argument #1 must have type sfx::SpanningSprite *");
    renderer.removeScene(scene.get());
}

TEST_F(BossNatives, BackgroundNodeJoinsAWalkedSceneAfterTheWalk)
{
    lyr::Ref<WalkedScene> scene = lyr::makeRef<WalkedScene>();
    setGlobal<lyr::Scene*>("scene", scene.get());
    sfx::Vesk2BossBKNode* node = process->vesk2BossBKNode();

    scene->beginWalk();
    run("_add_vesk2_boss_bk_node_to_scene(scene)");
    // The script call succeeds during the walk, but the node is still waiting in the queue.
    EXPECT_EQ(scene->objectCount(), 0u);
    scene->endWalk();
    ASSERT_EQ(scene->objectCount(), 1u);
    EXPECT_EQ(scene->objects()[0], node);

    // After a reset the new node is the one added; the scene keeps the old one it holds.
    run("_vesk2_boss_bk_node_reset(); _add_vesk2_boss_bk_node_to_scene(scene);");
    ASSERT_EQ(scene->objectCount(), 2u);
    EXPECT_EQ(scene->objects()[1], process->vesk2BossBKNode());
    // The old node is held by the scene alone now that the process has moved on to the new one.
    EXPECT_EQ(scene->objects()[0]->refsCount(), 1);

    LogCapture log;
    run("_add_vesk2_boss_bk_node_to_scene(null)");
    // A null scene gets through the type check, unlike a null sky node, and is answered with a
    // warning instead of a script error.
    EXPECT_EQ(scene->objectCount(), 2u);
    const auto warnings = log.atLeast(lyr::log::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, "_add_vesk2_boss_bk_node_to_scene: the scene is null; nothing is done");
}

/// The process's own factory, no test makers.
class FactoryBossNatives : public gametesting::GameplayNativeTest
{
};

TEST_F(FactoryBossNatives, TheSecondBossOfTheLevelScriptIsMadeAndOpensItsSequence)
{
    // The boss takes its settings from this global object, so it is defined before the boss is
    // spawned. toggleYellowState leaves a mark in 'opened' that the test can read later.
    run("var game = {OculMorthBossFight: {invincibilityTime: 800, invincibilityTransitions: 8,"
        " playerDamageScoreBonus: 120, toggleYellowState: function() { game.opened = true; }}};");
    // Starts before the boss is made, so that its opening step is captured.
    LogCapture log;
    run("start_filling_boss_list(); spawn_boss('OculMorth'); set_boss_max_life(0, 30); set_boss_life(0, 30);"
        " init_boss_from_sprites(0, []);");
    ASSERT_EQ(process->bossList()->bosses().size(), 1u);
    // The cast succeeds only for the game's own boss class, which tells it apart from a test boss.
    auto* boss = dynamic_cast<game::bosses::OculMorth*>(process->bossList()->bosses()[0]);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->gameplayProcess(), process);
    EXPECT_EQ(boss->life(), 30);
    EXPECT_EQ(boss->invincibilityTime(), 800);
    // The sequence holds 19 steps, of which the log below shows just the first as performed.
    EXPECT_EQ(boss->actionSequence().size(), 19u);
    EXPECT_EQ(text("String(game.opened)"), "true") << "its first step ran";
    std::vector<std::string> performed;
    for (const auto& line : log.lines()) {
        // Keeps the lines that begin with this prefix, so other log output does not disturb the
        // comparison.
        if (line.text.rfind("Performing ", 0) == 0) {
            performed.push_back(line.text);
        }
    }
    // Exactly one entry: the boss opens its sequence at once but does not run on into the second
    // step.
    EXPECT_EQ(performed, std::vector<std::string>{"Performing transition_to_5_down_eyes"});
}

} // namespace
