// The task list and the bullet burst: pools, spawning, the frame's walk, reset, the saved record and the
// lightning-strike options; the burst's ring, its timing, the two ways it is spawned while paused, and its record, on
// a Game without a window and a manual clock.
#include "../actortesting.h"
#include "../gametesting.h"
#include "../gameplaycalls.h"

#include "game/bullets/bullet.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/cards/cardglobaloptions.h"
#include "game/gamehelpers.h"
#include "game/tasks/bulletburst.h"
#include "game/tasks/lightningstrike.h"
#include "game/tasks/tasklist.h"

#include "animations/animationstexture.h"
#include "plugins/jsglue/context.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace test
{

/// What the recording tasks did, in order.
std::vector<std::string>& taskLog()
{
    // One log for the whole process, made on first use. It outlives the fixtures, so SetUp clears
    // it.
    static std::vector<std::string> log;
    return log;
}

/// A task kind of the tests: records its frames and cancels under its label; finishes when told to.
class RecordingTask : public game::tasks::Task
{
public:
    // The name given here is the one the tests spawn the kind by, so it must stay equal to the
    // Recording constant.
    LYR_CLASS_METADATA("test::RecordingTask", game::tasks::Task)

    void init(const lyr::String& label, bool finishes)
    {
        // Tasks are reused from the pool with their old fields, so both are set on each spawn.
        m_label = label;
        m_finishes = finishes;
    }
    void process() override
    {
        taskLog().push_back("process " + std::string(m_label));
        if (onProcess) {
            // The callback is moved out and the member emptied before the call, so it runs once
            // even if it sets a new one or causes another process(). The explicit nullptr is
            // needed because a moved-from std::function may still hold something.
            std::function<void()> once = std::move(onProcess);
            onProcess = nullptr;
            once();
        }
    }
    // Does not depend on time: a task set to finish is processed once and dropped in the same
    // frame.
    bool finished() override { return m_finishes; }
    void cancel() override { taskLog().push_back("cancel " + std::string(m_label)); }

    // Runs once, inside the next process(); lets a test change the list while the list is being
    // walked.
    std::function<void()> onProcess;

private:
    lyr::String m_label;
    bool m_finishes = false;
};

} // namespace test

LYR_DB_TYPENAME("test::RecordingTask", true, test::RecordingTask);

namespace
{

using game::tasks::BulletBurst;
using game::tasks::Task;
using game::tasks::TaskList;
using gametesting::gameplayCalls;
using lyr::Point2D;
using test::RecordingTask;

// The kind names serve three purposes: as the argument of spawnTask, as the key of a pool and as
// the "name" of a saved record.
const char* const Burst = "game::tasks::BulletBurst";
const char* const Strike = "game::tasks::LightningStrike";
const char* const Recording = "test::RecordingTask";

// Adds a look cut from the corner of the shared texture "sheet", which the looks refer to by name.
void addLook(lyr::resource::Folder* root, const std::string& name, double width, double height)
{
    auto* options = new lyr::Sprite2D::Options();
    options->Texture = "sheet";
    options->Rectangle = lyr::Rect2D(0, 0, width, height);
    root->addResource(name, options, true);
}

/// The process's task list with the recording kind registered, and two bullet types: "star" (simple) and "beam"
/// (three-part, so that its bullets keep their angle).
class TaskTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // The log is static and may still hold the lines of the test before.
        test::taskLog().clear();
        tasks = process->taskList();
        // Has to precede the first spawn of the kind, since an unregistered name yields a null
        // task. Registering also fills a pool of eight.
        tasks->registerTaskType<RecordingTask>();
        lyr::resource::Folder* root = renderer->tree("")->root();
        root->addResource("sheet", new lyr::Texture(), true);
        addLook(root, "round", 16, 16);
        addLook(root, "top", 8, 6);
        addLook(root, "middle", 8, 4);
        addLook(root, "bottom", 8, 6);
        registry = process->bulletRegistry();
        registry->addBulletType("star", new game::bullets::BulletTypeSettings(renderer, "round", {}, true));
        registry->addBulletType(
            "beam", new game::bullets::BulletTypeSettings(renderer, "top", "middle", "bottom", {}, 8, 40, false));
    }
    void TearDown() override
    {
        // A test that pauses the game can be left early by a fatal assertion, so the pause is
        // lifted here in any case.
        game->setPaused(false);
        ActorTest::TearDown();
    }

    // Takes a task of the recording kind with an interval of 0; when it finishes is decided by the
    // flag alone. Returns null, with a failure noted, if the kind can't be spawned.
    RecordingTask* spawnRecording(const char* label, bool finishes)
    {
        auto* task = dynamic_cast<RecordingTask*>(tasks->spawnTask(Recording, 0));
        EXPECT_NE(task, nullptr);
        if (task) {
            task->init(label, finishes);
        }
        return task;
    }
    // Spawning, init and start are separate steps. init sets what the ring is made of, start lets
    // the time run from the present clock; a burst that is never started never fires.
    BulletBurst* spawnBurst(double interval, unsigned int count, double angle, double speed, const char* type,
                            const char* sound)
    {
        auto* burst = dynamic_cast<BulletBurst*>(tasks->spawnTask(Burst, interval));
        EXPECT_NE(burst, nullptr);
        if (burst) {
            burst->init(Point2D(400, 300), count, angle, speed, type, sound);
            burst->start();
        }
        return burst;
    }
    // Bullets in play, which is how the tests see whether a ring was fired.
    size_t live() const { return registry->activeBullets().size(); }

    TaskList* tasks = nullptr;
    game::bullets::BulletRegistry* registry = nullptr;
};

