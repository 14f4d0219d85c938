// The second boss's action sequence: the delay between steps, pause, the battle start, forced actions,
// cancel-and-execute, intermediate transitions and the damage handed to actions, with test actions.
#include "oculmorthtesting.h"

#include "animations/animationsanimations.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using game::bosses::OculMorth;
using gametesting::LogCapture;
using Strings = std::vector<std::string>;
namespace b = game::bosses;

// Drives bosses by a manual clock and compares the exact order of what their test actions note.
// makeBoss builds a boss with one test action per name and, unless its last argument is false,
// starts the first step; act reaches an action so that a test can end it by hand. A finished
// action leaves a task in the boss's own list and in the renderer's pipeline, and that task starts
// the next step once the delay has passed and a frame runs. The noted lines are shared by the
// bosses of a test and take empties them, so a test calls it before the part it wants to compare.
class OculMorthSchedulingTest : public gametesting::OculMorthTest
{
protected:
    /// Waits the whole delay of 500 ms and runs a frame.
    void afterDelay()
    {
        // The clock moves first: a due task fires in a frame, so advancing the time alone starts
        // nothing.
        clock.advance(500);
        frame();
    }
    /// A rotation the eye and body instances run.
    lyr::animations::Instance* runningInstance(lyr::Sprite2D* object)
    {
        // The instance goes to the renderer and into the fixture's list. The fixture's reference
        // keeps the pointer valid after the boss and the renderer have dropped the instance, so a
        // test can still look it up.
        auto* instance = new lyr::animations::Instance();
        instance->setAnimation(rotation.get());
        instance->setObject(object);
        renderer->animations()->add(instance);
        instances.push_back(lyr::Ref<lyr::animations::Instance>(instance));
        return instance;
    }
    /// The sequence runs in a level whose battle has started, unless a test says otherwise.
    void SetUp() override
    {
        OculMorthTest::SetUp();
        battleStarted() = true;
        auto* rotate = new lyr::animations::Rotate();
        rotate->setMinAngle(0);
        rotate->setMaxAngle(1);
        // Long enough not to run out within a test, so an instance that disappears was cancelled
        // and did not simply end.
        rotate->setTime(100000);
        rotation.reset(rotate);
    }
    // Picks the lines of one priority in the order they were logged, so lines of other priorities
    // cannot disturb a comparison.
    static std::vector<std::string> texts(const std::vector<gametesting::Logged>& lines, lyr::log::Priority priority)
    {
        std::vector<std::string> found;
        for (const auto& line : lines) {
            if (line.priority == priority) {
                found.push_back(line.text);
            }
        }
        return found;
    }

    // One animation shared by the instances of a test; this reference keeps it alive between them.
    lyr::Ref<lyr::animations::Animation> rotation;
    std::vector<lyr::Ref<lyr::animations::Instance>> instances;
};

