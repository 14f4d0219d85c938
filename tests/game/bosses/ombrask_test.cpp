// The first boss's forms, damage, choice and scheduling, driven by test actions.
#include "ombrasktesting.h"

#include "game/bosses/bossrandom.h"

#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "core/color.h"
#include "gl/primitiverenderer.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{

using game::bosses::Ombrask;
using game::bosses::OmbraskActionType;
using game::bosses::OAT_Attack;
using game::bosses::OAT_Move;
using game::bosses::OAT_Transform;
using gametesting::gameplayCalls;
using gametesting::LogCapture;
using lyr::Point2D;
using Strings = std::vector<std::string>;

class OmbraskCoreTest : public gametesting::OmbraskTest
{
protected:
    /// The boss's chain of actions runs in a level whose battle has started, unless a test says otherwise.
    void SetUp() override
    {
        OmbraskTest::SetUp();
        battleStarted() = true;
    }
};

std::vector<std::string> criticals(const LogCapture& log)
{
    std::vector<std::string> found;
    for (const auto& line : log.atLeast(lyr::log::CRITICAL)) {
        found.push_back(line.text);
    }
    return found;
}

// The index the scaling rule gives over a generator seeded with the seed.
uint32_t byHand(uint32_t seed, uint32_t n)
{
    std::mt19937 raw(seed);
    const uint32_t scaling = 4294967295u / n;
    uint32_t value = 0;
    do {
        value = static_cast<uint32_t>(raw());
    } while (value >= n * scaling);
    return value / scaling;
}

