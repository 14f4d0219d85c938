#pragma once

#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/temporarilyimmutablecontainer.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/dbtypename.h"
#include "pipeline/step.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace lyr::hfsm
{
class Machine;
}

namespace lyr::pipeline
{

enum PipelineInsertionType : int32_t
{
    PIT_AfterMarkedStep = 0,
    PIT_EndOfSystemStepsAfterUser = 1,
    PIT_BeforeMarkedStep = 2,
    PIT_EndOfSystemStepsBeforeUser = 3,
    PIT_Begin = 4,
    PIT_End = 5
};

using StepInsertion = Triplet<PipelineInsertionType, Maybe<String>, Step*>;

/// The per-frame work list: system steps before the user steps, user steps, system steps after them.
/// Owns its steps. Runs on one thread; other threads may add steps, which then wait for the end of the pass,
/// and may look steps up, enable or disable them by mark.
class Pipeline : public TemporarilyImmutableContainerWithHeterogeneousCommands<StepInsertion, Step*>
{
public:
    using Base = TemporarilyImmutableContainerWithHeterogeneousCommands<StepInsertion, Step*>;

    Pipeline() = default;
    /// Deletes every step, including those of insertions still waiting in the queue.
    ~Pipeline() override;

    /// A user step appended at the end from the running thread is applied at once, so it runs in the same
    /// pass; every other insertion follows the container's rule.
    void add(const StepInsertion& insertion) override;
    /// Applies deferred removals, then the queued commands.
    void performQueuedActions() override;
    void addNow(StepInsertion insertion) override;
    /// Takes the step out of its list without deleting it; the caller owns it again.
    void removeNow(Step* step) override;
    /// Deletes every user step; the system lists are untouched.
    void clearNow() override;
    /// Finds the step in the three lists, takes it out and deletes it when asked to; nothing when not found.
    virtual void removeFromPipeline(Step* step, bool deleteStep);
    /// removeFromPipeline for a step that another path may have deleted already: only when a list holds that
    /// address under that serial (compared by address first, so freed memory is never read). The step is disabled
    /// first, so that a pass under way does not run it again. False when no list holds it. Any thread.
    bool removeFromPipelineIfHeld(Step* step, uint64_t serial, bool deleteStep);

    /// Adds the step without a mark; returns it. The pipeline owns the step from now on.
    Step* insertStep(PipelineInsertionType type, Step* step);
    /// Adds the step relative to the step carrying the mark; returns it. The pipeline owns the step from now on:
    /// when no step carries the mark, the step is deleted.
    Step* insertStep(PipelineInsertionType type, const String& mark, Step* step);
    /// Appends a user step; returns it.
    Step* append(Step* step);
    /// Puts a user step in front of the user steps; returns it.
    Step* prepend(Step* step);
    /// Appends a task that makes the machine enter the state at its next run (provided by lyr_hfsm).
    Step* appendStateTransition(hfsm::Machine* machine, const String& state);

    bool contains(const String& mark) const;
    void enableByMark(const String& mark);
    void disableByMark(const String& mark);
    /// False when no step carries the mark.
    bool isStepEnabled(const String& mark) const;
    /// Removes the first step carrying the mark: deferred, it is deleted at the next performQueuedActions;
    /// otherwise it is handed to remove and given back to the caller.
    void removeByMarkWith(const String& mark, bool deferred);
    void removeByMarkWith(const String& mark) { removeByMarkWith(mark, true); }

    /// One frame: apply queued changes, run the three lists in order, apply the changes queued meanwhile.
    void run();

    const Vector<Step*>& systemStepsBeforeUser() const { return m_before; }
    const Vector<Step*>& userSteps() const { return m_user; }
    const Vector<Step*>& systemStepsAfterUser() const { return m_after; }
    size_t deferredRemovalCount() const;

private:
    struct DeferredRemoval
    {
        Step* step;
        uint64_t serial;
    };

    Step* findByMark(const String& mark) const;
    /// The list holding the step and its index there, or null.
    Vector<Step*>* findList(const Step* step, size_t* index);
    void runList(Vector<Step*>& list);
    /// Forgets queued removals of a step the pipeline is about to delete.
    void forgetStep(Step* step);

    Vector<Step*> m_before;
    Vector<Step*> m_user;
    Vector<Step*> m_after;
    /// Guarded by the queue mutex; a removal is matched by address and serial, never by address alone.
    Vector<DeferredRemoval> m_deferred;
    /// The thread inside run(); guarded by the contents mutex.
    std::thread::id m_runner;
    bool m_running = false;
};

} // namespace lyr::pipeline

LYR_DB_TYPENAME("lyr::pipeline::Pipeline", false, lyr::pipeline::Pipeline);