TEST_F(OculMorthSchedulingTest, TheNextStepWaitsOneDelayAndAPausedDueStepAWholeDelayMore)
{
    // Captures from before the boss is built, because the first step is performed, and logged,
    // inside makeBoss.
    LogCapture log;
    OculMorth* boss = makeBoss(10, 10, {"a", "b", "c"});
    EXPECT_EQ(take(), (Strings{"start a", "startExecuting a"}));
    EXPECT_EQ(texts(log.lines(), lyr::log::DEBUG), Strings{"Performing a"});
    // Ending a step does not start the next one: the current action becomes null and one task
    // waits, seen both in the boss's list and in the pipeline.
    act(boss, "a")->finish();
    EXPECT_EQ(boss->currentAction(), nullptr);
    ASSERT_EQ(boss->delayedTasks().count(), 1u);
    EXPECT_EQ(pending("oculmorth_action"), 1);
    // Just under the delay: at 499 ms nothing starts, and the one further millisecond below makes
    // it 500.
    clock.advance(499);
    frame();
    EXPECT_EQ(take(), Strings{"finish a"});
    clock.advance(1);
    frame();
    EXPECT_EQ(take(), (Strings{"start b", "startExecuting b"}));
    EXPECT_EQ(boss->actionIndex(), 1u);
    // The fired task must leave the boss's list as well as the pipeline; an entry left behind
    // would look like a step still waiting.
    EXPECT_EQ(boss->delayedTasks().count(), 0u);
    EXPECT_EQ(pending("oculmorth_action"), 0);

    // Paused for a while: the paused time does not count.
    act(boss, "b")->finish();
    take();
    // 300 ms before the pause and 199 ms after it make 499, so the step is still not due; the 5000
    // ms between them count for nothing. The last millisecond completes the 500.
    clock.advance(300);
    boss->pause();
    clock.advance(5000);
    frame();
    boss->resume();
    clock.advance(199);
    frame();
    EXPECT_EQ(take(), Strings{});
    clock.advance(1);
    frame();
    EXPECT_EQ(take(), (Strings{"start c", "startExecuting c"}));

    // Due while the game is paused: postponed by a whole delay, the new task paused at once.
    act(boss, "c")->finish();
    take();
    // This sets the game's flag without calling the boss's pause, so the waiting task's time runs
    // on and it fires while the game is paused.
    game->setPaused(true);
    afterDelay();
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_EQ(boss->delayedTasks().count(), 1u);
    // Six delays' worth of time passes without a start, which shows that the replacement task is
    // itself paused.
    clock.advance(3000);
    frame();
    EXPECT_EQ(boss->currentAction(), nullptr);
    game->setPaused(false);
    // Clearing the game's flag is followed by the boss's resume, which sets the replacement task
    // going; its full 500 ms are still to come, counted as 499 and 1.
    boss->resume();
    clock.advance(499);
    frame();
    EXPECT_EQ(take(), Strings{});
    clock.advance(1);
    frame();
    // The index was 2 in a sequence of three, so the next step is 3, taken round to 0.
    EXPECT_EQ(take(), (Strings{"start a", "startExecuting a"})) << "wrapped around";
    EXPECT_EQ(boss->actionIndex(), 0u);
}

TEST_F(OculMorthSchedulingTest, PauseAndResumeReachTheEyesTheActionsAndTheWaitingTask)
{
    OculMorth* boss = makeBoss(10, 10, {"a", "b", "side"});
    b::OculMorthStatics* s = statics();
    // The invincibility timer only while invincible: a resume does not start it.
    boss->pause();
    boss->resume();
    clock.advance(300);
    EXPECT_EQ(boss->totalInvincibility(), 0.0);
    take();
    // Gives the eyes' instances a running animation, so that their paused state can be observed.
    for (size_t i = 0; i < s->eyeInstances().size(); ++i) {
        lyr::animations::Instance* instance = s->eyeInstances()[i];
        instance->setAnimation(rotation.get());
        instance->setObject(s->eyes()[i]);
        renderer->animations()->add(instance);
    }
    frame();
    // Run by name beside "a", although "side" also stands in the sequence; the current action
    // stays as it is.
    boss->performIntermediateAction("side");
    take();
    boss->pause();
    // The current action is told before the intermediate one, for the pause and for the resume
    // alike.
    EXPECT_EQ(take(), (Strings{"pause a", "pause side"}));
    for (lyr::animations::Instance* instance : s->eyeInstances()) {
        EXPECT_TRUE(instance->paused());
    }
    boss->resume();
    EXPECT_EQ(take(), (Strings{"resume a", "resume side"}));
    for (lyr::animations::Instance* instance : s->eyeInstances()) {
        EXPECT_FALSE(instance->paused());
    }
    // Every frame processes the current action, then the intermediate one.
    act(boss, "a")->noteProcess = true;
    act(boss, "side")->noteProcess = true;
    process->bossList()->process();
    EXPECT_EQ(take(), (Strings{"process a", "process side"}));
    // The actions draw their debug outlines after the boss's own.
    boss->renderDebugShapes();
    EXPECT_EQ(take(), (Strings{"renderDebugShapes a", "renderDebugShapes side"}));
}