// Checks the supply of tasks from both ends: a name without a kind gives null and leaves the
// active list alone, and a pool that is empty does not limit the number of tasks.
TEST_F(TaskTest, KindsArePooledEightEachAndPoolsGrowWhenTheyRunDry)
{
    EXPECT_EQ(tasks->pool(Burst).size(), 8u);
    EXPECT_EQ(tasks->pool(Strike).size(), 8u);
    EXPECT_EQ(tasks->spawnTask("game::tasks::Unknown", 10), nullptr);
    EXPECT_EQ(tasks->spawnTask("", 10), nullptr);
    EXPECT_TRUE(tasks->activeTasks().empty());

    // A ninth burst while eight are active is made anew; all nine finish in one frame and stay pooled.
    const std::set<Task*> pooled(tasks->pool(Burst).begin(), tasks->pool(Burst).end());
    std::vector<BulletBurst*> bursts;
    for (int i = 0; i < 9; ++i) {
        // With an interval of 0, no bullets and no sound these bursts do nothing but finish, which
        // is what the pool check needs.
        bursts.push_back(spawnBurst(0, 0, 0, 0, "", ""));
        EXPECT_EQ(bursts.back()->parent(), tasks);
        EXPECT_EQ(bursts.back()->startOffset(), 0.0);
    }
    EXPECT_TRUE(tasks->pool(Burst).empty());
    // The eight pooled tasks are used up by bursts 0 to 7, so the ninth can't be one of them. It
    // must still carry the same metadata and parent as the others.
    EXPECT_EQ(pooled.count(bursts[8]), 0u) << "made by the factory";
    EXPECT_EQ(bursts[8]->metaData()->name(), lyr::String(Burst));
    EXPECT_TRUE(bursts[8]->metaData()->canBeCastedTo("game::tasks::Task"));
    // One millisecond is needed because a burst fires only beyond its interval, and 0 is not
    // beyond 0.
    clock.advance(1);
    tasks->process();
    EXPECT_TRUE(tasks->activeTasks().empty());
    // The extra task is kept, so the pool has grown from 8 to 9 for good.
    EXPECT_EQ(tasks->pool(Burst).size(), 9u);
    // The pool is a stack: the last one in is the next one out.
    EXPECT_EQ(tasks->spawnTask(Burst, 5), bursts[8]);
}

