// The boss base and the boss list with test bosses on a Game without a window, timed by a manual clock.
#include "../gameplaytesting.h"

#include "game/bosses/boss.h"
#include "game/bosses/bosslist.h"

#include "db/jsonreaders.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "tests/support/testboss.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

using gametesting::gameplayCalls;
using gametesting::LogCapture;
using lyr::Point2D;
using lyr::p2d::Body;
using lyrtest::TestBoss;

// Test bosses share the notes vector: each call they receive adds a line of the boss's name and
// the method, so a test can compare who was asked and in which order. Reference counts show what
// the list holds: 2 for a boss from listed(), 1 once the list let go.
class BossListTest : public gametesting::GameplayTest
{
protected:
    // The list is reached through process and its bosses point at process and notes, so it is
    // emptied before the base class tears down.
    void TearDown() override
    {
        list()->clear();
        GameplayTest::TearDown();
    }

    game::bosses::BossList* list() { return process->bossList(); }
    /// A boss listed with one reference of the list and one of the test.
    lyr::Ref<TestBoss> listed(const char* name = "TestBoss")
    {
        // The boss comes without a life of its own, so tests that depend on the life set it
        // afterwards.
        lyr::Ref<TestBoss> boss(new TestBoss(name, &notes));
        boss->setGameplayProcess(process);
        list()->addBoss(boss.get());
        return boss;
    }
    // A circle of radius 10 that is in no world until a test adds it. The returned reference keeps
    // it alive while it is registered.
    lyr::Ref<Body> body()
    {
        lyr::Ref<Body> made(new Body());
        made->setShape(new lyr::p2d::Circle(Point2D(0, 0), 10));
        return made;
    }
    // Counts the recorded popup calls named "setTotal", which these tests take as the sign that
    // the level was completed. Before the last boss dies it must be 0, afterwards 1.
    int completions()
    {
        int count = 0;
        for (const auto& call : gameplayCalls().popup) {
            count += call.first == "setTotal" ? 1 : 0;
        }
        return count;
    }

    // Written by the bosses through the pointer they got in listed(). Tests clear it after their
    // set-up, so that only the calls under test remain.
    std::vector<std::string> notes;
};

// Takes lines of exactly WARNING priority, in order. Critical lines are left out, so a test can
// count them separately.
std::vector<std::string> warnings(const LogCapture& log)
{
    std::vector<std::string> found;
    for (const auto& line : log.lines()) {
        if (line.priority == lyr::log::WARNING) {
            found.push_back(line.text);
        }
    }
    return found;
}

