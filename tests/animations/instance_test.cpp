/*
 * Plays animation instances on a node against a hand-driven clock and checks where the node ends
 * up, which callbacks fired and what stays in the cache of saved states. The fixture adds an
 * instance to the process; the first frame starts it, saves the node's centre and applies a
 * position. Later frames move the node until the time passes the duration, when the saved centre
 * comes back unless restoring is off or another instance still counts the state. That count is
 * followed through cancel, restart and clear. Two tests on bare instances cover animation
 * selection and command ownership.
 */
#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "os/clock.h"
#include "testobjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using lyr::animations::Instance;
using lyr::animations::makeFunctionCall;

// The default move takes x from 0 to 100 in 1000 ms, so the expected x is t / 10 in the tests that
// use it.
class InstanceTest : public ::testing::Test
{
protected:
    InstanceTest()
    {
        // The centre is (5, 5). No frame below is sampled where a move gives x = 5, so reading 5
        // later means the saved centre was restored.
        node->area = lyr::Rect2D(lyr::Point2D(0, 0), lyr::Point2D(10, 10));
    }

    /// A new instance of the animation on the node, added to the process; the test keeps a reference.
    lyr::Ref<Instance> play(lyr::animations::Animation* animation, double startTime = 0)
    {
        lyr::Ref<Instance> instance = lyr::makeRef<Instance>();
        instance->setAnimation(animation);
        instance->setObject(node.get());
        instance->setStartTime(startTime);
        instance->addCallbackOnStart(makeFunctionCall([this] { log.push_back("start"); }));
        instance->addCallbackOnEnd(makeFunctionCall([this] { log.push_back("end"); }));
        animations.add(instance.get());
        return instance;
    }

    void frame(double ms)
    {
        // The clock goes first, so that the processing sees the time this frame is meant to show.
        clock.advance(ms);
        animations.process();
    }

    double x() const { return node->center().x(); }

    lyr::os::ManualClock clock;
    // Declared after the clock it points to, and so destroyed before it.
    lyr::os::ScopedClock scoped{&clock};
    lyr::Ref<animtest::Node> node = lyr::makeRef<animtest::Node>();
    lyr::Ref<animtest::Move> move = lyr::makeRef<animtest::Move>();
    lyr::animations::Animations animations;
    std::vector<std::string> log;
};

TEST_F(InstanceTest, StartsAtItsStartTimeAppliesTheEndAtDAndFinishesOnlyPastIt)
{
    // The start time is an offset into the animation: the first frame is already at t = 300 with x
    // = 30, and 350 ms later t = 650 gives x = 65.
    lyr::Ref<Instance> instance = play(move.get(), 300);
    frame(0);
    EXPECT_TRUE(instance->started());
    EXPECT_DOUBLE_EQ(30, x());
    frame(350);
    EXPECT_DOUBLE_EQ(65, x());
    frame(350);  // t = d exactly: the end state, still running
    EXPECT_DOUBLE_EQ(100, x());
    EXPECT_FALSE(instance->finished());
    EXPECT_EQ(1u, animations.count());
    frame(1);  // past d: finishes without applying, restores the saved centre
    EXPECT_TRUE(instance->finished());
    EXPECT_DOUBLE_EQ(5, x());
    EXPECT_EQ(0u, animations.count());
    // There is no entry for 1001, so the finishing frame did not apply the animation.
    EXPECT_EQ((std::vector<double>{300, 650, 1000}), move->times);
    EXPECT_EQ((std::vector<std::string>{"start", "end"}), log);
    EXPECT_EQ(0u, animations.cache()->objectCount());
}

TEST_F(InstanceTest, LoopedAnimationWrapsAndNeverEnds)
{
    move->setLooped(true);
    lyr::Ref<Instance> instance = play(move.get());
    frame(0);
    frame(2500);
    // 2500 wraps to 2500 - 2 * 1000 = 500, hence x = 50.
    EXPECT_DOUBLE_EQ(50, x());
    EXPECT_EQ(500, move->times.back());
    frame(100000);
    EXPECT_FALSE(instance->finished());
    EXPECT_EQ((std::vector<std::string>{"start"}), log);
}