// Covers changes to the active list during its walk: a task that leaves it in the middle must not
// make the walk skip the next one, and a task added at the end must still get its turn.
TEST_F(TaskTest, TheFrameWalksInOrderDropsFinishedTasksInPlaceAndReachesTasksSpawnedOnTheWay)
{
    RecordingTask* a = spawnRecording("a", false);
    RecordingTask* b = spawnRecording("b", true);
    RecordingTask* c = spawnRecording("c", false);
    // Spawns "d" while the list is inside b->process(), with "b" itself still active.
    b->onProcess = [this] { spawnRecording("d", true); };
    tasks->process();
    EXPECT_EQ(test::taskLog(), (std::vector<std::string>{"process a", "process b", "process c", "process d"}));
    EXPECT_EQ(tasks->activeTasks(), (lyr::Vector<Task*>{a, c}));
    // Four tasks were taken, as "d" was spawned before "b" went back; then "b" and "d" returned,
    // which makes 6.
    EXPECT_EQ(tasks->pool(Recording).size(), 8u - 4u + 2u);

    // A reset cancels each active task in order and pools it, its fields kept.
    test::taskLog().clear();
    // A value that differs from the interval of the spawn, so that it shows below whether the
    // reset wipes the fields.
    a->setInterval(70);
    tasks->reset();
    // Only tasks still active are cancelled; "b" and "d" finished by themselves and get no cancel.
    EXPECT_EQ(test::taskLog(), (std::vector<std::string>{"cancel a", "cancel c"}));
    EXPECT_TRUE(tasks->activeTasks().empty());
    EXPECT_EQ(tasks->pool(Recording).size(), 8u);
    EXPECT_EQ(a->interval(), 70.0);
}

TEST_F(TaskTest, TheSavedRecordRestoresOnlyRegisteredKindsAndAWrongValueChangesNothing)
{
    const auto defaultResolution = ScreenResolution::defaultResolution();
    const auto actualResolution = ScreenResolution::actualResolution();
    ScreenResolution::setDefaultResolution(800, 600);
    ScreenResolution::setActualResolution(1600, 1200);
    BulletBurst* saved = spawnBurst(500, 12, 0.25, 150, "star", "sounds/burst");
    clock.advance(120);
    // The centre is saved as it is, without the resolution it belongs to. That is why deserialize
    // needs the size as a separate argument.
    const picojson::value record = tasks->serialize();
    ASSERT_TRUE(record.is<picojson::array>());
    ASSERT_EQ(record.get<picojson::array>().size(), 1u);
    // Compared as text, so the form counts too: picojson keeps an object's keys sorted, writes
    // whole numbers without a decimal point and escapes the slash.
    EXPECT_EQ(record.get<picojson::array>()[0].serialize(),
              R"({"bullet_type":"star","center":{"x":400,"y":300},"count":12,"initial_angle":0.25,)"
              R"("interval":500,"name":"game::tasks::BulletBurst","sound":"sounds\/burst","speed":150,"time":120})");

    picojson::value value;
    // Four entries that must be skipped one by one (unknown kind, no name, not an object, a name
    // that is no string) stand before the good one, so a parser that stops at the first bad entry
    // fails the test.
    ASSERT_TRUE(picojson::parse(value, R"([{"name": "game::tasks::Meteor", "time": 5}, {"time": 7}, 12,)"
                                       R"( {"name": 4}, {"name": "game::tasks::BulletBurst", "time": 300,)"
                                       R"( "interval": 500, "center": {"x": 400, "y": 300}, "count": 2.9,)"
                                       R"( "initial_angle": 0.5, "speed": 90, "bullet_type": "beam", "sound": 3}])")
                    .empty());
    tasks->deserialize(value, lyr::Size2D(800, 600));
    ASSERT_EQ(tasks->activeTasks().size(), 1u) << "only the burst";
    auto* restored = dynamic_cast<BulletBurst*>(tasks->activeTasks()[0]);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored, saved) << "the reset pooled the old one, the restore took it again";
    // Scaled from the 800 by 600 of the argument to the actual 1600 by 1200, so both coordinates
    // double.
    EXPECT_EQ(restored->centre(), Point2D(800, 600));
    EXPECT_EQ(restored->count(), 2u);
    // The saved time becomes an offset added to the time after the start: with 300 of 500 ms
    // already spent, a bit more than 200 are left.
    EXPECT_EQ(restored->startOffset(), 300.0);
    EXPECT_EQ(restored->interval(), 500.0);
    EXPECT_EQ(restored->initialAngle(), 0.5);
    EXPECT_EQ(restored->speed(), 90.0);
    EXPECT_EQ(std::string(restored->bulletType()), "beam");
    EXPECT_EQ(std::string(restored->sound()), "") << "not a string";

    // Not an array: nothing at all changes.
    for (const char* text : {"{}", "null", "3", R"("tasks")"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(picojson::parse(value, text).empty());
        tasks->deserialize(value, lyr::Size2D(800, 600));
        // The same task is still active, so the type of the value is checked before the list is
        // reset.
        EXPECT_EQ(tasks->activeTasks(), lyr::Vector<Task*>{restored});
    }

    // Reused later, the burst starts from an offset of 0.
    tasks->reset();
    EXPECT_EQ(tasks->spawnTask(Burst, 40), restored);
    // Had the 300 ms of the restored record stayed, this burst with its interval of 40 would fire
    // in its first frame.
    EXPECT_EQ(restored->startOffset(), 0.0);
    ScreenResolution::setDefaultResolution(defaultResolution.first, defaultResolution.second);
    ScreenResolution::setActualResolution(actualResolution.first, actualResolution.second);
}