// The rows run in order on the same list and build on each other: the third moves the body from A
// to B, and the checks after the loop rely on that.
TEST_F(BossListTest, HitsAreRoutedToTheOwnerOfTheBody)
{
    lyr::Ref<TestBoss> a = listed("A");
    lyr::Ref<TestBoss> b = listed("B");
    // The two bosses answer differently, so the result of a hit also tells which of them was
    // asked.
    a->hitAnswer = true;
    b->hitAnswer = false;
    lyr::Ref<Body> first = body();
    lyr::Ref<Body> unknown = body();
    list()->registerBodyToBoss(first.get(), a.get());
    notes.clear();

    struct Row
    {
        const char* name;
        std::function<void()> arrange;
        Body* hit;
        bool answer;
        std::vector<std::string> notes;
    };
    const Row rows[] = {
        {"an unknown body: false, nobody asked", [] {}, unknown.get(), false, {}},
        {"a body of A: A's own answer", [] {}, first.get(), true, {"A onBossHit"}},
        {"the body registered again for B: B is asked",
         [&] { list()->registerBodyToBoss(first.get(), b.get()); }, first.get(), false, {"B onBossHit"}},
        {"a null body", [] {}, nullptr, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.arrange();
        // Cleared after arrange(), so that only the hit itself can leave notes.
        notes.clear();
        EXPECT_EQ(list()->onBossHit(row.hit), row.answer);
        EXPECT_EQ(notes, row.notes);
    }
    // Registering again replaced the owner and left the list of bosses alone: A owns no body now
    // but is still listed.
    EXPECT_EQ(list()->getByBody(first.get()), b.get());
    EXPECT_EQ(list()->getByBody(unknown.get()), nullptr);
    EXPECT_EQ(list()->bosses().size(), 2u);
}

TEST_F(BossListTest, UnregisteringLeavesTheWorldGroupAfterTheStep)
{
    lyr::Ref<TestBoss> a = listed("A");
    process->recreateWorld();
    // Fetched after recreateWorld(), since an earlier pointer would belong to the world before it.
    lyr::p2d::World* world = process->world();
    lyr::Ref<Body> inWorld = body();
    lyr::Ref<Body> loose = body();
    world->addBodyToGroup("boss", inWorld.get());
    ASSERT_TRUE(world->isBodyInWorld(inWorld.get()));
    list()->registerBodyToBoss(inWorld.get(), a.get());
    list()->registerBodyToBoss(loose.get(), a.get());

    // A body that is not mapped is left alone, in the world too.
    lyr::Ref<Body> unmapped = body();
    // In the same group as the mapped body, so this shows that the mapping decides what
    // unregisterBody() removes, not the group.
    world->addBodyToGroup("boss", unmapped.get());
    list()->unregisterBody(unmapped.get());
    EXPECT_TRUE(world->isBodyInWorld(unmapped.get()));

    list()->unregisterBody(inWorld.get());
    list()->unregisterBody(loose.get());
    // The test asks whether the body left the world only after a step, so the removal may wait for
    // it; do not move the check before the step.
    world->step(1.0 / 60.0);
    EXPECT_FALSE(world->isBodyInWorld(inWorld.get()));
    EXPECT_EQ(list()->getByBody(inWorld.get()), nullptr);
    EXPECT_EQ(list()->getByBody(loose.get()), nullptr);
    EXPECT_EQ(loose->world(), nullptr);
}

// Three bosses are reported dead: one that is not listed, then the two listed ones. Only the death
// that empties the list may complete the level.
TEST_F(BossListTest, DeathsEndTheLevelWithTheLastBoss)
{
    running() = true;
    process->getPlayerStatus()->initial_lives = 5;
    lyr::Ref<TestBoss> a = listed("A");
    lyr::Ref<TestBoss> b = listed("B");
    lyr::Ref<TestBoss> stranger(new TestBoss("C", &notes));
    lyr::Ref<Body> ofStranger = body();
    lyr::Ref<Body> ofA = body();
    // Registering a body does not list its boss, so the stranger owns a body without being counted
    // among the bosses.
    list()->registerBodyToBoss(ofStranger.get(), stranger.get());
    list()->registerBodyToBoss(ofA.get(), a.get());
    a->setLife(-2);
    b->setLife(7);
    // -2 + 7 = 5; a sum that took negative lives as 0 would give 7.
    EXPECT_EQ(list()->totalLife(), 5) << "negative lives count";

    // A boss that is not listed loses its bodies only.
    list()->notifyBossDead(process, stranger.get());
    EXPECT_EQ(list()->getByBody(ofStranger.get()), nullptr);
    // The list held no reference to this boss, so it must not release one: the test's own is the
    // last, and losing it would destroy the boss.
    EXPECT_EQ(stranger->refsCount(), 1);
    EXPECT_EQ(list()->bosses().size(), 2u);
    EXPECT_EQ(completions(), 0);

    list()->notifyBossDead(process, a.get());
    // Down from 2: the list gave its reference back together with the bodies of the boss.
    EXPECT_EQ(a->refsCount(), 1);
    EXPECT_EQ(list()->getByBody(ofA.get()), nullptr);
    EXPECT_EQ(completions(), 0) << "one boss is left";
    EXPECT_TRUE(list()->hasActiveBosses());

    list()->notifyBossDead(process, b.get());
    EXPECT_EQ(completions(), 1);
    EXPECT_FALSE(list()->hasActiveBosses());
    EXPECT_EQ(list()->totalLife(), 0);
    // Told again: it is not listed any more.
    list()->notifyBossDead(process, b.get());
    // The list is empty at this point too, but the report removed nobody, so the level is not
    // completed a second time.
    EXPECT_EQ(completions(), 1);
}

TEST_F(BossListTest, ABossAddedTwiceIsReleasedOnceAtItsDeathAndClearGivesBackEveryReference)
{
    lyr::Ref<TestBoss> twice(new TestBoss("T", &notes));
    list()->addBoss(twice.get());
    list()->addBoss(twice.get());
    list()->addBoss(nullptr);
    // One reference of the test and two of the list, as adding does not look for duplicates; the
    // null adds nothing.
    EXPECT_EQ(twice->refsCount(), 3);
    list()->notifyBossDead(process, twice.get());
    EXPECT_EQ(twice->refsCount(), 2) << "released once, as counted";
    EXPECT_FALSE(list()->hasActiveBosses());
    // The list's second reference is never given back: the test gives it.
    twice->delRef();

    lyr::Ref<TestBoss> a = listed("A");
    lyr::Ref<TestBoss> b = listed("B");
    lyr::Ref<Body> ofA = body();
    list()->registerBodyToBoss(ofA.get(), a.get());
    list()->clear();
    EXPECT_EQ(a->refsCount(), 1);
    EXPECT_EQ(b->refsCount(), 1);
    // clear() drops the bodies as well as the bosses, so no body still leads to a boss that may be
    // gone.
    EXPECT_EQ(list()->getByBody(ofA.get()), nullptr);
    EXPECT_EQ(list()->serialize().serialize(), "[]");
}

// Each call goes to all bosses in the order they were added before the next call starts, so the
// notes come in pairs of A and B.
TEST_F(BossListTest, FanOutReachesEveryBossInOrder)
{
    lyr::Ref<TestBoss> a = listed("A");
    lyr::Ref<TestBoss> b = listed("B");
    // Both get a life, because start() logs a warning for a boss that has 0.
    a->setLife(3);
    b->setLife(3);
    notes.clear();
    list()->process();
    list()->pause();
    list()->resume();
    list()->renderDebugShapes();
    list()->releaseSprites(game.get());
    list()->start();
    EXPECT_EQ(notes, (std::vector<std::string>{"A process", "B process", "A pause", "B pause", "A resume", "B resume",
                                               "A renderDebugShapes", "B renderDebugShapes", "A releaseSprites",
                                               "B releaseSprites", "A start", "B start"}));
}

TEST_F(BossListTest, ABossStartingWithoutLifeIsNamedInTheLog)
{
    lyr::Ref<TestBoss> a = listed("Ombra");
    lyr::Ref<TestBoss> b = listed("Other");
    b->setLife(4);
    // Capturing begins right before start(), and the whole list of warnings is compared, so a line
    // about the boss with life 4 would fail the test too.
    LogCapture log;
    list()->start();
    EXPECT_EQ(warnings(log), std::vector<std::string>{"Boss Ombra starts with life 0"});
}

// The killing hit of a boss without an on-death script releases it through the list inside its own hit: it goes only
// after the hit returned.
TEST_F(BossListTest, ABossDyingInsideItsHitIsDestroyedAfterItReturns)
{
    int destroyed = 0;
    // A plain pointer on purpose: after addBoss() the list holds the only reference. A test
    // reference would keep the boss alive and hide a destruction that comes too early.
    auto* boss = new TestBoss("A", &notes);
    boss->destroyed = &destroyed;
    boss->setLife(1);
    list()->addBoss(boss);
    lyr::Ref<Body> hit = body();
    list()->registerBodyToBoss(hit.get(), boss);
    // Runs inside onBossHit() of the list. The report takes the boss off the list, yet its life is
    // read afterwards, so the list must hold the boss for the length of the hit.
    boss->onHit = [&, boss] {
        list()->notifyBossDead(process, boss);
        EXPECT_EQ(destroyed, 0);
        // Read after the report, as the second boss does.
        return boss->life() != 0;
    };
    // True because the life is still the 1 set above; the report does not change it.
    EXPECT_TRUE(list()->onBossHit(hit.get()));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(list()->hasActiveBosses());

    // An on-death script that empties the list does the same.
    destroyed = 0;
    // Again held by the list alone. Its life is left at 0, so the hit answers false this time, and
    // the body of the first boss is registered for it.
    auto* second = new TestBoss("B", &notes);
    second->destroyed = &destroyed;
    list()->addBoss(second);
    list()->registerBodyToBoss(hit.get(), second);
    // Here the whole list is emptied during the hit, which must neither destroy the boss early nor
    // upset the call in progress.
    second->onHit = [&, second] {
        list()->startFillingBossList();
        return second->life() != 0;
    };
    EXPECT_FALSE(list()->onBossHit(hit.get()));
    EXPECT_EQ(destroyed, 1);
}

// Tests of the boss itself, on the same fixture for its process, script and clock. Most of them
// put the boss on the stack.
class BossBaseTest : public BossListTest
{
};

TEST_F(BossBaseTest, LifeStatsAreReadWithTheirFallbacks)
{
    struct Row
    {
        const char* name;
        const char* json;
        int life;
        int maxLife;
        std::string onDeath;
        bool invincible;
        double elapsed;
    };
    // A missing or unusable value falls back to life 1, maximum 0, an empty script, not invincible
    // and no elapsed time. 1e30 does not fit an int, so it counts as unusable. For is_invincible a
    // number works as a flag: -1 is true, while 0.0000005 is close enough to zero to be false.
    const Row rows[] = {
        {"no key", "{}", 1, 0, "", false, 0.0},
        {"not an object", "[1, 2]", 1, 0, "", false, 0.0},
        {"every key", R"({"life": 4, "max_life": 9, "on_death": "x();", "is_invincible": true,
           "invincibility_time": 120.5})", 4, 9, "x();", true, 120.5},
        {"invincible false", R"({"is_invincible": false})", 1, 0, "", false, 0.0},
        {"invincible a tiny number", R"({"is_invincible": 0.0000005})", 1, 0, "", false, 0.0},
        {"invincible -1", R"({"is_invincible": -1})", 1, 0, "", true, 0.0},
        {"invincible a string", R"({"is_invincible": "yes"})", 1, 0, "", false, 0.0},
        {"life a string", R"({"life": "7"})", 1, 0, "", false, 0.0},
        {"life past int", R"({"life": 1e30, "max_life": -1e30})", 1, 0, "", false, 0.0},
        {"time a string", R"({"invincibility_time": "5"})", 1, 0, "", false, 0.0},
        {"script a number", R"({"on_death": 5})", 1, 0, "", false, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestBoss boss;
        // The boss lives on the stack, so it keeps one reference that is not given back: a
        // reference taken and dropped along the way then cannot bring the count to zero and delete
        // it.
        boss.addRef();
        // Values that differ from the fallbacks, so a row without the key proves that loading
        // resets them instead of keeping the old ones.
        boss.setLife(3);
        boss.setOnDeathCallback("old");
        boss.deserializeLifeStats(picojson::parse_string(row.json));
        EXPECT_EQ(boss.life(), row.life);
        EXPECT_EQ(boss.maxLife(), row.maxLife);
        EXPECT_EQ(std::string(boss.onDeathCallback()), row.onDeath);
        EXPECT_EQ(boss.isInvincible(), row.invincible);
        EXPECT_DOUBLE_EQ(boss.elapsedInvincibility(), row.elapsed);
    }
}

// A saved life or maximum above the fight's tuned maximum, however far, reads as that maximum; without a tuned
// maximum the fallbacks above hold.
TEST_F(BossBaseTest, ASavedLifeAboveTheTunedMaximumReadsAsIt)
{
    script("game.TestFight = {maxLife: 24}; game.NegativeFight = {maxLife: -3};");
    TestBoss boss;
    boss.addRef();
    boss.setGameplayProcess(process);
    EXPECT_EQ(boss.tunedMaxLife("game.TestFight"), 24);
    // A negative maximum reads as 0, as does a missing object, and 0 means that there is no tuned
    // maximum.
    EXPECT_EQ(boss.tunedMaxLife("game.NegativeFight"), 0);
    EXPECT_EQ(boss.tunedMaxLife("game.NoSuchFight"), 0);

    struct Row
    {
        const char* name;
        const char* json;
        // Passed to the load as the upper limit; with 0 nothing is capped.
        int tuned;
        int life;
        int maxLife;
        std::vector<std::string> warnings;
    };
    // With a maximum of 24, a life of 25 or 1e308 becomes 24, and one below 1, such as 0.5 or -3,
    // becomes 1. Without a maximum 1e308 has nothing to be cut down to, so it is no life at all
    // and falls back to 1. Each correction logs one line, life before max_life.
    const Row rows[] = {
        {"within", R"({"life": 10, "max_life": 24})", 24, 10, 24, {}},
        {"life 1e308", R"({"life": 1e308, "max_life": 24})", 24, 24, 24,
         {"TestBoss: the saved life 1e+308 is above its maximum 24 and reads as 24"}},
        {"life one above", R"({"life": 25, "max_life": 24})", 24, 24, 24,
         {"TestBoss: the saved life 25 is above its maximum 24 and reads as 24"}},
        {"both above", R"({"life": 30, "max_life": 1e30})", 24, 24, 24,
         {"TestBoss: the saved life 30 is above its maximum 24 and reads as 24",
          "TestBoss: the saved max_life 1e+30 is above its maximum 24 and reads as 24"}},
        {"a low life reads as 1", R"({"life": -3, "max_life": 24})", 24, 1, 24,
         {"TestBoss: the saved life -3 is below 1 and reads as 1"}},
        {"a life of 0.5 reads as 1", R"({"life": 0.5, "max_life": 24})", 24, 1, 24,
         {"TestBoss: the saved life 0.5 is below 1 and reads as 1"}},
        {"no life reads as 1", R"({"max_life": 24})", 24, 1, 24,
         {"TestBoss: the saved life (none) is not a life and reads as 1"}},
        {"no tuned maximum", R"({"life": 1e308, "max_life": 30})", 0, 1, 30,
         {"TestBoss: the saved life 1e+308 is not a life and reads as 1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        boss.deserializeLifeStats(picojson::parse_string(row.json), row.tuned);
        EXPECT_EQ(boss.life(), row.life);
        EXPECT_EQ(boss.maxLife(), row.maxLife);
        // Hides the warnings() helper in this block. atLeast() takes in critical lines as well, so
        // anything worse than a warning also fails the row.
        std::vector<std::string> warnings;
        for (const auto& line : log.atLeast(lyr::log::WARNING)) {
            warnings.push_back(line.text);
        }
        EXPECT_EQ(warnings, row.warnings);
    }
}

TEST_F(BossBaseTest, LifeStatsAreWrittenWithTheRunningInvincibility)
{
    TestBoss boss;
    boss.addRef();
    boss.setLife(5);
    boss.setMaxLife(8);
    boss.setOnDeathCallback("died();");
    // An older elapsed time is not written while not invincible.
    boss.deserializeLifeStats(picojson::parse_string(R"({"life": 5, "max_life": 8, "on_death": "died();",
        "invincibility_time": 300})"));
    picojson::value object{picojson::object()};
    boss.serializeLifeStats(object);
    // The keys come in alphabetical order because a picojson object is a sorted map, so the text
    // can be compared whole.
    EXPECT_EQ(object.serialize(), R"({"invincibility_time":0,"is_invincible":false,"life":5,"max_life":8,)"
                                  R"("on_death":"died();"})");

    boss.deserializeLifeStats(picojson::parse_string(R"({"life": 5, "is_invincible": true,
        "invincibility_time": 300})"));
    // The saved time is loaded once more after the start, so that the running timer counts on from
    // 300 whatever the start did to it.
    boss.startInvincibility(1000, 10);
    boss.deserializeLifeStats(picojson::parse_string(R"({"life": 5, "is_invincible": true,
        "invincibility_time": 300})"));
    clock.advance(250);
    // An object that holds "life" already keeps it.
    picojson::value held = picojson::parse_string(R"({"life": "mine"})");
    boss.serializeLifeStats(held);
    // Only the key that was there is left alone; the others are still added to the same object.
    EXPECT_EQ(held.get("life").to_str(), "mine");
    EXPECT_TRUE(held.get("is_invincible").get<bool>());
    // The saved 300 plus the 250 that the clock advanced since.
    EXPECT_DOUBLE_EQ(held.get("invincibility_time").get<double>(), 550.0);
}

TEST_F(BossBaseTest, BlinkIntervalsOnTheManualClock)
{
    struct Row
    {
        int transitions;
        double at;
        bool visible;
        bool ended;
    };
    // 1000 divided into 10 transitions gives intervals of 100: hidden in the first (0 to 99),
    // shown in the second (100 to 199), hidden again at 250. With 0 transitions the boss stays
    // hidden until the end. At 1000 the blinking is over and the boss is shown in both cases.
    const Row rows[] = {
        {10, 0, false, false},  {10, 99, false, false}, {10, 100, true, false}, {10, 199, true, false},
        {10, 250, false, false}, {10, 1000, true, true}, {0, 999, false, false}, {0, 1000, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.transitions) + " transitions at " + std::to_string(row.at));
        TestBoss boss;
        boss.addRef();
        boss.startInvincibility(1000, row.transitions);
        clock.advance(row.at);
        // Starts as the opposite of the expected value, so a blink() that did not write it would
        // fail.
        bool visible = !row.visible;
        EXPECT_EQ(boss.blink(visible), row.ended);
        EXPECT_EQ(visible, row.visible);
        EXPECT_EQ(boss.isInvincible(), !row.ended);
        if (row.ended) {
            EXPECT_DOUBLE_EQ(boss.elapsedInvincibility(), 0.0);
            clock.advance(500);
            // Still 1000 and not 1500, although the clock moved on by 500.
            EXPECT_DOUBLE_EQ(boss.totalInvincibility(), row.at) << "the timer stopped";
        }
    }
    // Times that cannot be turned into an interval number, and a duration of 0 that would make the
    // interval 0 long, must all answer hidden.
    EXPECT_FALSE(game::bosses::Boss::visibleInBlink(std::nan(""), 1000, 10));
    EXPECT_FALSE(game::bosses::Boss::visibleInBlink(1e300, 1000, 10));
    EXPECT_FALSE(game::bosses::Boss::visibleInBlink(50, 0, 10));
}

TEST_F(BossBaseTest, TargetAndTuning)
{
    TestBoss plain;
    plain.addRef();
    EXPECT_EQ(plain.target(), Point2D(0, 0));

    struct Row
    {
        const char* name;
        const char* script;
        double time;
        int transitions;
        int bonus;
        std::vector<std::string> warnings;
        size_t criticals;
    };
    // The rows share one script context: the last deletes the object that the row before left
    // behind. An undefined member reads as 0 with one warning; without the object each of the
    // three values also logs a critical line.
    const Row rows[] = {
        {"all three", "game.Tuned = {invincibilityTime: 900, invincibilityTransitions: 6, playerDamageScoreBonus: 100};",
         900, 6, 100, {}, 0},
        {"one undefined", "game.Tuned = {invincibilityTime: 900, playerDamageScoreBonus: 100};", 900, 0, 100,
         {"Boss tuning value game.Tuned.invincibilityTransitions is not defined"}, 0},
        {"no object", "delete game.Tuned;", 0, 0, 0,
         {"Boss tuning value game.Tuned.invincibilityTime is not defined",
          "Boss tuning value game.Tuned.invincibilityTransitions is not defined",
          "Boss tuning value game.Tuned.playerDamageScoreBonus is not defined"},
         3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        script(row.script);
        TestBoss boss;
        boss.addRef();
        boss.setGameplayProcess(process);
        // Made after the script and the set-up ran, so it holds only what reading the tuning logs.
        LogCapture log;
        boss.initInvincibilityAndDamageBonusFromJSObject("game.Tuned");
        EXPECT_DOUBLE_EQ(boss.invincibilityTime(), row.time);
        EXPECT_EQ(boss.invincibilityTransitions(), row.transitions);
        EXPECT_EQ(boss.playerDamageScoreBonus(), row.bonus);
        EXPECT_EQ(warnings(log), row.warnings);
        EXPECT_EQ(log.atLeast(lyr::log::CRITICAL).size(), row.criticals);
    }
}

} // namespace
