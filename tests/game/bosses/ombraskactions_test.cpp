// The first boss's moves and form changes on fixture animations, timed by the manual clock.
#include "ombrasktesting.h"

#include "game/bosses/ombraskmoveaction.h"
#include "game/bosses/ombrasktransformaction.h"
#include "widgets/completionbonuspopup.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "os/irrklang/irrklang.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

using game::bosses::Ombrask;
using game::bosses::OmbraskMoveAction;
using game::bosses::OmbraskTransformAction;
using game::bosses::OAT_Move;
using game::bosses::OAT_Transform;
using gametesting::gameplayCalls;
using lyr::Point2D;
using Strings = std::vector<std::string>;

// The straight distance from (400, 300) to the fixed targets below.
const double Diagonal = std::sqrt(7200.0);

// Each test builds a boss through realBoss, forces one action on it by name and drives it with
// step, so time passes only when the test says so. Values given to tune go into the script before
// the boss that should use them is made.
class OmbraskActionsTest : public gametesting::OmbraskTest
{
protected:
    void SetUp() override
    {
        OmbraskTest::SetUp();
        addActionLooks();
        // From (400, 300) no side has room: the target is the upper corner, (460, 360), a 1000 ms move.
        tune(lyr::Rect2D(450, 350, 460, 360), Diagonal);
    }

    // Rebuilds the bounds from their corners 0 and 2. std::to_string keeps six decimals, so the
    // speed arrives as 84.852814 and the move lasts a hair under 1000 ms; durations are therefore
    // compared within 1e-3, not exactly.
    void tune(const lyr::Rect2D& bounds, double speed)
    {
        script("game.OmbraskBossFight.movementBounds = new lyr.Rect2D(" + std::to_string(bounds[0].x()) + ", " +
               std::to_string(bounds[0].y()) + ", " + std::to_string(bounds[2].x()) + ", " +
               std::to_string(bounds[2].y()) + "); game.OmbraskBossFight.maxBossMovementSpeed = " +
               std::to_string(speed) + "; game.OmbraskBossFight.minBossMovementRadius = 80;");
    }
    /// A frame of ms: the clock, the pipeline with the animations, the boss list's step.
    void step(double ms)
    {
        // The clock moves first, so the animations in frame() and then the boss's own step both
        // see the new time. step(0) right after an action starts is its first frame at an
        // unchanged clock; later steps count from there, as in step(0), step(500) giving a global
        // time of 500.
        clock.advance(ms);
        frame();
        process->bossList()->process();
    }
    Ombrask* realBoss(int life = 10)
    {
        Ombrask* boss = makeBoss(life, 10, nullptr, false);
        boss->setExecutionDelay(900);
        return boss;
    }
    // The cast is unchecked, so the name must belong to a move action, such as "f_move" or
    // "b_move".
    OmbraskMoveAction* move(Ombrask* boss, const char* name)
    {
        return static_cast<OmbraskMoveAction*>(boss->action(name));
    }
    // The same unchecked cast for the "transform_..." names.
    OmbraskTransformAction* change(Ombrask* boss, const char* name)
    {
        return static_cast<OmbraskTransformAction*>(boss->action(name));
    }
    // Counts exact matches among the sounds recorded since gameplayCalls() was last cleared, so a
    // test that expects an absolute number has to clear first or start fresh.
    int played(const std::string& name)
    {
        int count = 0;
        for (const std::string& sound : gameplayCalls().sounds) {
            count += sound == name ? 1 : 0;
        }
        return count;
    }
};