TEST_F(TaskTest, ASavedCountKeepsItsWholePartAndNothingBelowZeroOrBeyondTheCap)
{
    struct Row
    {
        // Raw JSON text, so that a row can also hold a string or null.
        const char* count;
        unsigned int restored;
    };
    // The limits must be applied before the conversion to unsigned, as converting a double outside
    // the range of the type is undefined in C++. The string "8" is not read as a number.
    const Row rows[] = {
        {"-3", 0}, {"2.9", 2}, {"-0.0000005", 0}, {"0", 0}, {R"("8")", 0}, {"null", 0}, {"1e12", 4096}, {"4096", 4096},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.count);
        picojson::value value;
        ASSERT_TRUE(picojson::parse(value, std::string(R"([{"name": "game::tasks::BulletBurst", "count": )") +
                                               row.count + "}]")
                        .empty());
        // No reset between the rows: restoring replaces the active tasks, so there is exactly one
        // burst each time.
        tasks->deserialize(value, lyr::Size2D(800, 600));
        ASSERT_EQ(tasks->activeTasks().size(), 1u);
        EXPECT_EQ(static_cast<BulletBurst*>(tasks->activeTasks()[0])->count(), row.restored);
    }
}

// Short sound or frame lists are kept as given, each kind with one WARNING.
TEST_F(TaskTest, ShortLightningStrikeListsAreKeptWithAWarning)
{
    const struct
    {
        lyr::Vector<lyr::String> start;
        lyr::Vector<lyr::String> main;
        lyr::Vector<lyr::String> sounds;
        // The expected messages in the order they are logged. The last row is short in both ways
        // and gets the message about the sounds first.
        std::vector<std::string> warnings;
    } rows[] = {
        {{"s"}, {"m"}, {"a", "b", "c"}, {}},
        {{"s"}, {"m"}, {"a"}, {"Lightning strike: 1 sounds"}},
        {{}, {"m"}, {"a", "b", "c"}, {"Lightning strike: empty frame list"}},
        {{"s"}, {}, {}, {"Lightning strike: 0 sounds", "Lightning strike: empty frame list"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sounds.size());
        // Made anew in each round, so it holds the messages of this row only.
        gametesting::LogCapture log;
        tasks->setLightningStrikeProperties(3, row.start, 100, row.main, 200, {"f"}, 300, row.sounds, 450, 1);
        std::vector<std::string> warnings;
        for (const gametesting::Logged& line : log.atLeast(lyr::log::Priority::WARNING)) {
            warnings.push_back(line.text);
        }
        EXPECT_EQ(warnings, row.warnings);
        // A warning does not mean that the options are refused; the short list is stored as given.
        EXPECT_EQ(tasks->lightningStrikeSounds(), row.sounds);
        EXPECT_EQ(tasks->lightningStrikeStartAnimation()->list(), row.start);
    }
}

// Pins down which argument goes where: the three animations have lists of different lengths and
// different times, so a swap would show.
TEST_F(TaskTest, TheLightningStrikeOptionsSetTheThreeAnimations)
{
    tasks->setLightningStrikeProperties(3, {"s1", "s2"}, 100, {"m1"}, 200, {"f1", "f2", "f3"}, 300,
                                        {"sounds/a", "sounds/b", "sounds/c"}, 450, 2);
    // Only the middle animation is looped, because it has to last for the flight: 450 ms take more
    // than two rounds of 200. The other two play once, and their ends move the strike on.
    const struct
    {
        const char* name;
        const lyr::animations::OptionList* animation;
        lyr::Vector<lyr::String> frames;
        double time;
        bool looped;
    } rows[] = {
        {"start", tasks->lightningStrikeStartAnimation(), {"s1", "s2"}, 100, false},
        {"main", tasks->lightningStrikeMainAnimation(), {"m1"}, 200, true},
        {"finish", tasks->lightningStrikeFinishAnimation(), {"f1", "f2", "f3"}, 300, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.animation, nullptr);
        EXPECT_EQ(row.animation->list(), row.frames);
        EXPECT_EQ(row.animation->time(), row.time);
        EXPECT_EQ(row.animation->looped(), row.looped);
    }
    EXPECT_EQ(tasks->lightningStrikeCount(), 3u);
    EXPECT_EQ(tasks->lightningStrikeSounds(), (lyr::Vector<lyr::String>{"sounds/a", "sounds/b", "sounds/c"}));
    // Despite the word speed, the strike uses this value as the flight time in milliseconds,
    // whatever the distance to the target.
    EXPECT_EQ(tasks->lightningStrikeSpeed(), 450.0);
    EXPECT_EQ(tasks->lightningStrikeDamageCount(), 2u);
}

TEST_F(TaskTest, ABurstFiresItsRingOnceAfterItsIntervalAndThenIsPooled)
{
    BulletBurst* burst = spawnBurst(500, 4, 0, 100, "beam", "sounds/burst");
    registry->disableBulletSpawn();  // a burst takes its bullets all the same
    // Exactly at the interval nothing happens; the comparison is strict, so the ring comes with
    // the next millisecond.
    clock.advance(500);
    tasks->process();
    EXPECT_EQ(live(), 0u) << "not at its interval";
    EXPECT_EQ(tasks->activeTasks().size(), 1u);
    EXPECT_TRUE(gameplayCalls().sounds.empty());
    clock.advance(1);
    tasks->process();
    EXPECT_EQ(burst->currentTime(), 501.0);
    ASSERT_EQ(live(), 4u);
    EXPECT_TRUE(tasks->activeTasks().empty()) << "pooled in the frame it fired";
    EXPECT_EQ(gameplayCalls().sounds, std::vector<std::string>{"sounds/burst"});
    // Four bullets are a quarter turn apart, starting at the initial angle 0. Bullet i flies along
    // (100 cos, 100 sin) of i * 90 degrees, so the second one goes towards greater y.
    const Point2D velocities[] = {Point2D(100, 0), Point2D(0, 100), Point2D(-100, 0), Point2D(0, -100)};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const game::bullets::Bullet* bullet = registry->activeBullets()[i].second;
        // Compared with a tolerance, since the cosine of a quarter turn is not exactly 0 in
        // floating point.
        EXPECT_NEAR(bullet->speed().constant_part.x(), velocities[i].x(), 1e-9);
        EXPECT_NEAR(bullet->speed().constant_part.y(), velocities[i].y(), 1e-9);
        EXPECT_NEAR(bullet->angle(), i * std::numbers::pi / 2, 1e-9);
        EXPECT_EQ(bullet->position(), Point2D(400, 300));
        EXPECT_FALSE(bullet->isDead());
    }
    clock.advance(1000);
    tasks->process();
    EXPECT_EQ(live(), 4u) << "once";
}