TEST_F(InstanceTest, CallbacksRunInOrderAndMayRemoveThemselves)
{
    // Built by hand, because play() adds its own start and end callbacks, which would mix into the
    // log.
    lyr::Ref<Instance> instance = lyr::makeRef<Instance>();
    instance->setAnimation(move.get());
    instance->setObject(node.get());
    // Declared before the lambda, which captures the variable by reference and reads the pointer
    // only when it fires, after the assignment.
    lyr::animations::Callback* selfRemoving = nullptr;
    instance->addCallbackOnStart(makeFunctionCall([&] { log.push_back("s1"); }));
    selfRemoving = makeFunctionCall([&] {
        log.push_back("s2");
        instance->removeCallbackOnStart(selfRemoving);  // deleted after the firing
    });
    instance->addCallbackOnStart(selfRemoving);
    instance->addCallbackOnStart(makeFunctionCall([&] { log.push_back("s3"); }));
    instance->addCallbackOnEnd(makeFunctionCall([&] {
        log.push_back("e1");
        instance->addCallbackOnEnd(makeFunctionCall([&] { log.push_back("e3"); }));  // read again: runs
    }));
    instance->addCallbackOnEnd(makeFunctionCall([&] { log.push_back("e2"); }));
    animations.add(instance.get());
    frame(0);
    frame(1001);
    EXPECT_EQ((std::vector<std::string>{"s1", "s2", "s3", "e1", "e2", "e3"}), log);
    // Three were added and s2 took itself out during the firing. That did not make the loop skip
    // s3.
    EXPECT_EQ(2u, instance->startCallbackCount());
}

TEST_F(InstanceTest, RestartFromAnEndCallbackRunsAgainAndRestoresOnce)
{
    lyr::Ref<Instance> instance = play(move.get());
    // Allows one restart: the first end takes the counter from 1 to 0 and restarts, the second
    // finds 0 and lets the instance finish. Without it the instance would restart at every end.
    int restarts = 1;
    instance->addCallbackOnEnd(makeFunctionCall([&] {
        if (restarts-- > 0) {
            instance->restart(&animations);
        }
    }));
    frame(0);
    frame(1000);
    frame(1);  // ends, restarted: no state applied, nothing restored
    EXPECT_FALSE(instance->finished());
    EXPECT_DOUBLE_EQ(100, x());
    EXPECT_EQ(1000, move->times.back());
    frame(0);  // starts again
    EXPECT_DOUBLE_EQ(0, x());
    // The second run passes its end and puts back 5, the centre saved before the first run, not
    // the 100 the node had when it was restarted.
    frame(1001);
    EXPECT_TRUE(instance->finished());
    EXPECT_DOUBLE_EQ(5, x());
    EXPECT_EQ((std::vector<std::string>{"start", "end", "start", "end"}), log);
    // The restarted run counted the saved state once, so it is gone now.
    EXPECT_EQ(0u, animations.cache()->objectCount());
}

TEST_F(InstanceTest, CancelRestoresWithoutEndCallbacksAndIdleCancelDoesNothing)
{
    lyr::Ref<Instance> instance = lyr::makeRef<Instance>();
    instance->setAnimation(move.get());
    instance->setObject(node.get());
    // The instance must not count as finished after this, because it is added and played below.
    instance->cancel(&animations);  // idle
    EXPECT_FALSE(instance->finished());
    animations.add(instance.get());
    instance->addCallbackOnEnd(makeFunctionCall([&] { log.push_back("end"); }));
    frame(0);
    frame(500);
    EXPECT_DOUBLE_EQ(50, x());
    // Cancelling at t = 500 restores at once, without waiting for a frame.
    instance->cancel(&animations);
    EXPECT_TRUE(instance->finished());
    EXPECT_DOUBLE_EQ(5, x());
    EXPECT_TRUE(log.empty());
    instance->cancel(&animations);  // finished: nothing
    frame(1);
    EXPECT_EQ(0u, animations.count());
}

