#pragma once

#include "animations/animationsinstance.h"
#include "animations/animationsprocess.h"
#include "animations/callback.h"
#include "core/vector.h"
#include "db/dblink.h"
#include "threads/mutex.h"

#include <cstdint>

namespace lyr::animations
{

/// Plays several instances as one process: all at once (parallel) or one after another
/// (sequential), once or looped, with callbacks when a run starts and ends. Instances are found
/// through links by major id in the table "animationinstances" of the group's database, or held
/// directly. Every operation holds the group's re-entrant lock; a frame holds it while an instance
/// plays (another thread's operation waits for the play), and lets it go while a callback runs,
/// the group's own or an instance's (the rule stated at Animations): what changes the group
/// meanwhile is seen when the frame takes it again.
///
/// Restart, cancel and clear end the run in progress at once, whenever and from whichever thread
/// they come, also from a callback of the run's own frame: that frame then stops where it is and
/// does not end the run (no end callbacks), and a group in the animations process stays there
/// (not finished) until its next frame, which starts a new run as after the same call between
/// frames. A run ends by itself only when its instances finish.
class Group : public Process
{
public:
    Group();
    Group(const Group& other);
    Group& operator=(const Group& other);
    ~Group() override;

    LYR_CLASS_METADATA("lyr::animations::Group", lyr::animations::Process)

    bool isSequential() const { return m_sequential; }
    void toggleIsSequential(bool sequential) { m_sequential = sequential; }
    bool looped() const { return m_looped; }
    void setLooped(bool looped);

    unsigned int count() const;
    /// The instance of the link at index; null out of range or when it does not resolve.
    Instance* get(int index);
    /// The major id of the link at index; 0 out of range.
    unsigned long long getMajorId(int index) const;
    /// Index of the first link with that major id, or -1.
    int findInstance(unsigned long long majorId) const;
    lyr::Vector<unsigned long long> instances() const;
    /// Every link that resolves, in order.
    void getInstances(lyr::Vector<Instance*>& out);
    void setTable(lyr::db::Table* table) override;

    void add(Instance* instance);
    void insert(int pos, Instance* instance);
    void addAsLink(Instance* instance);
    void insertAsLink(int pos, Instance* instance);
    /// One unresolved link per id; a repeated id counts once.
    void setInstances(const lyr::Vector<unsigned long long>& ids);
    void remove(Instance* instance);
    void removeAsLink(Instance* instance);
    void clearLinks();
    void clear();

    Callback* addCallbackOnStart(Callback* callback);
    Callback* addCallbackOnEnd(Callback* callback);
    void removeCallbackOnStart(Callback* callback);
    void removeCallbackOnEnd(Callback* callback);
    void removeCallback(Callback* callback);
    void clearCallbacksOnStart();
    void clearCallbacksOnEnd();
    void clearCallbacks();
    void fireOnStartCallbacks();

    void restart(Animations* animations) override;
    void clearFinished() override;
    bool finished() const override;
    void process(Animations* animations) override;
    void pause() override;
    void resume() override;
    void cancel(Animations* animations) override;
    void addedToPipeline() override;
    void removedFromPipeline() override;
    bool isRelatedToMatchedObject(const ObjectPredicate& predicate) override;
    void stopInstancesRelatedToMatchedObject(const ObjectPredicate& predicate, Animations* animations) override;
    bool isRelatedToMatchedAnimation(const AnimationPredicate& predicate) override;
    void stopInstancesRelatedToMatchedAnimation(const AnimationPredicate& predicate, Animations* animations) override;
    bool isRelatedToMatchedProcess(const ProcessPredicate& predicate) override;
    void stopInstancesRelatedToMatchedProcess(const ProcessPredicate& predicate, Animations* animations) override;

    /// The instances of the current run (tests).
    lyr::Vector<Instance*> running() const;
    /// The re-entrant lock the operations hold (a frame holds it while instances play, lets it go while callbacks run).
    lyr::Mutex& lock() const { return m_lock; }

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;

private:
    using Link = lyr::db::StrongLink<Instance>;
    Link* newLink(unsigned long long majorId);
    void copyState(const Group& other);
    void fillRunning();
    void setRunning(lyr::Vector<Instance*> instances);
    void dropRunningAt(size_t index);
    void clearRunning();
    void stopMatching(const std::function<bool(Instance*)>& related, Animations* animations);
    void endRunByOperation();
    Instance* keepEndingStep();
    void restoreSteps(Animations* animations);

    lyr::Vector<Link*> m_instance_links;
    lyr::Vector<Instance*> m_running;   // one reference each
    lyr::Vector<Instance*> m_finished;  // one reference each
    // Sequential: steps of an earlier run that a restart left holding their states, given back with this run's.
    lyr::Vector<Instance*> m_kept;  // one reference each
    bool m_looped = false;
    bool m_start_pending = true;
    Animations* m_animations = nullptr;  // the process that last ran the group
    CallbackList m_callbacks_on_start;
    CallbackList m_callbacks_on_end;
    bool m_sequential = false;
    unsigned int m_current = 0;
    Instance* m_playing = nullptr;  // whose frame (and callbacks) runs now; the frame holds it
    uint64_t m_operations = 0;      // restarts, cancels and clears: a frame that sees it change stops
    bool m_run_owed = false;        // one ended a run in the animations process: not finished till the next frame
    int m_pipelines = 0;            // animations processes the group is in
    mutable lyr::Mutex m_lock;
};

} // namespace lyr::animations

LYR_DB_TYPENAME("lyr::animations::Group", true, lyr::animations::Group);