// The sound and the ring are independent: a burst that can't fire still plays its sound and still
// finishes, so a bad type never leaves a task stuck in the list.
TEST_F(TaskTest, WhatABurstPlaysAndFiresForEachTypeAndCount)
{
    struct Row
    {
        const char* name;
        unsigned int count;
        const char* type;
        const char* sound;
        size_t fired;
    };
    const Row rows[] = {
        {"a ring with its sound", 3, "star", "sounds/burst", 3},
        {"a silent ring", 5, "star", "", 5},
        {"an unknown type: the sound only", 6, "comet", "sounds/burst", 0},
        {"count 0: the sound only", 0, "star", "sounds/burst", 0},
        {"no type: the sound only", 6, "", "sounds/burst", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The bullets and sounds of the row before would be counted again otherwise.
        registry->killAllBullets();
        gameplayCalls().clear();
        spawnBurst(0, row.count, 0, 50, row.type, row.sound);
        clock.advance(1);
        tasks->process();
        EXPECT_EQ(live(), row.fired);
        // An empty name stands for no sound at all, so the record must be empty and not hold an
        // empty string.
        EXPECT_EQ(gameplayCalls().sounds,
                  *row.sound ? std::vector<std::string>{row.sound} : std::vector<std::string>{});
        EXPECT_TRUE(tasks->activeTasks().empty()) << "finished all the same";
    }
}

TEST_F(TaskTest, WhileTheGameIsPausedACardsBurstWaitsForTheResumeAndAScriptsBurstDoesNot)
{
    // The template uses an interval of 100 ms and a ring of 8, the script below a ring of 4, so
    // the number of live bullets tells which of the two has fired.
    process->cardGlobalOptions()->addBulletBurst("ring", 100, 8, 0, 120, "star", "");
    lyr::jsglue::Context* context = game->context();
    // The script function takes the interval first and then the parameters of init; the task is
    // made, set up and started in one call.
    context->registerCallable("addBurst", tasks->makeCallableSpawnTask(&BulletBurst::init), true);

    // Wrong arguments are a script error and spawn nothing.
    lyr::String error;
    // The interval is no number here, and the arguments of init are missing in the next call. Both
    // must fail before a task gets into the active list.
    EXPECT_FALSE(context->eval("addBurst('soon', new LyrPoint2D(1, 2), 4, 0, 1, 'star', '');", true, &error));
    EXPECT_FALSE(context->eval("addBurst(100);", true, &error));
    EXPECT_TRUE(tasks->activeTasks().empty());

    game->setPaused(true);
    process->addBulletBurstTasksByTemplate("ring", Point2D(100, 100));
    script("addBurst(100, new LyrPoint2D(200, 200), 4, 0, 120, 'star', '');");
    ASSERT_EQ(tasks->activeTasks().size(), 2u);
    EXPECT_TRUE(tasks->activeTasks()[0]->isPaused()) << "the card's";
    EXPECT_FALSE(tasks->activeTasks()[1]->isPaused()) << "the script's";
    // Ten times the interval, with the game still paused: enough for the script's burst, while the
    // card's burst must not count this time.
    clock.advance(1000);
    tasks->process();
    EXPECT_EQ(live(), 4u) << "only the script's ring";
    ASSERT_EQ(tasks->activeTasks().size(), 1u);

    game->setPaused(false);
    // The list is resumed separately from the game's flag; from here the card's burst counts its
    // 100 ms.
    tasks->resume();
    clock.advance(100);
    tasks->process();
    EXPECT_EQ(live(), 4u) << "100 ms of its own time: not yet";
    clock.advance(1);
    tasks->process();
    // The 4 bullets of the script plus the 8 of the template. The newest is at the end of the
    // list, so its position shows that the second ring is the card's.
    EXPECT_EQ(live(), 12u);
    EXPECT_EQ(registry->activeBullets().back().second->position(), Point2D(100, 100));
}

// A restored task has two sources of time, the saved offset and the clock since its start. The
// time between the restore and the start must count in neither.
TEST_F(TaskTest, ARestoredBurstWaitsForTheBattleAndThenCountsOnFromItsSavedTime)
{
    picojson::value value;
    ASSERT_TRUE(picojson::parse(value, R"([{"name": "game::tasks::BulletBurst", "time": 300, "interval": 400,)"
                                       R"( "center": {"x": 10, "y": 20}, "count": 2, "speed": 10,)"
                                       R"( "bullet_type": "star"}])")
                    .empty());
    tasks->deserialize(value, lyr::Size2D(800, 600));
    // Would be far beyond the interval of 400 if the burst were already running.
    clock.advance(1000);
    tasks->process();
    EXPECT_EQ(live(), 0u) << "not started";
    tasks->start();
    clock.advance(100);
    tasks->process();
    EXPECT_EQ(live(), 0u) << "300 + 100 is not beyond 400";
    clock.advance(1);
    tasks->process();
    EXPECT_EQ(live(), 2u);
}

} // namespace