TEST_F(InstanceTest, PauseKeepsTheTimeAndRestartStartsAfresh)
{
    lyr::Ref<Instance> instance = play(move.get());
    instance->pause();  // before the first process: nothing
    EXPECT_FALSE(instance->paused());
    frame(0);
    frame(200);
    instance->pause();
    // The 5000 ms spent paused do not count: t stays at 200, and 100 ms after resume() it is 300,
    // so x goes from 20 to 30.
    frame(5000);
    EXPECT_DOUBLE_EQ(20, x());
    instance->resume();
    frame(100);
    EXPECT_DOUBLE_EQ(30, x());
    instance->restart(&animations);  // cancels: restored
    EXPECT_DOUBLE_EQ(5, x());
    // The instance does not need adding again here: one frame starts it at t = 0. The log gains a
    // second start but no end, since the restart cancelled the first run.
    frame(0);
    EXPECT_DOUBLE_EQ(0, x());
    EXPECT_EQ((std::vector<std::string>{"start", "start"}), log);
}

TEST_F(InstanceTest, WithoutRestoringTheObjectStaysAndTheStateIsNeverGivenBack)
{
    lyr::Ref<Instance> first = play(move.get());
    first->disableStateRestoringOnFinish();
    // Plays on the same node, so both count one saved state. This one would restore it, the first
    // would not.
    lyr::Ref<Instance> second = play(move.get());
    frame(0);
    frame(600);
    second->cancel(&animations);  // shares the state: the first still counts it
    EXPECT_DOUBLE_EQ(60, x());
    // t = 1001 ends the first. It does not restore, so its count keeps the state in the cache
    // until the clear.
    frame(401);
    EXPECT_TRUE(first->finished());
    EXPECT_DOUBLE_EQ(60, x());  // the last applied frame
    EXPECT_EQ(1u, animations.cache()->objectCount());
    animations.clearNow();
    // Clearing lets the left-over state go without restoring it.
    EXPECT_EQ(0u, animations.cache()->objectCount());
    EXPECT_DOUBLE_EQ(60, x());
}

// A screen change clears the process: objects played without restoring are not kept alive by the cache.
TEST_F(InstanceTest, ClearingLetsGoOfObjectsPlayedWithoutRestoring)
{
    std::vector<lyr::Ref<animtest::Node>> nodes;
    for (int i = 0; i < 100; ++i) {
        nodes.push_back(lyr::makeRef<animtest::Node>());
        lyr::Ref<Instance> instance = lyr::makeRef<Instance>();
        instance->setAnimation(move.get());
        instance->setObject(nodes.back().get());
        instance->disableStateRestoringOnFinish();
        animations.add(instance.get());
    }
    frame(0);
    frame(1001);
    EXPECT_EQ(0u, animations.count());
    EXPECT_EQ(100u, animations.cache()->objectCount());
    animations.clear();
    EXPECT_EQ(0u, animations.cache()->objectCount());
    for (const auto& node : nodes) {
        // The one reference left is the vector's. A higher count would mean something still holds
        // on to the node.
        EXPECT_EQ(1, node->refsCount());
    }
}

