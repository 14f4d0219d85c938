/*
 * Checks the order in which a pipeline runs its steps, and what becomes of steps that are added,
 * removed, disabled or deleted between and during passes. Most steps push a name into a log, and
 * the joined log of one pass is compared with an expected string: "b1 b2 u1 u2 a1" is the
 * untouched base set of two system steps, two user steps and a last system step. Later tests move
 * a manual clock to drive delayed tasks and call delegates directly. Lifetimes are observed
 * through a destructor counter, a one-slot allocator and shared pointer counts.
 */
#include "pipeline/pipeline.h"
#include "os/clock.h"
#include "tests/support/eventlog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace lyr::pipeline;

namespace
{

using lyrtest::Log;
using lyrtest::joined;

// The step keeps a reference to the log but its own copy of the name, so the log has to outlive
// the step. The caller owns the result until a pipeline takes it.
Step* process(Log& log, const std::string& name, const char* mark = nullptr)
{
    Step* step = new Process(makeFunction([&log, name] { log.push_back(name); }));
    if (mark) {
        step->mark(mark);
    }
    return step;
}

// Same contract as process(), but the step leaves the pipeline after its first run.
Step* task(Log& log, const std::string& name, const char* mark = nullptr)
{
    Step* step = new Task(makeFunction([&log, name] { log.push_back(name); }));
    if (mark) {
        step->mark(mark);
    }
    return step;
}

// Returns its argument, so that a new step can be wrapped right inside the insertStep call.
Step* systemStep(Step* step)
{
    step->setSource(SS_System);
    return step;
}

// The renderer's shape: system steps around the user steps.
class PipelineTest : public ::testing::Test
{
protected:
    // Both b steps go to the end of the same list, so the order of these calls is the order in
    // which they run.
    void SetUp() override
    {
        pipeline.insertStep(PIT_EndOfSystemStepsBeforeUser, systemStep(process(log, "b1", "b1")));
        pipeline.insertStep(PIT_EndOfSystemStepsBeforeUser, systemStep(process(log, "b2", "b2")));
        pipeline.append(process(log, "u1", "u1"));
        pipeline.append(process(log, "u2", "u2"));
        pipeline.insertStep(PIT_EndOfSystemStepsAfterUser, systemStep(process(log, "a1", "a1")));
    }

    // The log is emptied first, so the result holds the names of this one pass and nothing from
    // earlier ones.
    std::string frame()
    {
        log.clear();
        pipeline.run();
        return joined(log);
    }