TEST_F(OculMorthSchedulingTest, TheBattleStartResumesTheRunningActionsOrPerformsTheStepUnlessATaskWaits)
{
    // A current and an intermediate action: both begin their visible work again, the intermediate first.
    OculMorth* boss = makeBoss(10, 10, {"a", "b", "c", "side"});
    boss->performIntermediateAction("side");
    take();
    // Both actions have already had their start, so they get startExecuting alone. A second start
    // would begin them afresh.
    boss->start();
    EXPECT_EQ(take(), (Strings{"startExecuting side", "startExecuting a"}));

    // Neither, and no task waits (a loaded fight): the step at the index runs again.
    OculMorth* loaded = makeBoss(10, 10, {"a", "b", "c"}, false);
    loaded->setActionIndex(2);
    loaded->start();
    EXPECT_EQ(take(), (Strings{"start c", "startExecuting c"}));
    // Empties the boss list so that the earlier bosses take no part in the frames that follow.
    process->bossList()->clear();

    // The first step ended inside init: the waiting task carries the sequence on, once.
    OculMorth* fresh = makeBoss(10, 10, {"a", "b", "c"}, false);
    // The action ends within its own start, so it never reaches startExecuting, yet it still
    // leaves the task for the next step.
    act(fresh, "a")->finishInStart = true;
    fresh->init({});
    EXPECT_EQ(take(), (Strings{"start a", "finish a"}));
    ASSERT_EQ(fresh->delayedTasks().count(), 1u);
    // With a task waiting, start must add nothing: performing the step as well would make two
    // chains, each starting actions of its own.
    fresh->start();
    EXPECT_EQ(take(), Strings{});
    EXPECT_EQ(fresh->delayedTasks().count(), 1u);
    afterDelay();
    EXPECT_EQ(take(), (Strings{"start b", "startExecuting b"}));
    EXPECT_EQ(pending("oculmorth_action"), 0);
    // "b" is still running and no task waits, so a further delay brings nothing. A second chain
    // would show itself here.
    afterDelay();
    EXPECT_EQ(take(), Strings{}) << "one chain";

    // The battle starts in the pause after the second step: the third starts when the task fires, the second is
    // not started again.
    act(fresh, "b")->finish();
    take();
    // 200 ms before start and 300 ms after it make the 500 of the original task, so start neither
    // restarts nor shortens the delay.
    clock.advance(200);
    fresh->start();
    EXPECT_EQ(take(), Strings{});
    clock.advance(300);
    frame();
    EXPECT_EQ(take(), (Strings{"start c", "startExecuting c"}));
    EXPECT_FALSE(act(fresh, "b")->running());
    EXPECT_EQ(fresh->currentAction(), fresh->action("c"));
    EXPECT_EQ(pending("oculmorth_action"), 0);
}