// An instance that still counts a state when the cache is cleared has nothing left to give back: restarted,
// it neither uncounts nor restores a state another instance saved since on the same object, and counts anew.
TEST_F(InstanceTest, StatesCountedBeforeAClearAreNeverGivenBackToTheNextOnes)
{
    lyr::Ref<Instance> first = play(move.get());
    first->disableStateRestoringOnFinish();
    frame(0);
    frame(500);
    animations.clearNow();  // cancelled, the first keeps its count: it does not restore
    EXPECT_DOUBLE_EQ(50, x());
    first->enableStateRestoringOnFinish();
    // On its first frame it saves the present centre, x = 50, as a new state, since the clear
    // emptied the cache.
    lyr::Ref<Instance> second = play(move.get());
    frame(0);
    frame(300);
    EXPECT_DOUBLE_EQ(30, x());
    first->restart(&animations);
    // The clear took the first out of the list. It goes in behind the second now, so its t = 0 is
    // applied last and x ends at 0, not at the second's 30.
    animations.add(first.get());
    frame(0);
    // Stops the test if the state is missing, because the next line dereferences it.
    ASSERT_TRUE(animations.cache()->lookup(node.get(), "lyr::animations::SavedObjectPosition"));
    EXPECT_EQ(2, animations.cache()->state(node.get(), "lyr::animations::SavedObjectPosition")->useCount());
    first->cancel(&animations);
    EXPECT_DOUBLE_EQ(0, x());  // the second still counts the state
    // Clearing cancels the second, which holds the last count, so its saved state is restored. The
    // 5 from before the first run is gone for good.
    animations.clearNow();
    EXPECT_DOUBLE_EQ(50, x());  // the centre the second saved
}

TEST_F(InstanceTest, TwoInstancesShareOneStateRestoredByTheLast)
{
    lyr::Ref<Instance> first = play(move.get());
    // Keeps the node at x = 0 for 2000 ms, so it outlasts the first and its position differs from
    // the saved centre.
    lyr::Ref<animtest::Move> longer = lyr::makeRef<animtest::Move>(lyr::Point2D(0, 0), lyr::Point2D(0, 0), 2000);
    lyr::Ref<Instance> second = play(longer.get());
    // Changed after the instances were added but before the first frame. The state is saved at the
    // start, so the centre that comes back is 3, not 5.
    node->area = lyr::Rect2D(lyr::Point2D(2, 2), lyr::Point2D(4, 4));
    frame(0);
    EXPECT_EQ(2, animations.cache()->state(node.get(), "lyr::animations::SavedObjectPosition")->useCount());
    frame(1001);
    EXPECT_TRUE(first->finished());
    EXPECT_DOUBLE_EQ(0, x());  // the second still runs and moves it
    // t = 2001 ends the second, which holds the last count, so only now is the centre restored.
    frame(1000);
    EXPECT_TRUE(second->finished());
    EXPECT_DOUBLE_EQ(3, x());
    EXPECT_EQ(0u, animations.cache()->objectCount());
}

// Each row breaks one condition for a playable instance. The time is the duration given to the
// animation.
struct InvalidRow
{
    const char* name;
    bool object;
    bool animation;
    double time;
};

TEST_F(InstanceTest, InvalidInstancesEndAtOnceWithTheirEndCallbacks)
{
    const InvalidRow rows[] = {
        {"no object", false, true, 1000},
        {"no animation", true, false, 1000},
        {"zero duration", true, true, 0},
    };
    for (const InvalidRow& row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        // The rows share the move, so its duration has to be set again for each.
        move->setTime(row.time);
        lyr::Ref<Instance> instance = lyr::makeRef<Instance>();
        if (row.animation) {
            instance->setAnimation(move.get());
        }
        if (row.object) {
            instance->setObject(node.get());
        }
        instance->addCallbackOnEnd(makeFunctionCall([&] { log.push_back("end"); }));
        animations.add(instance.get());
        // One frame is enough to end the instance. The end callback runs although the instance
        // never started, so whoever waits for the end is still told.
        frame(0);
        EXPECT_TRUE(instance->finished());
        EXPECT_FALSE(instance->started());
        EXPECT_FALSE(instance->valid());
        EXPECT_EQ((std::vector<std::string>{"end"}), log);
        EXPECT_EQ(0u, animations.count());
    }
}