    // Declared before the pipeline and therefore destroyed after it: the steps the pipeline still
    // holds refer to this log.
    Log log;
    Pipeline pipeline;
};

TEST_F(PipelineTest, InsertionsLandInTheirListInOrder)
{
    struct Row
    {
        const char* name;
        std::function<void(Pipeline&, Log&)> insert;
        std::string expected;
    };
    // The expected string shows both the list and the place in it: x after "b2" runs before u1, so
    // it joined the first system list and not the user list. In the dropped rows the order stays
    // as it was and the insertion does not throw.
    const Row rows[] = {
        {"nothing added", [](Pipeline&, Log&) {}, "b1 b2 u1 u2 a1"},
        {"user begin", [](Pipeline& p, Log& l) { p.prepend(process(l, "x")); }, "b1 b2 x u1 u2 a1"},
        {"system begin goes first of all",
         [](Pipeline& p, Log& l) { p.insertStep(PIT_Begin, systemStep(process(l, "x"))); }, "x b1 b2 u1 u2 a1"},
        {"system end goes last of all",
         [](Pipeline& p, Log& l) { p.insertStep(PIT_End, systemStep(process(l, "x"))); }, "b1 b2 u1 u2 a1 x"},
        {"end of system-before",
         [](Pipeline& p, Log& l) { p.insertStep(PIT_EndOfSystemStepsBeforeUser, process(l, "x")); },
         "b1 b2 x u1 u2 a1"},
        {"after a middle mark", [](Pipeline& p, Log& l) { p.insertStep(PIT_AfterMarkedStep, "u1", process(l, "x")); },
         "b1 b2 u1 x u2 a1"},
        {"after the last step of a list appends to it",
         [](Pipeline& p, Log& l) { p.insertStep(PIT_AfterMarkedStep, "b2", process(l, "x")); }, "b1 b2 x u1 u2 a1"},
        {"before a mark", [](Pipeline& p, Log& l) { p.insertStep(PIT_BeforeMarkedStep, "a1", process(l, "x")); },
         "b1 b2 u1 u2 x a1"},
        {"before the first step", [](Pipeline& p, Log& l) { p.insertStep(PIT_BeforeMarkedStep, "b1", process(l, "x")); },
         "x b1 b2 u1 u2 a1"},
        {"after a missing mark is dropped",
         [](Pipeline& p, Log& l) { p.insertStep(PIT_AfterMarkedStep, "nope", process(l, "x")); }, "b1 b2 u1 u2 a1"},
        {"before a missing mark is dropped",
         [](Pipeline& p, Log& l) { p.insertStep(PIT_BeforeMarkedStep, "nope", process(l, "x")); }, "b1 b2 u1 u2 a1"},
        {"marked insertion without a mark is dropped",
         [](Pipeline& p, Log& l) { p.insertStep(PIT_AfterMarkedStep, process(l, "x")); }, "b1 b2 u1 u2 a1"},
        {"unknown insertion type is dropped",
         [](Pipeline& p, Log& l) { p.insertStep(static_cast<PipelineInsertionType>(42), process(l, "x")); },
         "b1 b2 u1 u2 a1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new log and pipeline for each row, so that one row's insertion cannot show up in the
        // next. The fixture's own pipeline is not used here.
        Log rowLog;
        Pipeline p;
        p.insertStep(PIT_EndOfSystemStepsBeforeUser, systemStep(process(rowLog, "b1", "b1")));
        p.insertStep(PIT_EndOfSystemStepsBeforeUser, systemStep(process(rowLog, "b2", "b2")));
        p.append(process(rowLog, "u1", "u1"));
        p.append(process(rowLog, "u2", "u2"));
        p.insertStep(PIT_EndOfSystemStepsAfterUser, systemStep(process(rowLog, "a1", "a1")));
        row.insert(p, rowLog);
        p.run();
        EXPECT_EQ(joined(rowLog), row.expected);
    }
}

TEST(PipelineNames, RegisteredTypeName)
{
    EXPECT_EQ(lyr::db::TypeName<Pipeline>::name(), "lyr::pipeline::Pipeline");
    EXPECT_EQ(lyr::db::TypeName<Pipeline>::baseName(), "lyr::pipeline::Pipeline");
}

TEST_F(PipelineTest, TasksRunOnceProcessesEveryFrameDisabledAreSkipped)
{
    // The task joins the end of the user list, so it runs after u2 but still before a1, and is
    // gone in the second frame.
    pipeline.append(task(log, "t"));
    EXPECT_EQ(frame(), "b1 b2 u1 u2 t a1");
    EXPECT_EQ(frame(), "b1 b2 u1 u2 a1");

    // Disabling skips the step without taking it out: it is still found by its mark, and once
    // enabled it runs in its old place between b2 and u2.
    pipeline.disableByMark("u1");
    EXPECT_FALSE(pipeline.isStepEnabled("u1"));
    EXPECT_TRUE(pipeline.contains("u1"));
    EXPECT_EQ(frame(), "b1 b2 u2 a1");
    pipeline.enableByMark("u1");
    EXPECT_TRUE(pipeline.isStepEnabled("u1"));
    EXPECT_EQ(frame(), "b1 b2 u1 u2 a1");

    // A missing mark reads as not enabled, which alone does not tell it from a disabled step;
    // contains() does. Enabling a missing mark has no effect.
    EXPECT_FALSE(pipeline.isStepEnabled("missing"));
    EXPECT_FALSE(pipeline.contains("missing"));
    pipeline.enableByMark("missing");
}

TEST_F(PipelineTest, ChangesDuringThePass)
{
    struct Row
    {
        const char* name;
        std::function<void(Pipeline&, Log&)> change;
        std::string first;
        std::string second;
    };
    // The change is asked for before b2 and the user steps have run. Only the append takes effect
    // within that pass; a prepended step waits although the user list has not been reached yet. A
    // removed u2 still runs in the first frame and is missing from the second.
    const Row rows[] = {
        {"appended user step runs in the same pass, after the others",
         [](Pipeline& p, Log& l) { p.append(task(l, "x")); }, "b1 b2 u1 u2 x a1", "b1 b2 u1 u2 a1"},
        {"prepended user step waits for the next frame", [](Pipeline& p, Log& l) { p.prepend(task(l, "x")); },
         "b1 b2 u1 u2 a1", "b1 b2 x u1 u2 a1"},
        {"marked insertion waits for the next frame",
         [](Pipeline& p, Log& l) { p.insertStep(PIT_AfterMarkedStep, "u2", task(l, "x")); }, "b1 b2 u1 u2 a1",
         "b1 b2 u1 u2 x a1"},
        {"deferred removal still lets a later step run once", [](Pipeline& p, Log&) { p.removeByMarkWith("u2"); },
         "b1 b2 u1 u2 a1", "b1 b2 u1 a1"},
        {"clear waits and keeps system steps", [](Pipeline& p, Log&) { p.clear(); }, "b1 b2 u1 u2 a1", "b1 b2 a1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Log rowLog;
        Pipeline p;
        p.insertStep(PIT_EndOfSystemStepsBeforeUser, systemStep(process(rowLog, "b1", "b1")));
        p.insertStep(PIT_EndOfSystemStepsBeforeUser, systemStep(process(rowLog, "b2", "b2")));
        p.append(process(rowLog, "u1", "u1"));
        p.append(process(rowLog, "u2", "u2"));
        p.insertStep(PIT_EndOfSystemStepsAfterUser, systemStep(process(rowLog, "a1", "a1")));
        // The change is requested from inside the first system step of the first frame only.
        bool done = false;
        // This step logs nothing, so it does not appear in the expected strings. Without the flag
        // the second pass would ask for the change again and, for example, append another x.
        p.insertStep(PIT_AfterMarkedStep, "b1", systemStep(new Process(makeFunction([&] {
                         if (!done) {
                             done = true;
                             row.change(p, rowLog);
                         }
                     }))));
        p.run();
        EXPECT_EQ(joined(rowLog), row.first);
        rowLog.clear();
        p.run();
        EXPECT_EQ(joined(rowLog), row.second);
    }
}

TEST_F(PipelineTest, DeferredRemovalOfATaskThatRunsInTheSameFrameDeletesItOnce)
{
    int destroyed = 0;
    // Counts destructor calls in a variable outside the object, so the count can be read after the
    // task is gone and a second deletion would raise it once more.
    struct Counted : Task
    {
        Counted(Log& log, int& destroyed) : Task(makeFunction([&log] { log.push_back("t"); })), m_destroyed(destroyed) {}
        ~Counted() override { ++m_destroyed; }
        int& m_destroyed;
    };
    Step* t = new Counted(log, destroyed);
    t->mark("t");
    pipeline.append(t);
    // The task is still held here, with its removal queued. The next frame drops it before it can
    // run, so "t" is never logged.
    pipeline.removeByMarkWith("t");
    EXPECT_EQ(pipeline.deferredRemovalCount(), 1u);
    // Between frames the removal waits for the next run, which applies it before the pass.
    EXPECT_EQ(frame(), "b1 b2 u1 u2 a1");
    EXPECT_EQ(destroyed, 1);

    Step* t2 = new Counted(log, destroyed);
    t2->mark("t2");
    pipeline.append(t2);
    // Placed before u1, so the removal of t2 is queued before t2 has its turn. t2 then runs and is
    // deleted as a finished task, and the queued removal must not delete it again: the count goes
    // from 1 to 2, not 3.
    pipeline.insertStep(PIT_BeforeMarkedStep, "u1", new Task(makeFunction([&] { pipeline.removeByMarkWith("t2"); })));
    EXPECT_EQ(frame(), "b1 b2 u1 u2 t a1");
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(pipeline.deferredRemovalCount(), 0u);
}

// Steps of this class all live in one slot, so a new one takes the address of the previous one.
struct RecycledStep : AbstractProcess
{
    // One instance may live at a time: a second one would be given the same bytes. The checks
    // report that, and a class grown past the slot, but do not stop the allocation.
    static void* operator new(size_t size)
    {
        EXPECT_LE(size, sizeof(slot));
        EXPECT_FALSE(used);
        used = true;
        return slot;
    }
    // Marks the slot as free, which also lets a test read from the flag whether the step was
    // deleted.
    static void operator delete(void*) { used = false; }

    RecycledStep(Log& log, std::string name, bool once) : m_log(log), m_name(std::move(name)), m_once(once) {}
    // Chosen per instance: with true the step behaves like a task and is deleted after its run,
    // with false it stays and runs each frame.
    bool shouldBeDestroyedAfterProcessing() override { return m_once; }
    void _process() override { m_log.push_back(m_name); }

    Log& m_log;
    std::string m_name;
    bool m_once;

    // Aligned for any ordinary type, because a raw byte array alone does not promise the alignment
    // the step's members need.
    alignas(std::max_align_t) static inline unsigned char slot[256];
    static inline bool used = false;
};

TEST_F(PipelineTest, DeferredRemovalDoesNotDeleteANewStepAtTheSameAddress)
{
    Step* old = pipeline.append(new RecycledStep(log, "old", true));
    old->mark("old");
    Step* fresh = nullptr;
    // Queues the removal while the old step is alive. That step then runs last among the user
    // steps and is deleted, which leaves the queued request behind with the address of a dead
    // object.
    pipeline.insertStep(PIT_BeforeMarkedStep, "u1", new Task(makeFunction([&] { pipeline.removeByMarkWith("old"); })));
    // Runs after "old" was deleted in this pass: the new step reuses its address.
    pipeline.insertStep(PIT_EndOfSystemStepsAfterUser,
                        systemStep(new Task(makeFunction([&] { fresh = pipeline.append(new RecycledStep(log, "new", false)); }))));
    frame();
    // The rest proves something only if the address was really reused, so a mismatch ends the test
    // here.
    ASSERT_EQ(static_cast<void*>(fresh), static_cast<void*>(old));
    // A removal matched by address alone would take the new step out. Two frames are checked, so a
    // late removal would show as well.
    EXPECT_EQ(frame(), "b1 b2 u1 u2 new a1");
    EXPECT_EQ(frame(), "b1 b2 u1 u2 new a1");
}

TEST_F(PipelineTest, RemovalIfHeldMatchesTheSerialAndNeverTouchesANewStepAtTheSameAddress)
{
    Step* old = pipeline.append(new RecycledStep(log, "old", true));
    // Read while the step is alive. After the next frame the old pointer is just an address to
    // compare and must not be dereferenced.
    const uint64_t serial = old->serial();
    EXPECT_EQ(frame(), "b1 b2 u1 u2 old a1");
    // Deleted after its run; a new step takes its address.
    Step* fresh = pipeline.append(new RecycledStep(log, "new", false));
    ASSERT_EQ(static_cast<void*>(fresh), static_cast<void*>(old));
    // The address matches a held step but the serial does not, so nothing is removed and the new
    // step runs in the next frame.
    EXPECT_FALSE(pipeline.removeFromPipelineIfHeld(old, serial, true));
    EXPECT_EQ(frame(), "b1 b2 u1 u2 new a1");
    // Never added to the pipeline, so the call returns false and does not delete it even with true
    // as the last argument. The test stays its owner.
    Step* stranger = process(log, "s");
    EXPECT_FALSE(pipeline.removeFromPipelineIfHeld(stranger, stranger->serial(), true));
    delete stranger;

    // Held: removed during a pass, it does not run later in that pass and is deleted once.
    pipeline.insertStep(PIT_BeforeMarkedStep, "u1", new Task(makeFunction([&] {
                            // The serial is read as an argument, before the call can delete the
                            // step.
                            EXPECT_TRUE(pipeline.removeFromPipelineIfHeld(fresh, fresh->serial(), true));
                        })));
    EXPECT_EQ(frame(), "b1 b2 u1 u2 a1");
    EXPECT_FALSE(RecycledStep::used);
    EXPECT_EQ(frame(), "b1 b2 u1 u2 a1");
}

TEST_F(PipelineTest, ClearRemovesOnlyUserSteps)
{
    pipeline.clear();
    EXPECT_EQ(frame(), "b1 b2 a1");
    EXPECT_FALSE(pipeline.contains("u1"));
    EXPECT_TRUE(pipeline.contains("b1"));
}

TEST_F(PipelineTest, RemovalGivesTheStepBack)
{
    // remove() hands the step back undeleted, so the same object can be appended again. It goes to
    // the end, which makes the user order u2 u1 and puts u2 at index 0 below.
    Step* u1 = pipeline.userSteps()[0];
    pipeline.remove(u1);
    EXPECT_EQ(frame(), "b1 b2 u2 a1");
    pipeline.append(u1);

    Step* u2 = pipeline.userSteps()[0];
    // With false the step is taken out but not deleted, so the test frees u2 itself. With true, as
    // for u1 below, the pipeline does the deleting.
    pipeline.removeByMarkWith("u2", false);
    EXPECT_EQ(frame(), "b1 b2 u1 a1");
    delete u2;
    pipeline.removeFromPipeline(u1, true);
    EXPECT_EQ(frame(), "b1 b2 a1");
    // Unknown steps and marks are ignored.
    pipeline.removeByMarkWith("nope", false);
    pipeline.removeByMarkWith("nope");
    // Removing a step the pipeline does not hold leaves it untouched, so deleting it here is its
    // one deletion.
    Step* stranger = process(log, "s");
    pipeline.removeFromPipeline(stranger, false);
    pipeline.remove(stranger);
    delete stranger;
    EXPECT_EQ(frame(), "b1 b2 a1");
}

TEST_F(PipelineTest, AStepThatThrowsLeavesThePipelineUsable)
{
    // Calling an empty std::function throws std::bad_function_call, which leaves run() in the
    // middle of the user steps.
    pipeline.append(new Task(new Function<std::function<void()>>(std::function<void()>())));
    EXPECT_THROW(pipeline.run(), std::bad_function_call);
    // Changes wait while a pass runs, so the lock has to be released on the way out of a throwing
    // run as well, or the clear below would be held back.
    EXPECT_FALSE(pipeline.changesLocked());
    pipeline.clear();
    EXPECT_EQ(frame(), "b1 b2 a1");
}

TEST(PipelineLifetime, QueuedInsertionsAreDeletedWithThePipeline)
{
    auto pipeline = std::make_unique<Pipeline>();
    Pipeline* raw = pipeline.get();
    // The prepend comes from inside a pass and is therefore queued. The throw then ends the pass
    // before the queue is applied, which leaves one insertion waiting.
    raw->append(new Task(makeFunction([raw] {
        raw->prepend(new Process(makeFunction([] {})));
        throw std::runtime_error("stop");
    })));
    EXPECT_THROW(raw->run(), std::runtime_error);
    EXPECT_EQ(raw->queuedCount(), 1u);
    // LeakSanitizer reports the queued step if the pipeline does not delete it.
    pipeline.reset();
}

TEST(PipelineDelayedTasks, DelayedTaskFiresOnceTheDelayHasPassed)
{
    lyr::os::ManualClock clock;
    Log log;
    Pipeline pipeline;
    pipeline.append(new DelayedTask(makeFunction([&] { log.push_back("fired"); }), 100.0, &clock));
    // The limit is inclusive: nothing at 99.9, fired at 100. In that same pass the task leaves the
    // user steps, and at 500 it does not fire again.
    const struct
    {
        double at;
        size_t fired;
        size_t steps;
    } frames[] = {{0, 0, 1}, {50, 0, 1}, {99.9, 0, 1}, {100, 1, 0}, {500, 1, 0}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.at);
        clock.set(f.at);
        pipeline.run();
        EXPECT_EQ(log.size(), f.fired);
        EXPECT_EQ(pipeline.userSteps().size(), f.steps);
    }
}

TEST(PipelineDelayedTasks, PausedTimeDoesNotCount)
{
    lyr::os::ManualClock clock;
    Log log;
    Pipeline pipeline;
    PausableDelayedTaskList list;
    auto* a = new PausableDelayedTask(makeFunction([&] { log.push_back("a"); }), 100.0, &clock);
    // The same task holding its callable itself.
    PausableDelayedTask* b = makePausableDelayedCall([&] { log.push_back("b"); }, 150.0, &clock);
    // The list pauses and resumes the tasks, while the pipeline runs them and deletes them once
    // they have fired.
    list.add(a);
    list.add(b);
    pipeline.append(a);
    pipeline.append(b);

    // 60 ms count before the pause, and the clock reads 1000 at the resume. Task a needs 40 ms
    // more and fires at 1040; b needs 90 ms more and fires at 1090.
    clock.set(60);
    pipeline.run();
    list.pause();
    // Far beyond both delays, so both tasks would fire in this run if the pause did not hold them.
    clock.set(1000);
    pipeline.run();
    EXPECT_TRUE(log.empty()) << "paused tasks do not fire";
    list.resume();
    clock.set(1039);
    pipeline.run();
    EXPECT_TRUE(log.empty()) << "only 99 ms of running time so far";
    clock.set(1040);
    pipeline.run();
    EXPECT_EQ(joined(log), "a");
    EXPECT_EQ(list.count(), 1u) << "a fired task leaves its list";
    EXPECT_EQ(pipeline.userSteps().size(), 1u);
    clock.set(1090);
    pipeline.run();
    EXPECT_EQ(joined(log), "a b");
    EXPECT_EQ(list.count(), 0u);
    EXPECT_TRUE(pipeline.userSteps().empty()) << "a fired task holding its callable is destroyed";
}

TEST(PipelineDelayedTasks, ListAndTasksNeverPointAtEachOtherAfterDeletion)
{
    lyr::os::ManualClock clock;
    Pipeline pipeline;
    {
        // The inner scope destroys the list before the pipeline, while one task is still waiting
        // to fire.
        PausableDelayedTaskList list;
        auto* task = new PausableDelayedTask(makeFunction([] {}), 10.0, &clock);
        list.add(task);
        pipeline.append(task);
        pipeline.clear();
        EXPECT_EQ(list.count(), 0u) << "a task deleted before firing leaves its list";
        // Goes through the list after the deletion, where an entry left behind would be a dangling
        // pointer.
        list.pause();

        // What a task holding its callable captured goes with the task.
        const auto captured = std::make_shared<int>(0);
        // One count is the local pointer, the other the copy inside the task's callable. Back at 1
        // after the clear, the callable was destroyed along with its task.
        PausableDelayedTask* dropped = makePausableDelayedCall([captured] {}, 10.0, &clock);
        list.add(dropped);
        pipeline.append(dropped);
        EXPECT_EQ(captured.use_count(), 2);
        pipeline.clear();
        EXPECT_EQ(captured.use_count(), 1);
        EXPECT_EQ(list.count(), 0u);

        auto* kept = new PausableDelayedTask(makeFunction([] {}), 10.0, &clock);
        list.add(kept);
        // Added twice on purpose, so that a remove that stopped at the first match would leave an
        // entry and the parent link behind.
        list.add(kept);
        list.remove(kept);
        EXPECT_EQ(list.count(), 0u) << "remove takes every occurrence";
        EXPECT_EQ(kept->parent(), nullptr);
        // Back in the list, so that the list's destructor finds a live task whose link to it has
        // to be cut.
        list.add(kept);
        pipeline.append(kept);
    }
    // The list is gone; the task fires without touching it.
    clock.set(20);
    // At 20 the delay of 10 is over. A firing task normally leaves its list, so a stale parent
    // pointer would be used here.
    pipeline.run();
    EXPECT_TRUE(pipeline.userSteps().empty());
}

struct Cursor
{
    void render() { ++renders; }
    int renders = 0;
};

// Target of both kinds of call: tick() is called directly, while cursor() supplies the object for
// a second call and may return null.
struct Owner
{
    Cursor* cursor() { return current; }
    void tick() { ++ticks; }
    Cursor* current = nullptr;
    int ticks = 0;
};

TEST(PipelineDelegates, MethodCallsAndObjectChanges)
{
    Owner first;
    Owner second;
    Cursor cursor;
    std::unique_ptr<Delegate> method(makeMethodCall(&first, &Owner::tick));
    // The cursor is looked up at call time, so setting first.current later is enough for this same
    // delegate to start rendering.
    std::unique_ptr<Delegate> composed(makeComposedMethodCall(&first, &Owner::cursor, &Cursor::render));

    method->call();
    composed->call(); // no cursor: nothing to call
    first.current = &cursor;
    composed->call();
    // Redirects this delegate alone. The next call raises second.ticks, and first.ticks stays at
    // 1.
    method->changeObject(&second);
    method->call();
    EXPECT_EQ(first.ticks, 1);
    EXPECT_EQ(second.ticks, 1);
    EXPECT_EQ(cursor.renders, 1);

    // The step passes changeObject on to the delegate it was built with, so processing it ticks
    // second, from 1 to 2, and not first.
    Process step(makeMethodCall(&first, &Owner::tick));
    step.changeObject(&second);
    step.process();
    EXPECT_EQ(second.ticks, 2);

    // An empty callable is not skipped like the missing cursor above: the exception reaches the
    // caller.
    Function<std::function<void()>> empty{std::function<void()>()};
    EXPECT_THROW(empty.call(), std::bad_function_call);
}

} // namespace