// Before the level's battle the sequence holds: the step that comes due after the first action (or a forced action
// pending) waits, with no task left, for the battle's start and comes one whole delay after it.
TEST_F(OculMorthSchedulingTest, BeforeTheBattleTheDueStepWaitsForTheBattlesStartAndComesOneDelayAfterIt)
{
    struct Row
    {
        const char* name;
        // Null for the row in which the sequence simply goes on.
        const char* forced;
        Strings after;
    };
    const Row rows[] = {
        {"the next step", nullptr, {"start b", "startExecuting b"}},
        {"a forced action", "c", {"start c", "startExecuting c"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        battleStarted() = false;
        OculMorth* boss = makeBoss(10, 10, {"a", "b", "c"});
        if (row.forced) {
            // "a" is running, so the name is stored and used when the delay after "a" is over.
            boss->forceExecuteAction(row.forced);
        }
        act(boss, "a")->finish();
        take();
        // The first round makes the task due; it finds the battle not started and leaves no
        // successor. The other rounds, ten seconds in all, show that nothing polls for the battle
        // meanwhile.
        for (int i = 0; i < 20; ++i) {
            afterDelay();
        }
        EXPECT_EQ(take(), Strings{});
        EXPECT_EQ(boss->currentAction(), nullptr);
        EXPECT_EQ(boss->delayedTasks().count(), 0u);
        EXPECT_EQ(pending("oculmorth_action"), 0);

        battleStarted() = true;
        // A step held back this way is scheduled by start, not performed inside it, unlike the
        // loaded fight above, whose step runs at once.
        boss->start();
        EXPECT_EQ(take(), Strings{});
        clock.advance(499);
        frame();
        EXPECT_EQ(take(), Strings{});
        clock.advance(1);
        frame();
        EXPECT_EQ(take(), row.after);
        // A forced action leaves the index at 0, the place of "a"; the ordinary step moves it to
        // 1.
        EXPECT_EQ(boss->actionIndex(), row.forced ? 0u : 1u);
        // The next row builds its own boss, so this one is removed first.
        process->bossList()->clear();
    }
}

TEST_F(OculMorthSchedulingTest, AnIndexPastTheSequenceIsTakenAsZeroAndNineteenStepsWrapAround)
{
    std::vector<std::string> names;
    for (int i = 0; i < 19; ++i) {
        names.push_back(fmt::format("step{0}", i));
    }
    OculMorth* boss = makeBoss(10, 10, names, false);
    // 18 is the last valid index of nineteen; the next would be 19 and becomes 0.
    boss->setActionIndex(18);
    boss->performNextActionNow();
    EXPECT_EQ(take(), (Strings{"start step0", "startExecuting step0"}));
    EXPECT_EQ(boss->actionIndex(), 0u);
    act(boss, "step0")->finish();
    afterDelay();
    EXPECT_EQ(boss->actionIndex(), 1u);
    take();

    // An edited save's index of 99.
    OculMorth* edited = makeBoss(10, 10, names, false);
    // Too large an index counts as 0 and is not reduced by the length: 99 modulo 19 is 4, which
    // would have run step4.
    edited->setActionIndex(99);
    edited->performCurrentActionNow();
    EXPECT_EQ(take(), (Strings{"start step0", "startExecuting step0"}));
    // Set again because the call before has brought the index back into range. The bad value is
    // taken as 0 first and then advanced, giving step1; advancing 99 to 100 and reducing it would
    // have given step5.
    edited->setActionIndex(99);
    edited->performNextActionNow();
    EXPECT_EQ(take(), (Strings{"start step1", "startExecuting step1"}));
    EXPECT_EQ(edited->actionIndex(), 1u);
}

TEST_F(OculMorthSchedulingTest, AMissingNameOrAnEmptySequenceStopsTheChainWithACriticalLine)
{
    OculMorth* boss = makeBoss(10, 10, {"a"}, false);
    // Replaces the sequence after the actions were made, so "ghost" is listed but has no action
    // behind it.
    boss->setActionSequence({"a", "ghost"});
    LogCapture log;
    boss->setActionIndex(1);
    boss->performCurrentActionNow();
    boss->setActionSequence({});
    boss->performCurrentActionNow();
    boss->performNextActionNow();
    boss->performIntermediateAction("nowhere");
    // Four calls, four lines in the same order: the missing step, the empty sequence for the
    // current and for the next step, and the unknown intermediate name.
    EXPECT_EQ(texts(log.lines(), lyr::log::CRITICAL),
              (Strings{"No viable action with name ghost", "Empty action sequence", "Empty action sequence",
                       "No viable action with name nowhere"}));
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_EQ(boss->intermediateAction(), nullptr);
    // A failed step leaves no task, so the chain does not try again by itself.
    EXPECT_EQ(boss->delayedTasks().count(), 0u);
    EXPECT_EQ(take(), Strings{});
}

TEST_F(OculMorthSchedulingTest, AForcedActionRunsAfterTheRunningOneAndTheDelayWithTheIndexKept)
{
    OculMorth* boss = makeBoss(10, 10, {"a", "b", "c", "extra"});
    take();
    boss->forceExecuteAction("c");
    // Both names are given while "a" runs, and there is room for one: the second overwrites the
    // first and "c" never runs.
    boss->forceExecuteAction("extra");
    EXPECT_EQ(boss->pendingForcedAction().valueOr(""), "extra") << "a later force replaces an earlier one";
    EXPECT_EQ(take(), Strings{});
    act(boss, "a")->finish();
    afterDelay();
    EXPECT_EQ(take(), (Strings{"finish a", "start extra", "startExecuting extra"}));
    // The index stays where "a" left it, so "b" follows the forced action. Had it moved to the
    // place of "extra", which is 3, the next step would have wrapped round to "a".
    EXPECT_EQ(boss->actionIndex(), 0u);
    EXPECT_FALSE(boss->pendingForcedAction().exists());
    act(boss, "extra")->finish();
    afterDelay();
    EXPECT_EQ(take(), (Strings{"finish extra", "start b", "startExecuting b"}));

    // Forced with nothing current: at once, and a task already waiting is left alone.
    act(boss, "b")->finish();
    take();
    // The task left by "b" still waits, but with no current action the forced one need not wait
    // for it.
    boss->forceExecuteAction("extra");
    EXPECT_EQ(take(), (Strings{"start extra", "startExecuting extra"}));
    EXPECT_EQ(boss->delayedTasks().count(), 1u);
    // A name no action has, with nothing running: nothing.
    OculMorth* idle = makeBoss(10, 10, {"a"}, false);
    // An unknown name is not stored either, so it cannot surface at a later step.
    idle->forceExecuteAction("nobody");
    EXPECT_FALSE(idle->pendingForcedAction().exists());
    EXPECT_EQ(idle->currentAction(), nullptr);
}

TEST_F(OculMorthSchedulingTest, CancelAllInstancesCancelsTheBodyInstancesOrStopsTheSequenceWhenForcedDuringAnAction)
{
    OculMorth* boss = makeBoss(10, 10, {"a", "b"}, false);
    b::OculMorthStatics* s = statics();
    // Two instances on the main sprite and two on the underlay, one for each of the four places
    // the boss keeps.
    lyr::animations::Instance* made[] = {runningInstance(s->mainSprite()), runningInstance(s->mainUnderlaySprite()),
                                         runningInstance(s->mainSprite()), runningInstance(s->mainUnderlaySprite())};
    boss->setMainCurrentInstance(made[0]);
    boss->setUnderlayCurrentInstance(made[1]);
    boss->setMainTransitionalInstance(made[2]);
    boss->setUnderlayTransitionalInstance(made[3]);
    frame();
    // A reserved name for which no action was made. With nothing running it takes effect within
    // the call, and the four places are empty straight afterwards.
    boss->forceExecuteAction("cancel_all_instances");
    EXPECT_EQ(boss->mainCurrentInstance(), nullptr);
    EXPECT_EQ(boss->underlayCurrentInstance(), nullptr);
    EXPECT_EQ(boss->mainTransitionalInstance(), nullptr);
    EXPECT_EQ(boss->underlayTransitionalInstance(), nullptr);
    frame();
    for (lyr::animations::Instance* instance : made) {
        // A result of -1 means the renderer no longer holds the instance. The pointers are still
        // good for the search because the fixture keeps references.
        EXPECT_EQ(renderer->animations()->find(instance), -1);
    }
    EXPECT_EQ(boss->currentAction(), nullptr);

    // During an action: stored; when due nothing runs and the sequence stops.
    boss->performCurrentActionNow();
    // The same name while "a" runs is stored like an ordinary forced action.
    boss->forceExecuteAction("cancel_all_instances");
    EXPECT_EQ(boss->pendingForcedAction().valueOr(""), "cancel_all_instances");
    act(boss, "a")->finish();
    take();
    afterDelay();
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_EQ(boss->delayedTasks().count(), 0u);
    // A second delay confirms the stop: neither "b" nor a new task appears.
    afterDelay();
    EXPECT_EQ(take(), Strings{});
}

TEST_F(OculMorthSchedulingTest, CancelAndExecuteRunsTheCallbackAfterTheActionAndEndsTheSequence)
{
    OculMorth* boss = makeBoss(10, 10, {"a", "b", "finale", "side"});
    boss->performIntermediateAction("side");
    take();
    int called = 0;
    // Unknown: the running actions are cancelled and the callback runs at once.
    boss->cancelAndExecuteNow("nobody", [&called] { ++called; });
    EXPECT_EQ(called, 1);
    EXPECT_EQ(take(), (Strings{"cancel a", "cancel side"}));
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_EQ(boss->intermediateAction(), nullptr);

    // Known, with the boss's own task waiting: the task goes, the action runs, the callback follows its end in a
    // step of its own, and nothing after it.
    boss->forceExecuteAction("a");
    act(boss, "a")->finish();
    ASSERT_EQ(boss->delayedTasks().count(), 1u);
    // Kept for comparing addresses alone; the step may be gone after the cancel, so it must not be
    // dereferenced.
    const lyr::pipeline::Step* waiting = boss->delayedTasks().tasks().front();
    take();
    boss->cancelAndExecuteNow("finale", [&called] { ++called; });
    EXPECT_EQ(take(), (Strings{"start finale", "startExecuting finale"}));
    EXPECT_EQ(boss->delayedTasks().count(), 0u);
    // The boss's list is empty at once; the pipeline's list is looked at after a frame.
    frame();
    bool listed = false;
    for (lyr::pipeline::Step* step : renderer->pipeline()->userSteps()) {
        listed = listed || step == waiting;
    }
    EXPECT_FALSE(listed) << "its own waiting task is out of the pipeline";
    act(boss, "finale")->finish();
    // The callback waits in a step under its own name and runs in the next frame. No time needs to
    // pass, since the clock is not moved here.
    EXPECT_EQ(called, 1) << "not inside the action's end";
    EXPECT_EQ(pending("oculmorth_delayed_action"), 1);
    frame();
    EXPECT_EQ(called, 2);
    EXPECT_EQ(pending("oculmorth_delayed_action"), 0);
    // Ten delays later nothing has followed: this route ends the sequence, unlike a forced action,
    // after which it goes on.
    clock.advance(5000);
    frame();
    EXPECT_EQ(take(), Strings{"finish finale"});
    EXPECT_EQ(boss->currentAction(), nullptr);
}

TEST_F(OculMorthSchedulingTest, CancelAndExecuteLeavesAnotherBossesTaskAlone)
{
    OculMorth* first = makeBoss(10, 10, {"a", "b"});
    OculMorth* second = makeBoss(10, 10, {"a", "b"});
    // Both bosses now have a task in the shared pipeline, the second's 100 ms younger.
    act(first, "a")->finish();
    clock.advance(100);
    act(second, "a")->finish();
    take();
    second->cancelAndExecuteNow("nobody", [] {});
    // By now 600 ms have passed for the first task and 500 for the second, so both would be due;
    // the single start belongs to the first boss.
    afterDelay();
    EXPECT_EQ(take(), (Strings{"start b", "startExecuting b"}));
    EXPECT_EQ(first->currentAction(), first->action("b"));
    EXPECT_EQ(second->currentAction(), nullptr);
}

TEST_F(OculMorthSchedulingTest, IntermediateTransitionsRunBesideTheActionAndNeverRepeatAnEye)
{
    OculMorth* boss = makeBoss(10, 10, {"a", "t0", "t1", "t2", "t3", "t4"});
    boss->setIntermediateActionNames({"t0", "t1", "t2", "t3", "t4"});
    take();
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // The same seed is set before each draw, so the value drawn here is the one the boss will
        // draw and the expected index can be worked out.
        game->reseedGenerator(seed);
        const int draw = game->randomInt(0, 4);
        game->reseedGenerator(seed);
        const unsigned int index = boss->getRandomIntermediateActionIndex(lyr::Maybe<unsigned int>(4u));
        EXPECT_NE(index, 4u);
        // 4 is the index to avoid. A draw of 4 moves on by one and wraps round the five names to
        // 0; draws of 0 to 3 are kept.
        EXPECT_EQ(index, draw == 4 ? 0u : unsigned(draw)) << seed;
        game->reseedGenerator(seed);
        // With no index to avoid, the draw is used as it is, 4 included.
        EXPECT_EQ(boss->getRandomIntermediateActionIndex(lyr::Maybe<unsigned int>()), unsigned(draw));
    }

    boss->performIntermediateAction(boss->intermediateActionNames()[2]);
    EXPECT_TRUE(boss->isRunningIntermediateAction());
    EXPECT_EQ(boss->currentAction(), boss->action("a"));
    EXPECT_EQ(take(), (Strings{"start t2", "startExecuting t2"}));
    act(boss, "t2")->finish();
    EXPECT_FALSE(boss->isRunningIntermediateAction());
    // The running action is told that the intermediate one has ended, after that one's own finish.
    EXPECT_EQ(take(), (Strings{"finish t2", "onIntermediateActionFinished a"}));
    EXPECT_EQ(boss->delayedTasks().count(), 0u) << "an intermediate end schedules nothing";
}

TEST_F(OculMorthSchedulingTest, HitsGoToTheRunningActionOrWaitForTheNextStart)
{
    b::OculMorthStatics* s = statics();
    OculMorth* boss = makeBoss(10, 10, {"a", "b"});
    // Lets the invincibility after an earlier hit run out before striking the first eye. It calls
    // the boss's process and not a frame, so although 1100 ms exceed the delay, a waiting task
    // does not fire and the boss stays between actions.
    const auto hit = [this, s, boss] {
        clock.advance(1100);
        boss->process();
        ASSERT_TRUE(process->bossList()->onBossHit(s->eyeBodies()[0]));
    };
    hit();
    hit();
    EXPECT_EQ(act(boss, "a")->damageTaken(), 2u);
    act(boss, "a")->finish();
    // No action is current, so the hit is counted by the boss itself.
    hit();
    EXPECT_EQ(boss->damageTakenBetweenActions(), 1u);
    EXPECT_EQ(boss->fetchAndCleanDamageFromPreviousAction(), 1u)
        << "one between actions; at index 0 the previous step is the last, b, with none";
    hit();
    hit();
    EXPECT_EQ(boss->damageTakenBetweenActions(), 2u);
    clock.advance(500);
    frame();
    ASSERT_EQ(boss->currentAction(), boss->action("b"));
    // The two hits between the actions and not four: the two that "a" took while running are not
    // part of what "b" is given.
    EXPECT_EQ(act(boss, "b")->keptAtStart, 2u) << "fetched by the next start";
    EXPECT_EQ(boss->damageTakenBetweenActions(), 0u);
    hit();
    // The two kept at the start and the one just taken.
    EXPECT_EQ(act(boss, "b")->damageTaken(), 3u);
    // Nothing is left between actions, since the last hit went to "b", so this is the amount "a"
    // took by itself.
    EXPECT_EQ(boss->fetchAndCleanDamageFromPreviousAction(), 2u) << "at index 1: the two of a";

    // The base keeps the amount; a fresh action has none and saves an empty object.
    lyrtest::TestOculMorthAction fresh("fresh", nullptr);
    EXPECT_EQ(fresh.damageTaken(), 0u);
    // The qualified call runs the base class's version, whatever the test action overrides.
    fresh.b::OculMorthAction::onDamageTaken(2);
    EXPECT_EQ(fresh.damageTaken(), 2u);
    EXPECT_EQ(fresh.b::OculMorthAction::save().serialize(), "{}");
}

TEST_F(OculMorthSchedulingTest, AKillDuringTheDelayLeavesTheWaitingTaskHarmless)
{
    b::OculMorthStatics* s = statics();
    OculMorth* boss = makeBoss(1, 4, {"a", "b"});
    running() = true;
    process->getPlayerStatus()->initial_lives = 5;
    // Leaves a task waiting while the boss is still alive.
    act(boss, "a")->finish();
    ASSERT_EQ(pending("oculmorth_action"), 1);
    // False here, where the hit ends the boss; the hits it survives in the test above return true.
    // The boss pointer is not used after this.
    EXPECT_FALSE(process->bossList()->onBossHit(s->eyeBodies()[0]));
    EXPECT_FALSE(process->bossList()->hasActiveBosses());
    // The boss is gone; its task fires and does nothing (clean under the address sanitizer).
    afterDelay();
    // A second delay shows that the fired task has not put another in its place.
    afterDelay();
    EXPECT_EQ(pending("oculmorth_action"), 0);
    process->clearCompletionPopupDisplayFlags();
}

TEST_F(OculMorthSchedulingTest, ReleasedActionsAreForgottenByTheFrameAndTheWaitingTask)
{
    OculMorth* boss = makeBoss(10, 10, {"a", "b"});
    boss->performIntermediateAction("b");
    // The level's end: the actions and the statics go, the boss stays listed until the next level is built.
    process->resetBossSprites();
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_EQ(boss->intermediateAction(), nullptr);
    EXPECT_EQ(boss->statics(), nullptr);
    // From here on the boss has neither statics nor actions. The calls below need no result; each
    // must cope with the null pointers.
    process->bossList()->process();
    boss->pause();
    boss->resume();
    boss->start();
    boss->renderDebugShapes();
    boss->serialize();
    boss->forceExecuteAction("cancel_all_instances");
    // With no statics there is no sprite to aim at, and the target falls back to the origin.
    EXPECT_EQ(boss->target(), lyr::Point2D(0, 0));

    OculMorth* waiting = makeBoss(10, 10, {"a", "b"});
    act(waiting, "a")->finish();
    // The actions go while the task waits, so when it fires there is no "b" to start and the
    // current action stays null.
    process->resetBossSprites();
    afterDelay();
    EXPECT_EQ(waiting->currentAction(), nullptr);
}

} // namespace