TEST_F(OmbraskCoreTest, TheNextActionIsDrawnAmongWhatFormPhaseAndTheLastKindsAllow)
{
    struct Row
    {
        const char* name;
        int life;
        unsigned int form;
        OmbraskActionType first;
        OmbraskActionType second;
        Strings kept;
    };
    const Row rows[] = {
        {"after the opening: key 1, phase one, ball", 10, 0, OAT_Transform, OAT_Move, {"b_attack", "b_attack_bullet"}},
        {"key 8, phase two, ball", 5, 0, OAT_Attack, OAT_Attack, {"transform_b_to_f", "transform_b_to_m", "b_move"}},
        {"key 2, phase one, ball", 6, 0, OAT_Transform, OAT_Attack, {"b_move", "b_attack", "b_attack_bullet"}},
        {"key 0, phase two, female", 5, 1, OAT_Transform, OAT_Transform,
         {"f_move", "f_attack_laser", "f_attack_homing", "f_attack_crossed"}},
        {"key 7, phase two, male", 1, 2, OAT_Attack, OAT_Move,
         {"transform_m_to_b", "transform_m_to_f", "m_attack_field", "m_attack_circled"}},
        {"key 4, phase two, male", 2, 2, OAT_Move, OAT_Move, {"m_attack_field", "m_attack_circled"}},
        {"key 5, phase two, female", 3, 1, OAT_Move, OAT_Attack,
         {"transform_f_to_b", "transform_f_to_m", "f_move", "f_attack_laser", "f_attack_homing", "f_attack_crossed"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            Ombrask* boss = makeBoss(row.life, 10);
            boss->setCurrentForm(row.form);
            boss->pushActionType(row.first);
            boss->pushActionType(row.second);
            boss->random().seed(seed);
            take();
            boss->performNextActionNow();
            const std::string expected = row.kept[row.kept.size() == 1 ? 0 : byHand(seed, row.kept.size())];
            EXPECT_EQ(take(), (Strings{"start " + expected, "startExecuting " + expected})) << "seed " << seed;
            process->bossList()->clear();
        }
    }
}

TEST_F(OmbraskCoreTest, AChoiceWithNothingLeftStopsTheBossWithACriticalLine)
{
    struct Row
    {
        const char* name;
        int life;
        unsigned int form;
        int first;
        int second;
        std::string critical;
    };
    const Row rows[] = {
        {"phase one in the female form", 10, 1, 0, 1, "No viable action for state hash 1 in form 1"},
        {"key 4 in phase one as a ball with no move allowed", 10, 0, 1, 1, ""},
        {"a key the table does not have", 10, 0, 2, 7, "No viable action for state hash 13"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ombrask* boss = makeBoss(row.life, 10);
        boss->setCurrentForm(row.form);
        boss->pushActionType(static_cast<OmbraskActionType>(row.first));
        boss->pushActionType(static_cast<OmbraskActionType>(row.second));
        take();
        LogCapture log;
        boss->performNextActionNow();
        if (row.critical.empty()) {
            EXPECT_TRUE(criticals(log).empty());
            EXPECT_NE(boss->currentAction(), nullptr);
        } else {
            EXPECT_EQ(criticals(log), Strings{row.critical});
            EXPECT_EQ(boss->currentAction(), nullptr);
            EXPECT_EQ(boss->scheduledTasks().count(), 0u) << "the boss stops acting";
        }
        process->bossList()->clear();
    }
}

TEST_F(OmbraskCoreTest, TheIndexDrawFollowsTheScalingRuleThroughARejectedOutput)
{
    // With n = 2^31 + 1 the scaling is 1 and every output from n on is drawn again.
    const uint32_t n = 2147483649u;
    uint32_t seed = 1;
    for (;; ++seed) {
        std::mt19937 raw(seed);
        if (static_cast<uint32_t>(raw()) >= n) {
            break;
        }
    }
    game::bosses::BossRandom random;
    random.seed(seed);
    EXPECT_EQ(random.index(n), byHand(seed, n));
    std::mt19937 raw(seed);
    raw();
    uint32_t second = static_cast<uint32_t>(raw());
    while (second >= n) {
        second = static_cast<uint32_t>(raw());
    }
    random.seed(seed);
    EXPECT_EQ(random.index(n), second);
    EXPECT_EQ(random.index(1), 0u);
}

TEST_F(OmbraskCoreTest, DamageLowersLifeAndDelayAndEndsInDeath)
{
    struct Row
    {
        int maxLife;
        int shrinksAtLife;
    };
    for (const Row& row : {Row{9, 3}, Row{10, 3}}) {
        SCOPED_TRACE("max life " + std::to_string(row.maxLife));
        Ombrask* boss = makeBoss(row.maxLife, row.maxLife);
        lyr::Ref<Ombrask> held(boss);
        process->getPlayerStatus()->enemy_life = 100;
        process->getPlayerStatus()->score = 0;
        boss->setExecutionDelay(900);
        boss->setCurrentForm(0);
        for (int life = row.maxLife - 1; life >= 1; --life) {
            gameplayCalls().clear();
            clock.advance(1000);
            process->bossList()->process();
            ASSERT_FALSE(boss->isInvincible());
            const double before = boss->executionDelay();
            EXPECT_TRUE(process->bossList()->onBossHit(boss->ballBody()));
            EXPECT_EQ(boss->life(), life);
            EXPECT_EQ(gameplayCalls().sounds, Strings{"sounds/death1"});
            EXPECT_EQ(gameplayCalls().decrement_enemy_life, (std::vector<std::pair<unsigned int, bool>>{{1, false}}));
            EXPECT_DOUBLE_EQ(boss->executionDelay(), life == row.shrinksAtLife ? before * 2 / 3 : before);
            // A hit within the invincibility bounces and takes nothing; so does a hit on another form's body.
            clock.advance(100);
            EXPECT_TRUE(boss->onBossHit(boss->ballBody()));
            EXPECT_FALSE(boss->onBossHit(boss->femaleBody()));
            EXPECT_EQ(boss->life(), life);
        }
        EXPECT_EQ(process->getPlayerStatus()->score, 100u * static_cast<unsigned int>(row.maxLife - 1));
        clock.advance(1000);
        process->bossList()->process();
        running() = true;
        process->getPlayerStatus()->initial_lives = 5;
        // The killing hit: no bounce, the underlay and the bodies go, then the main sprite and the boss.
        EXPECT_FALSE(process->bossList()->onBossHit(boss->ballBody()));
        EXPECT_EQ(boss->life(), 0);
        scene->performQueuedActions();
        EXPECT_FALSE(lists(scene, boss->underlaySprite()));
        EXPECT_FALSE(lists(scene, boss->mainSprite()));
        for (lyr::p2d::Body* body : {boss->ballBody(), boss->femaleBody(), boss->maleBody()}) {
            EXPECT_EQ(process->bossList()->getByBody(body), nullptr);
        }
        EXPECT_FALSE(process->bossList()->hasActiveBosses());
        EXPECT_TRUE(process->isCompletionPopupShown());
        EXPECT_EQ(held->refsCount(), 1);
        process->clearCompletionPopupDisplayFlags();
    }
}

// No life a saved game or a script gives makes a boss that cannot be beaten: a saved life below 1, or one that is no
// number, reads as 1 with a WARNING, and a hit from a life at or below 0 (the lowest int too) ends the fight as the one
// from 1 does; the highest life takes the hit as any other.
TEST_F(OmbraskCoreTest, NoLifeGivenMakesABossThatCannotBeBeaten)
{
    struct Row
    {
        const char* name;
        const char* saved;  // null: the life is set as a script sets it
        int set;
        const char* warning;
        /// The first hit leaves the boss one life less, listed.
        bool survives = false;
    };
    const Row rows[] = {
        {"saved 0", R"({"life": 0, "max_life": 10})", 0, "Ombrask: the saved life 0 is below 1 and reads as 1"},
        {"saved -5", R"({"life": -5, "max_life": 10})", 0, "Ombrask: the saved life -5 is below 1 and reads as 1"},
        {"saved a word", R"({"life": "abc", "max_life": 10})", 0,
         "Ombrask: the saved life \"abc\" is not a life and reads as 1"},
        {"set to the lowest int", nullptr, std::numeric_limits<int>::min(), nullptr},
        {"set to -5", nullptr, -5, nullptr},
        {"set to -1", nullptr, -1, nullptr},
        {"set to 0", nullptr, 0, nullptr},
        {"set to 1", nullptr, 1, nullptr},
        {"set to the highest int", nullptr, std::numeric_limits<int>::max(), nullptr, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ombrask* boss = makeBoss(10, 10);
        boss->setCurrentForm(0);
        gametesting::LogCapture log;
        if (row.saved) {
            boss->deserializeLifeStats(picojson::parse_string(row.saved), 10);
            EXPECT_EQ(boss->life(), 1);
        } else {
            boss->setLife(row.set);
        }
        std::vector<std::string> warnings;
        for (const auto& line : log.atLeast(lyr::log::WARNING)) {
            warnings.push_back(line.text);
        }
        EXPECT_EQ(warnings, row.warning ? std::vector<std::string>{row.warning} : std::vector<std::string>());
        running() = true;
        process->getPlayerStatus()->initial_lives = 5;
        if (row.survives) {
            clock.advance(1100);
            process->bossList()->process();
            EXPECT_TRUE(process->bossList()->onBossHit(boss->ballBody()));
            EXPECT_EQ(boss->life(), row.set - 1);
            EXPECT_TRUE(process->bossList()->hasActiveBosses());
            process->bossList()->clear();
            continue;
        }
        // Hits out of the invincibility until the fight ends (or plainly never will).
        int hits = 0;
        bool survived = false;
        while (process->bossList()->hasActiveBosses() && hits < 20) {
            clock.advance(1100);
            process->bossList()->process();
            survived = process->bossList()->onBossHit(boss->ballBody());
            ++hits;
        }
        EXPECT_EQ(hits, 1) << "the first hit ends the fight";
        EXPECT_FALSE(survived);
        EXPECT_FALSE(process->bossList()->hasActiveBosses());
        EXPECT_TRUE(process->isCompletionPopupShown());
        process->bossList()->clear();
        process->clearCompletionPopupDisplayFlags();
    }
}

TEST_F(OmbraskCoreTest, ADeathWithAnOnDeathScriptKeepsTheBossListed)
{
    Ombrask* boss = makeBoss(1, 3);
    boss->setOnDeathCallback("var died = (typeof died === 'undefined' ? 0 : died) + 1;");
    act(boss, "b_move")->noteProcess = true;
    boss->setCurrentForm(1);
    boss->forceExecuteAction("f_move");
    take();
    EXPECT_FALSE(process->bossList()->onBossHit(boss->femaleBody()));
    scene->performQueuedActions();
    EXPECT_TRUE(lists(scene, boss->mainSprite()));
    EXPECT_FALSE(lists(scene, boss->underlaySprite()));
    EXPECT_TRUE(process->bossList()->hasActiveBosses());
    EXPECT_FALSE(process->isCompletionPopupShown());
    std::string error;
    EXPECT_EQ(std::string(game->evalAndGet<lyr::String>("'' + died").valueOr("")), "1");
    // The current action runs to its end; nothing follows at life 0.
    act(boss, "f_move")->finish();
    clock.advance(5000);
    frame();
    EXPECT_EQ(take(), Strings{});
    EXPECT_EQ(boss->currentAction(), nullptr);
}

TEST_F(OmbraskCoreTest, TheNextActionWaitsOneDelayAndKeepsToOneChain)
{
    Ombrask* boss = makeBoss(10, 10);
    boss->setExecutionDelay(900);
    boss->setCurrentForm(0);
    boss->forceExecuteAction("b_move");
    EXPECT_EQ(take(), (Strings{"start b_move", "startExecuting b_move"}));
    act(boss, "b_move")->finish();
    ASSERT_EQ(boss->scheduledTasks().count(), 1u);
    EXPECT_EQ(pending("ombrask_action"), 1);
    clock.advance(899);
    frame();
    EXPECT_EQ(take(), Strings{});
    // Paused for a while: the time paused does not count.
    boss->pause();
    clock.advance(5000);
    frame();
    boss->resume();
    frame();
    EXPECT_EQ(take(), (Strings{}));
    clock.advance(1);
    frame();
    ASSERT_NE(boss->currentAction(), nullptr);
    EXPECT_EQ(take().size(), 2u);
    EXPECT_EQ(boss->scheduledTasks().count(), 0u);

    // A second request while a task waits makes no second task.
    static_cast<lyrtest::TestOmbraskAction*>(boss->currentAction())->finish();
    boss->performNextAction();
    EXPECT_EQ(boss->scheduledTasks().count(), 1u);
    EXPECT_EQ(pending("ombrask_action"), 1);

    // Due while the game is paused: a whole delay more.
    game->setPaused(true);
    clock.advance(900);
    frame();
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_EQ(boss->scheduledTasks().count(), 1u) << "made while paused, and paused at once";
    clock.advance(2000);
    frame();
    EXPECT_EQ(boss->currentAction(), nullptr);
    game->setPaused(false);
    boss->resume();
    clock.advance(899);
    frame();
    EXPECT_EQ(boss->currentAction(), nullptr);
    clock.advance(1);
    frame();
    EXPECT_NE(boss->currentAction(), nullptr);
}

// Before the level's battle the boss's chain holds: the choice due after an action waits, with no task left, for the
// battle's start and comes one whole delay after it.
TEST_F(OmbraskCoreTest, BeforeTheBattleTheDueChoiceWaitsForTheBattlesStartAndComesOneDelayAfterIt)
{
    battleStarted() = false;
    Ombrask* boss = makeBoss(10, 10);
    boss->setExecutionDelay(900);
    boss->setCurrentForm(0);
    boss->forceExecuteAction("b_move");
    take();
    act(boss, "b_move")->finish();
    for (int i = 0; i < 20; ++i) {
        clock.advance(900);
        frame();
    }
    EXPECT_EQ(take(), Strings{});
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_EQ(boss->scheduledTasks().count(), 0u);
    EXPECT_EQ(pending("ombrask_action"), 0);

    battleStarted() = true;
    boss->start();
    clock.advance(899);
    frame();
    EXPECT_EQ(boss->currentAction(), nullptr);
    clock.advance(1);
    frame();
    EXPECT_NE(boss->currentAction(), nullptr);
    EXPECT_EQ(take().size(), 2u);
}

TEST_F(OmbraskCoreTest, ForcedActionsRunInPlaceOfTheChoice)
{
    Ombrask* boss = makeBoss(10, 10);
    boss->setExecutionDelay(500);
    boss->setCurrentForm(0);
    boss->forceExecuteAction("b_attack");
    take();
    // During an action: it runs one delay after that action ends.
    boss->forceExecuteAction("b_move");
    EXPECT_EQ(boss->pendingForcedAction().valueOr(""), "b_move");
    act(boss, "b_attack")->finish();
    clock.advance(500);
    frame();
    EXPECT_EQ(take(), (Strings{"start b_move", "startExecuting b_move"}));

    // During the wait: the waiting task runs the forced action and no other.
    act(boss, "b_move")->finish();
    boss->forceExecuteAction("transform_b_to_m");
    EXPECT_EQ(take(), Strings{});
    clock.advance(500);
    frame();
    frame();
    EXPECT_EQ(take(), (Strings{"start transform_b_to_m", "startExecuting transform_b_to_m"}));

    // An unknown name stored during an action is dropped when due, and the boss stops acting.
    boss->forceExecuteAction("no_such_action");
    act(boss, "transform_b_to_m")->finish();
    clock.advance(500);
    frame();
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_EQ(boss->scheduledTasks().count(), 0u);
    // With nothing current and nothing waiting an unknown name does nothing.
    boss->forceExecuteAction("no_such_action");
    EXPECT_FALSE(boss->pendingForcedAction().exists());
    EXPECT_EQ(take(), Strings{});
    boss->setCurrentForm(7);
    EXPECT_EQ(boss->currentForm(), 2u);
}

TEST_F(OmbraskCoreTest, CancelAndExecuteRunsTheFunctionAfterTheChange)
{
    Ombrask* boss = makeBoss(10, 10);
    boss->setExecutionDelay(500);
    int ran = 0;
    const auto fn = [&ran] { ++ran; };

    // A ball: at once, nothing current, nothing scheduled.
    boss->setCurrentForm(0);
    boss->forceExecuteAction("b_move");
    act(boss, "b_move")->finish();
    take();
    boss->cancelAndExecuteNow("transform_into_ball", fn);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_EQ(boss->scheduledTasks().count(), 0u);
    frame();
    EXPECT_EQ(pending("ombrask_action"), 0);

    // Female: the change runs, fn runs in its own step after the end callback returned, also while paused.
    boss->setCurrentForm(1);
    boss->forceExecuteAction("f_attack_laser");
    take();
    boss->cancelAndExecuteNow("transform_into_ball", fn);
    EXPECT_EQ(take(), (Strings{"cancel f_attack_laser", "start transform_f_to_b", "startExecuting transform_f_to_b"}));
    EXPECT_EQ(boss->lastActionTypeSecond(), OAT_Attack);
    game->setPaused(true);
    act(boss, "transform_f_to_b")->finish();
    EXPECT_EQ(ran, 1) << "never inside the end callback";
    EXPECT_EQ(pending("ombrask_delayed_action"), 1);
    frame();
    EXPECT_EQ(ran, 2);
    game->setPaused(false);
    clock.advance(5000);
    frame();
    EXPECT_EQ(boss->currentAction(), nullptr) << "nothing scheduled by itself";

    // An unknown name does nothing.
    boss->forceExecuteAction("f_move");
    take();
    boss->cancelAndExecuteNow("dance", fn);
    EXPECT_EQ(take(), Strings{});
    EXPECT_EQ(ran, 2);
}

// Two bosses of the kind each wait; cancel-and-execute on the second removes its own task only.
TEST_F(OmbraskCoreTest, CancelAndExecuteRemovesOnlyTheBossesOwnTask)
{
    std::vector<std::string> firstNotes;
    Ombrask* first = makeBoss(10, 10, &firstNotes);
    Ombrask* second = makeBoss(10, 10);
    for (Ombrask* boss : {first, second}) {
        boss->setExecutionDelay(500);
        boss->setCurrentForm(0);
        boss->forceExecuteAction("b_move");
        act(boss, "b_move")->finish();
    }
    EXPECT_EQ(pending("ombrask_action"), 2);
    second->cancelAndExecuteNow("b_attack", [] {});
    frame();
    EXPECT_EQ(pending("ombrask_action"), 1);
    firstNotes.clear();
    clock.advance(500);
    frame();
    EXPECT_NE(first->currentAction(), nullptr) << "the first acts after its delay";
    EXPECT_EQ(firstNotes.size(), 2u);
}

TEST_F(OmbraskCoreTest, TheBattleStartGoesOnByTheOpeningState)
{
    Ombrask* boss = makeBoss(10, 10);
    boss->setExecutionDelay(300);
    take();
    // Opening state 0: "transform_f_to_b" then "b_move" then the choice.
    boss->start();
    EXPECT_EQ(take(), (Strings{"start transform_f_to_b", "startExecuting transform_f_to_b"}));
    act(boss, "transform_f_to_b")->finish();
    EXPECT_EQ(boss->openingState(), 1);
    EXPECT_EQ(take(), (Strings{"start b_move", "startExecuting b_move"}));
    boss->setCurrentForm(0);
    // The battle starts during the move: it begins its work anew.
    boss->start();
    EXPECT_EQ(take(), (Strings{"startExecuting b_move"}));
    act(boss, "b_move")->finish();
    EXPECT_EQ(boss->openingState(), 2);
    EXPECT_EQ(boss->scheduledTasks().count(), 1u);
    // The battle starts in the wait after the opening: still one task, one action.
    boss->start();
    EXPECT_EQ(boss->scheduledTasks().count(), 1u);
    EXPECT_EQ(pending("ombrask_action"), 1);
    clock.advance(300);
    frame();
    frame();
    const Strings started = take();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_TRUE(started[0] == "start b_attack" || started[0] == "start b_attack_bullet") << started[0];
}

TEST_F(OmbraskCoreTest, MovingPausingAndReleasing)
{
    Ombrask* boss = makeBoss(10, 10);
    lyr::Ref<Ombrask> held(boss);
    lyr::Ref<lyr::Sprite2D> main(boss->mainSprite());
    lyr::Ref<lyr::Sprite2D> underlay(boss->underlaySprite());
    lyr::Ref<lyr::p2d::Body> ball(boss->ballBody());
    lyr::Ref<lyr::p2d::Body> female(boss->femaleBody());
    lyr::Ref<lyr::p2d::Body> male(boss->maleBody());
    EXPECT_EQ(ball->position(), Point2D(400, 305));
    EXPECT_EQ(female->position(), Point2D(400, 300));
    EXPECT_EQ(boss->target(), Point2D(400, 300));
    boss->moveBy(Point2D(10, -20));
    EXPECT_EQ(main->middle(), Point2D(410, 280));
    EXPECT_EQ(underlay->middle(), Point2D(410, 280));
    EXPECT_EQ(ball->position(), Point2D(410, 285));
    EXPECT_EQ(female->position(), Point2D(410, 280));
    EXPECT_EQ(male->position(), Point2D(410, 280));
    EXPECT_EQ(boss->target(), Point2D(410, 280));

    // Pause and resume reach the invincibility timer, the current action and the waiting task.
    boss->setCurrentForm(1);
    EXPECT_TRUE(boss->onBossHit(female.get()));
    boss->forceExecuteAction("f_move");
    take();
    boss->pause();
    clock.advance(2000);
    boss->resume();
    EXPECT_EQ(take(), (Strings{"pause f_move", "resume f_move"}));
    EXPECT_TRUE(boss->isInvincible());
    EXPECT_NEAR(boss->totalInvincibility(), 0.0, 1e-9);

    // releaseSprites: sprites released, actions deleted, the tasks forgotten, the bodies kept.
    int deleted = 0;
    for (const auto& named : gametesting::sixteenActions()) {
        act(boss, named.name)->deleted = &deleted;
    }
    act(boss, "f_move")->finish();
    EXPECT_EQ(boss->scheduledTasks().count(), 1u);
    const int mainRefs = main->refsCount();
    boss->releaseSprites(game.get());
    EXPECT_EQ(deleted, 16);
    EXPECT_EQ(boss->mainSprite(), nullptr);
    EXPECT_EQ(main->refsCount(), mainRefs - 1);
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_EQ(boss->scheduledTasks().count(), 0u);
    EXPECT_EQ(boss->ballBody(), ball.get());
    EXPECT_EQ(std::string(game->evalAndGet<lyr::String>("'' + game.OmbraskBossFightManager.cleared").valueOr("")),
              "1");
    // The forgotten task fires and does nothing.
    clock.advance(1000);
    frame();
    EXPECT_EQ(boss->currentAction(), nullptr);

    // The destructor releases what is left once.
    const int ballRefs = ball->refsCount();
    process->bossList()->clear();
    held = nullptr;
    EXPECT_EQ(ball->refsCount(), ballRefs - 1);
}

// The battle starts after the level's sprites were released: nothing starts, the choice meets empty tables.
TEST_F(OmbraskCoreTest, ABattleStartAfterReleasingStartsNothing)
{
    Ombrask* boss = makeBoss(10, 10);
    boss->setExecutionDelay(300);
    boss->start();
    act(boss, "transform_f_to_b")->finish();
    boss->setCurrentForm(0);
    act(boss, "b_move")->finish();
    ASSERT_EQ(boss->openingState(), 2);
    boss->releaseSprites(game.get());
    LogCapture log;
    boss->start();
    clock.advance(300);
    frame();
    frame();
    EXPECT_EQ(criticals(log), Strings{"No viable action for state hash 1 in form 0"});
    EXPECT_EQ(boss->currentAction(), nullptr);

    // In opening state 0 a start and a cancel-and-execute find no action by name and do nothing.
    Ombrask* fresh = makeBoss(10, 10);
    fresh->releaseSprites(game.get());
    take();
    fresh->start();
    int ran = 0;
    fresh->cancelAndExecuteNow("transform_into_ball", [&ran] { ++ran; });
    EXPECT_EQ(fresh->currentAction(), nullptr);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(take(), Strings{});
}

/// Notes the outlines drawn, in place of drawing them.
class RecordingPrimitives : public lyr::PrimitiveRenderer
{
public:
    void rectangle(lyr::SceneBase* in, const lyr::Rect2D& rect, const lyr::AColor& color,
                   lyr::ShaderFunction*) override
    {
        drawn.push_back(fmt::format("rectangle {0} ({1},{2})-({3},{4}) {5},{6},{7},{8}", in != nullptr, rect[0].x(),
                                    rect[0].y(), rect[2].x(), rect[2].y(), int(color.r()), int(color.g()), int(color.b()), int(color.a())));
    }
    void circle(lyr::SceneBase* in, const lyr::Point2D& centre, double radius, const lyr::AColor& color,
                unsigned int segments, lyr::ShaderFunction*) override
    {
        drawn.push_back(fmt::format("circle {0} ({1},{2}) r{3} s{4} {5},{6},{7},{8}", in != nullptr, centre.x(),
                                    centre.y(), radius, segments, int(color.r()), int(color.g()), int(color.b()), int(color.a())));
    }
    std::vector<std::string> drawn;
};

TEST_F(OmbraskCoreTest, TheDebugOverlayOutlinesTheThreeBodies)
{
    auto* primitives = new RecordingPrimitives();
    renderer->setPrimitiveRenderer(primitives);
    Ombrask* boss = makeBoss(10, 10);
    boss->moveBy(Point2D(10, 0));
    process->bossList()->renderDebugShapes();
    EXPECT_EQ(primitives->drawn, (Strings{"circle true (410,305) r40 s8 255,255,0,0",
                                          "rectangle true (374,244)-(446,356) 255,0,0,0",
                                          "rectangle true (366,240)-(454,360) 0,0,255,0"}));
}

// A level build removes the first step marked "ombrask_action" and clears the list: the other boss's task, left in the
// pipeline, fires on nothing.
TEST_F(OmbraskCoreTest, ATaskTheLevelBuildLeavesDoesNothing)
{
    for (int i = 0; i < 2; ++i) {
        Ombrask* boss = makeBoss(10, 10);
        boss->setExecutionDelay(500);
        boss->setCurrentForm(0);
        boss->forceExecuteAction("b_move");
        act(boss, "b_move")->finish();
    }
    take();
    // As the level build: the sprites released (the tasks forgotten), one marked step removed, the list cleared.
    process->bossList()->releaseSprites(game.get());
    renderer->pipeline()->removeByMarkWith("ombrask_action", true);
    process->bossList()->clear();
    frame();
    EXPECT_EQ(pending("ombrask_action"), 1);
    clock.advance(500);
    frame();
    EXPECT_EQ(pending("ombrask_action"), 0);
    EXPECT_EQ(take(), Strings{});
}

// A boss with one life waiting for its next action takes the ball: the waiting task later fires on nothing.
TEST_F(OmbraskCoreTest, AKillDuringTheDelayLeavesATaskThatDoesNothing)
{
    Ombrask* boss = makeBoss(1, 1);
    boss->setCurrentForm(0);
    boss->forceExecuteAction("b_move");
    act(boss, "b_move")->finish();
    EXPECT_EQ(pending("ombrask_action"), 1);
    running() = true;
    process->getPlayerStatus()->initial_lives = 5;
    EXPECT_FALSE(process->bossList()->onBossHit(boss->ballBody()));
    EXPECT_FALSE(process->bossList()->hasActiveBosses());
    clock.advance(2000);
    frame();
    EXPECT_EQ(pending("ombrask_action"), 0);
}

} // namespace