/// The bosses' draws by hand over a generator of the same seed.
struct ByHand
{
    explicit ByHand(uint32_t seed) : raw(seed) {}
    // A value from 0 to n - 1 without bias, by redrawing the top remainder; n must not be 0. For n
    // = 11 scaling is 390451572 and 11 x scaling is 4294967292, so the four highest raw values are
    // thrown away and drawn again. A redraw uses up generator output and shifts what follows.
    uint32_t index(uint32_t n)
    {
        const uint32_t scaling = 4294967295u / n;
        uint32_t value = 0;
        do {
            value = static_cast<uint32_t>(raw());
        } while (value >= n * scaling);
        return value / scaling;
    }
    // Two raw draws form one 64-bit fraction, the low half first. They are separate statements
    // because the order within one expression is not fixed, and swapping the halves would give
    // another number.
    double uniform(double a, double b)
    {
        const double low = static_cast<uint32_t>(raw());
        const double high = static_cast<uint32_t>(raw());
        double u = (low + high * 4294967296.0) / 18446744073709551616.0;
        // The sum is rounded to a double's 53 bits, so the largest draws can come out as exactly
        // 1.0. Stepping back to the next smaller double keeps the result of the fraction below 1.
        if (u >= 1.0) {
            u = std::nextafter(1.0, 0.0);
        }
        return a + u * (b - a);
    }
    std::mt19937 raw;
};

// A side has room if the bounds reach at least the radius of 80 beyond the source. With room on
// both, index(11) <= 5 takes the upper side, 6 chances in 11; with one side there is no choosing
// draw, with none the upper bound is taken. The points must match exactly, so one draw too many or
// too few on x also spoils y.
TEST_F(OmbraskActionsTest, TargetPointsAreDrawnSideBySideXFirst)
{
    struct Row
    {
        const char* name;
        lyr::Rect2D bounds;
        Point2D source;
        std::function<Point2D(ByHand&)> expected;
    };
    const Row rows[] = {
        {"room on both sides", lyr::Rect2D(100, 100, 700, 500), Point2D(400, 300),
         [](ByHand& h) {
             // From x = 400 the sides are 480 to 700 and 100 to 320. x and y are computed in their
             // own statements, since the order in which constructor arguments are evaluated is not
             // fixed.
             const double x = h.index(11) <= 5 ? h.uniform(480, 700) : h.uniform(100, 320);
             const double y = h.index(11) <= 5 ? h.uniform(380, 500) : h.uniform(100, 220);
             return Point2D(x, y);
         }},
        {"no room below on x", lyr::Rect2D(100, 100, 700, 500), Point2D(150, 300),
         [](ByHand& h) {
             // 150 - 80 = 70 lies below the bound of 100, so only 230 to 700 is left and the
             // choosing draw is skipped.
             const double x = h.uniform(230, 700);
             const double y = h.index(11) <= 5 ? h.uniform(380, 500) : h.uniform(100, 220);
             return Point2D(x, y);
         }},
        {"no room above on x", lyr::Rect2D(100, 100, 700, 500), Point2D(650, 300),
         [](ByHand& h) {
             // 650 + 80 = 730 lies beyond 700, which leaves 100 to 570.
             const double x = h.uniform(100, 570);
             const double y = h.index(11) <= 5 ? h.uniform(380, 500) : h.uniform(100, 220);
             return Point2D(x, y);
         }},
        {"no room on either side of x: the upper bound, no draw", lyr::Rect2D(100, 100, 200, 500),
         Point2D(150, 300), [](ByHand& h) {
             // With x between 100 and 200, both 70 and 230 fall outside, so x uses no generator
             // output and the first draw already belongs to y.
             const double y = h.index(11) <= 5 ? h.uniform(380, 500) : h.uniform(100, 220);
             return Point2D(200, y);
         }},
    };
    for (const Row& row : rows) {
        for (uint32_t seed : {3u, 17u, 99u, 2024u}) {
            SCOPED_TRACE(std::string(row.name) + ", seed " + std::to_string(seed));
            OmbraskMoveAction action;
            action.init(process, "b_move", "", "", 0, row.bounds, 100, 80);
            action.setSourcePoint(row.source);
            // The action's own generator gets the seed that ByHand starts from, and nothing may be
            // drawn between this and computeTargetPoint, or the two sequences part.
            action.random().seed(seed);
            action.computeTargetPoint();
            ByHand hand(seed);
            EXPECT_EQ(action.targetPoint(), row.expected(hand));
        }
    }
}