TEST_F(InstanceTest, ElapsedTimeAfterTheEndFinishesAndRestores)
{
    lyr::Ref<Instance> instance = play(move.get());
    frame(0);
    frame(400);
    EXPECT_DOUBLE_EQ(40, x());
    clock.advance(700);
    // Asking for the time can finish the instance without a frame: t = 400 + 700 = 1100 is past
    // 1000, so the end callback fires and the centre is restored. The returned value is not cut to
    // the duration.
    EXPECT_DOUBLE_EQ(1100, instance->elapsedTime(&animations));
    EXPECT_TRUE(instance->finished());
    EXPECT_DOUBLE_EQ(5, x());
    EXPECT_EQ((std::vector<std::string>{"start", "end"}), log);
}

// An animation is chosen by name or by major id, and the setters affect each other: id 0 leaves
// the name in charge, while 12 takes over and drops the name.
TEST(Instance, AnimationModes)
{
    Instance instance;
    instance.setAnimationName("walk");
    EXPECT_TRUE(instance.animationByName());
    EXPECT_EQ("walk", instance.animationName());
    EXPECT_EQ(0u, instance.animationMajorId());
    instance.setAnimationMajorId(0);
    EXPECT_TRUE(instance.animationByName());
    instance.setAnimationMajorId(12);
    EXPECT_FALSE(instance.animationByName());
    EXPECT_EQ("", instance.animationName());
    EXPECT_EQ(12u, instance.animationMajorId());
    // The name hides the id without erasing it: 12 is read back below.
    instance.setAnimationName("walk");
    EXPECT_TRUE(instance.animationByName());
    instance.setAnimationName("");
    EXPECT_FALSE(instance.animationByName());
    EXPECT_EQ(12u, instance.animationMajorId());
    // Choosing by name or id does not by itself set the animation pointer.
    EXPECT_EQ(nullptr, instance.animation());

    picojson::value saved;
    instance.save(saved);
    EXPECT_EQ("lyr::animations::Instance", saved.get("type").get<std::string>());
    EXPECT_EQ(12.0, saved.get("animationmajorid").get<double>());
    EXPECT_EQ("", saved.get("animation").get<std::string>());
}

/// Counts the commands alive.
class CountedCommand : public lyr::animations::setstate::TypedCommand<double>
{
public:
    explicit CountedCommand(int* alive) : m_alive(alive) { ++*m_alive; }
    ~CountedCommand() override { --*m_alive; }
    // Goes through the counting constructor. The implicit copy constructor would leave the counter
    // alone while the destructor still lowered it.
    AbstractSetStateCommand* clone() const override { return new CountedCommand(m_alive); }
    void call(const double&) override {}

private:
    // Not owned; the counter must outlive the commands that point to it.
    int* m_alive;
};

TEST(Instance, OwnedCommandsAreDeleted)
{
    int alive = 0;
    {
        Instance instance;
        instance.setStateCommands({new CountedCommand(&alive), new CountedCommand(&alive)});
        EXPECT_EQ(2, alive);
        // The new list replaces the old one, whose two commands are deleted: 2 + 1 - 2 = 1.
        instance.setStateCommands({new CountedCommand(&alive)});
        EXPECT_EQ(1, alive);
        CountedCommand shared(&alive);
        // The false means the instance does not own it. It lives on the stack, and the next call
        // replaces it without lowering the count.
        instance.setStateCommand(&shared, false);
        instance.setStateCommand(new CountedCommand(&alive), true);
        EXPECT_EQ(3, alive);
        Instance copy(instance);  // clones the list and the owned command
        // The 3 before, plus one clone for the single list entry and one for the owned command.
        EXPECT_EQ(5, alive);
    }
    // The copy deletes its two clones, the stack command goes with the scope, and the instance
    // deletes its own two: 5 down to 0.
    EXPECT_EQ(0, alive);
}

} // namespace