TEST_F(OmbraskActionsTest, AFemaleMoveGoesThroughItsPhasesAndEndsOnItsTarget)
{
    Ombrask* boss = realBoss();
    OmbraskMoveAction* f = move(boss, "f_move");
    const lyr::Size2D resting = boss->mainSprite()->size();
    boss->forceExecuteAction("f_move");
    EXPECT_EQ(f->phase(), 0);
    EXPECT_NEAR(f->duration(), 1000.0, 1e-3);
    std::vector<int> phases;
    // Notes a phase only when it differs from the last one noted, so the list shows the order of
    // phases whatever the number of frames in each.
    const auto note = [&] {
        if (phases.empty() || phases.back() != f->phase()) {
            phases.push_back(f->phase());
        }
    };
    step(0);
    note();
    // Twenty steps of 50 ms make exactly 1000 ms, so the move has to finish by the last of them.
    // The note before the break is what records the closing 0.
    for (double t = 0; t < 1000; t += 50) {
        step(50);
        note();
        if (boss->currentAction() == nullptr) {
            break;
        }
    }
    EXPECT_EQ(phases, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_EQ(boss->mainSprite()->middle(), Point2D(460, 360)) << "exactly on the target";
    EXPECT_EQ(boss->femaleBody()->position(), Point2D(460, 360));
    EXPECT_EQ(boss->lastActionTypeSecond(), OAT_Move);
    EXPECT_EQ(boss->mainSprite()->size(), resting) << "the resting look";
    EXPECT_EQ(boss->scheduledTasks().count(), 1u) << "the on-finish ran once";

    // A move to the left is mirrored until it ends.
    tune(lyr::Rect2D(330, 350, 340, 360), Diagonal);
    Ombrask* left = realBoss();
    boss = nullptr;
    left->forceExecuteAction("f_move");
    // 400 - 80 = 320 is below 330 and 480 is above 340, so the target is again the upper corner,
    // (340, 360). It lies 60 to the left and the move again takes 1000 ms.
    EXPECT_TRUE(left->mainSprite()->flipX());
    EXPECT_TRUE(left->underlaySprite()->flipX());
    for (int i = 0; i < 30 && left->currentAction(); ++i) {
        step(50);
    }
    EXPECT_FALSE(left->mainSprite()->flipX());
    EXPECT_FALSE(left->underlaySprite()->flipX());
}

// At Diagonal / 0.3 the same way takes 300 ms, too short for the middle phase: the phases go from
// 1 straight to 3.
TEST_F(OmbraskActionsTest, AShortMoveGoesFromTheStartPicturesToTheEndPictures)
{
    tune(lyr::Rect2D(450, 350, 460, 360), Diagonal / 0.3);
    Ombrask* boss = realBoss();
    OmbraskMoveAction* f = move(boss, "f_move");
    boss->forceExecuteAction("f_move");
    std::vector<int> phases;
    step(0);
    // The phase is noted before each step and only while the action runs, so the 0 after the end
    // does not appear in this list.
    for (int i = 0; i < 20 && boss->currentAction(); ++i) {
        if (phases.empty() || phases.back() != f->phase()) {
            phases.push_back(f->phase());
        }
        step(25);
    }
    EXPECT_EQ(phases, (std::vector<int>{1, 3}));
    EXPECT_EQ(boss->mainSprite()->middle(), Point2D(460, 360));
}

TEST_F(OmbraskActionsTest, TheBallSpinsWhileItMovesAndStandsStraightAfter)
{
    Ombrask* boss = realBoss();
    boss->setCurrentForm(0);
    boss->forceExecuteAction("b_move");
    step(0);
    step(100);
    // Only the size of the angle is checked, which leaves the direction of the spin open.
    EXPECT_GT(std::fabs(boss->mainSprite()->angle()), 0.1);
    EXPECT_GT(std::fabs(boss->underlaySprite()->angle()), 0.1);
    EXPECT_FALSE(boss->mainSprite()->flipX());
    for (int i = 0; i < 30 && boss->currentAction(); ++i) {
        step(50);
    }
    EXPECT_EQ(boss->mainSprite()->angle(), 0.0);
    EXPECT_EQ(boss->underlaySprite()->angle(), 0.0);
    // The ball's body rests 5 above the sprite's middle, which stands on the target (460, 360);
    // the female body in the move test has no such offset.
    EXPECT_EQ(boss->ballBody()->position(), Point2D(460, 365));
}

TEST_F(OmbraskActionsTest, TheWhooshLoopsWithTheMoveAndStopsWithIt)
{
    Ombrask* boss = realBoss();
    OmbraskMoveAction* f = move(boss, "f_move");
    boss->forceExecuteAction("f_move");
    irrklang::ISound* first = f->whoosh();
    ASSERT_NE(first, nullptr);
    // The extra reference keeps the sound object alive after the action has let go of it, so
    // isFinished() can still be asked. Each grab is paired with a drop at the end.
    first->grab();
    EXPECT_TRUE(first->isLooped());
    EXPECT_FALSE(first->isFinished());
    boss->pause();
    EXPECT_TRUE(first->getIsPaused());
    boss->resume();
    EXPECT_FALSE(first->getIsPaused());
    // The battle starts during the move: one whoosh only.
    boss->start();
    irrklang::ISound* second = f->whoosh();
    ASSERT_NE(second, nullptr);
    second->grab();
    EXPECT_TRUE(first->isFinished()) << "the first whoosh stopped";
    for (int i = 0; i < 30 && boss->currentAction(); ++i) {
        step(50);
    }
    EXPECT_TRUE(second->isFinished());
    EXPECT_EQ(f->whoosh(), nullptr);
    // One play from the forced start and one from start(); the looping itself adds none to the
    // record.
    EXPECT_EQ(played("sounds/ombrask_whoosh"), 2);

    // Cancelled: stopped, no callback, the kind recorded.
    boss->pushActionType(game::bosses::OAT_Attack);
    const size_t tasks = boss->scheduledTasks().count();
    boss->cancelAndExecuteNow("f_move", [] {});
    irrklang::ISound* third = f->whoosh();
    ASSERT_NE(third, nullptr);
    third->grab();
    boss->cancelAndExecuteNow("transform_into_ball", [] {});
    EXPECT_TRUE(third->isFinished());
    // The finished move had already recorded OAT_Move, so OAT_Attack was pushed over it
    // beforehand. Finding OAT_Move here again shows that the cancel recorded it.
    EXPECT_EQ(boss->lastActionTypeSecond(), OAT_Move);
    EXPECT_FALSE(boss->mainSprite()->flipX());
    (void)tasks;
    for (irrklang::ISound* sound : {first, second, third}) {
        sound->drop();
    }
}

TEST_F(OmbraskActionsTest, AMoveSavedHalfWayGoesOnAtAnotherScreenSize)
{
    ::ScreenResolution::setActualResolution(800, 600);
    Ombrask* boss = realBoss();
    OmbraskMoveAction* f = move(boss, "f_move");
    boss->forceExecuteAction("f_move");
    step(0);
    step(500);
    const picojson::value saved = f->save();
    // Two clocks are saved: 500 ms since the move began and 300 ms within phase 2, so the start
    // pictures took the first 200 ms.
    EXPECT_DOUBLE_EQ(saved.get("global_time").get<double>(), 500.0);
    EXPECT_EQ(saved.get("current_state").get<double>(), 2.0);
    EXPECT_DOUBLE_EQ(saved.get("main_time").get<double>(), 300.0);

    ::ScreenResolution::setActualResolution(1024, 768);
    Ombrask* restored = realBoss();
    OmbraskMoveAction* g = move(restored, "f_move");
    g->load(restored, saved, lyr::Size2D(800, 600), [](Ombrask* const&) {});
    // Saved points are scaled by 1024 / 800 = 1.28: (400, 300) becomes (512, 384) and the target
    // (460, 360) becomes (588.8, 460.8). The speed is not scaled, so the duration grows by the
    // same factor.
    EXPECT_EQ(g->sourcePoint(), Point2D(512, 384));
    EXPECT_NEAR(g->targetPoint().x(), 460 * 1.28, 1e-9);
    EXPECT_NEAR(g->targetPoint().y(), 360 * 1.28, 1e-9);
    EXPECT_NEAR(g->duration(), 1280.0, 1e-3) << "the same speed over the longer way";
    EXPECT_EQ(g->phase(), 2);
    g->startExecuting();
    step(0);
    step(0);
    const picojson::value again = g->save();
    // Times are kept as saved, not scaled: still 500, though now out of 1280. The two steps
    // without elapsed time must not move either clock.
    EXPECT_DOUBLE_EQ(again.get("global_time").get<double>(), 500.0);
    EXPECT_DOUBLE_EQ(again.get("main_time").get<double>(), 300.0);
    ::ScreenResolution::setActualResolution(800, 600);

    // Without keys: zeros and (0, 0), a move of no length, which ends on its first frame.
    Ombrask* empty = realBoss();
    OmbraskMoveAction* h = move(empty, "f_move");
    int finished = 0;
    h->load(empty, picojson::value(picojson::object()), lyr::Size2D(800, 600),
            [&finished](Ombrask* const&) { ++finished; });
    EXPECT_EQ(h->sourcePoint(), Point2D(0, 0));
    EXPECT_EQ(h->duration(), 0.0);
    h->startExecuting();
    h->process();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(h->executing());
}

// The fixture's main animation lasts 300 ms and the underlay's 400 ms. The main sprite takes the
// new look when its own animation ends, but the form, the recorded kind and the callback wait for
// the underlay, so the frame at 301 ms shows the new picture on the old form.
TEST_F(OmbraskActionsTest, FormChangesTakeTheNewFormWhenTheUnderlayEnds)
{
    struct Row
    {
        const char* name;
        unsigned int from;
        unsigned int to;
        const char* picture;
    };
    const Row rows[] = {
        {"transform_b_to_f", 0, 1, "test/female"}, {"transform_f_to_b", 1, 0, "test/ball"},
        {"transform_b_to_m", 0, 2, "test/male"},   {"transform_m_to_b", 2, 0, "test/ball"},
        {"transform_m_to_f", 2, 1, "test/female"}, {"transform_f_to_m", 1, 2, "test/male"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row because the sound is expected exactly once per change.
        gameplayCalls().clear();
        Ombrask* boss = realBoss();
        boss->setCurrentForm(row.from);
        const Game::SpriteOptionsAndTexture expected = game->fetchSpriteOptionsByName(row.picture);
        boss->forceExecuteAction(row.name);
        step(0);
        EXPECT_EQ(boss->mainSprite()->size(), lyr::Size2D(10, 10)) << "the change's own picture";
        step(301);
        EXPECT_EQ(boss->currentForm(), row.from) << "not yet: the underlay plays on";
        EXPECT_EQ(boss->mainSprite()->textureCoordinates(), expected.first->TextureRectangle);
        // 301 + 100 = 401 ms, just past the underlay's end.
        step(100);
        EXPECT_EQ(boss->currentForm(), row.to);
        EXPECT_EQ(boss->currentAction(), nullptr);
        EXPECT_EQ(boss->lastActionTypeSecond(), OAT_Transform);
        EXPECT_EQ(boss->scheduledTasks().count(), 1u);
        EXPECT_EQ(played("sounds/ombrask_transform"), 1);
        // Removes this row's boss, so the next row steps only its own.
        process->bossList()->clear();
    }
}

TEST_F(OmbraskActionsTest, FormChangeEdges)
{
    // The main animation longer than the underlay's: the action ends while the main one plays.
    addFrames("ombrask/f_to_m", {"test/transit"}, 800);
    Ombrask* boss = realBoss();
    boss->forceExecuteAction("transform_f_to_m");
    step(0);
    step(401);
    EXPECT_EQ(boss->currentForm(), 2u);
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_EQ(boss->mainSprite()->size(), lyr::Size2D(10, 10)) << "still the change's picture";
    // 801 ms in total. The action is long over, yet the main animation still finishes and sets the
    // male look.
    step(400);
    EXPECT_EQ(boss->mainSprite()->size(), lyr::Size2D(112, 128));

    // Cancelled: the new look and form at once, no callback.
    Ombrask* cancelled = realBoss();
    cancelled->forceExecuteAction("transform_f_to_b");
    step(0);
    cancelled->cancelAndExecuteNow("b_move", [] {});
    // No step follows the cancel, so the form and the look must have been set by the cancelling
    // call itself.
    EXPECT_EQ(cancelled->currentForm(), 0u);
    EXPECT_EQ(cancelled->underlaySprite()->size(), lyr::Size2D(112, 112));
    EXPECT_EQ(cancelled->lastActionTypeSecond(), OAT_Transform);

    // Loaded at two different times, each resumed on its own.
    Ombrask* loaded = realBoss();
    OmbraskTransformAction* t = change(loaded, "transform_b_to_f");
    loaded->setCurrentForm(0);
    picojson::object saved;
    // The main animation has 50 ms left and the underlay 300. After 60 ms they stand at 310 and
    // 160, so only the main one is over; 241 ms more bring the underlay to 401 and end the change.
    saved["main_time"] = picojson::value(250.0);
    saved["underlay_time"] = picojson::value(100.0);
    int done = 0;
    t->load(loaded, picojson::value(saved), lyr::Size2D(800, 600), [&done](Ombrask* const&) { ++done; });
    EXPECT_TRUE(t->started());
    // Clearing between load and startExecuting ties the one sound counted below to the resumed
    // start.
    gameplayCalls().clear();
    t->startExecuting();
    EXPECT_EQ(played("sounds/ombrask_transform"), 1);
    step(0);
    step(60);
    EXPECT_EQ(loaded->mainSprite()->size(), lyr::Size2D(96, 128)) << "the main one ended at 300";
    EXPECT_EQ(done, 0);
    step(241);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(loaded->currentForm(), 1u);

    // Without the underlay animation the change ends at its first step; without the main one the main sprite takes
    // the new picture at once.
    renderer->tree("")->root()->removeResource("ombrask/m_to_b_underlay", true);
    renderer->tree("")->root()->removeResource("ombrask/m_to_b", true);
    Ombrask* bare = realBoss();
    bare->setCurrentForm(2);
    bare->forceExecuteAction("transform_m_to_b");
    step(0);
    EXPECT_EQ(bare->currentForm(), 0u);
    EXPECT_EQ(bare->currentAction(), nullptr);
    EXPECT_EQ(bare->mainSprite()->size(), lyr::Size2D(96, 96));
}

// The boss dies inside a form change or a move with no on-death script: the deleted action's instances and whoosh go
// with it.
TEST_F(OmbraskActionsTest, ABossKilledMidActionLeavesNothingThatCallsIt)
{
    for (const char* name : {"transform_f_to_m", "f_move"}) {
        SCOPED_TRACE(name);
        Ombrask* boss = realBoss(1);
        boss->forceExecuteAction(name);
        step(0);
        running() = true;
        process->getPlayerStatus()->initial_lives = 5;
        // The running action has two instances listed, main and underlay. Exactly these two must
        // be gone after the kill.
        const unsigned int before = renderer->animations()->count();
        EXPECT_GE(before, 2u);
        // The level's end shows the completion popup, whose reveal joins the animations.
        const auto revealListed = [&] {
            // find gives a negative index for an instance that is not listed, so this is 1 or 0
            // and can be used in the count below.
            return renderer->animations()->find(process->completionBonusPopup()->revealInstance()) >= 0 ? 1u : 0u;
        };
        const unsigned int revealBefore = revealListed();
        EXPECT_FALSE(process->bossList()->onBossHit(boss->femaleBody()));
        EXPECT_FALSE(process->bossList()->hasActiveBosses());
        // The popup's reveal may join during the same hit, so its change is added back. With 2
        // instances before and the reveal newly listed, 2 - 2 + 1 - 0 leaves 1.
        EXPECT_EQ(renderer->animations()->count(), before - 2 + revealListed() - revealBefore);
        // The boss is already deleted; frames over 1500 ms give a leftover instance the time to
        // end and call back into it.
        for (int i = 0; i < 30; ++i) {
            step(50);
        }
        // The popup's flags must not carry over into the next name's round.
        process->clearCompletionPopupDisplayFlags();
    }
}

} // namespace
