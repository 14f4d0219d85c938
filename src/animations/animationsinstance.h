#pragma once

#include "animations/animationsanimation.h"
#include "animations/animationsprocess.h"
#include "animations/callback.h"
#include "core/geometry2d.h"
#include "core/refcountable.h"
#include "core/vector.h"
#include "db/dblink.h"
#include "resource/link.h"
#include "threads/timer.h"

#include <cstdint>

namespace lyr::p2d
{
class AbstractBody;
class CollisionShape;
} // namespace lyr::p2d

namespace lyr::animations
{

namespace setstate
{
class AbstractSetStateCommand;
}

/// One animation played on one object from a start time. The animation is found by resource name
/// in a tree (name mode) or by major id in a database; the object by major id or set directly.
/// It saves the object's state when it starts, applies the animation every frame and gives the
/// state back when it ends. Main thread only.
class Instance : public Process
{
public:
    Instance();
    /// Copies links, flags, times, body, basic values; clones shape, commands and callbacks. The
    /// copy holds no saved state; its timer runs when the source's runs.
    Instance(const Instance& other);
    Instance& operator=(const Instance& other);
    ~Instance() override;

    LYR_CLASS_METADATA("lyr::animations::Instance", lyr::animations::Process)

    // Process
    void restart(Animations* animations) override;
    void clearFinished() override;
    bool finished() const override { return m_finished; }
    void process(Animations* animations) override;
    void pause() override;
    void resume() override;
    void cancel(Animations* animations) override;
    void addedToPipeline() override;
    void removedFromPipeline() override;
    bool isRelatedToMatchedObject(const ObjectPredicate& predicate) override;
    void stopInstancesRelatedToMatchedObject(const ObjectPredicate& predicate, Animations* animations) override;
    bool isRelatedToMatchedAnimation(const AnimationPredicate& predicate) override;
    void stopInstancesRelatedToMatchedAnimation(const AnimationPredicate& predicate,
                                                Animations* animations) override;
    bool isRelatedToMatchedProcess(const ProcessPredicate& predicate) override;
    void stopInstancesRelatedToMatchedProcess(const ProcessPredicate& predicate, Animations* animations) override;

    // lyr::db::Object
    void setTable(lyr::db::Table* table) override;
    lyr::db::schema::Schema* schema() const override;
    void setTreeName(lyr::Renderer* renderer, const lyr::String& treeName) override;
    /// The same, and holds a reference on keeper (the counted owner of the renderer, such as a renderer scripts
    /// made) for as long as the animation link names that renderer.
    void setTreeName(lyr::Renderer* renderer, const lyr::String& treeName, lyr::RefCountable* keeper);
    static lyr::db::schema::Schema* basicSchema();

    void disableStateRestoringOnFinish() { m_restore_on_finish = false; }
    void enableStateRestoringOnFinish() { m_restore_on_finish = true; }
    bool restoresStateOnFinish() const { return m_restore_on_finish; }
    /// One frame; restoreOnFinish tells whether finishing gives the saved state back.
    virtual void process(Animations* animations, bool restoreOnFinish);
    /// Gives the saved state back (only with restoring enabled).
    virtual void restoreObjectState(Animations* animations);
    /// The current animation time; finishes the instance when the duration has passed.
    virtual double computeTime(Animations* animations, bool restoreOnFinish);
    /// Applies the animation's state for the time.
    virtual void processTime(Animations* animations, double time);
    /// Checks, saves the state, compiles the command, applies the start time, fires start callbacks;
    /// an invalid instance finishes at once and fires its end callbacks.
    virtual void start(Animations* animations);
    virtual void checkIfValid(Animations* animations);
    virtual void saveStateAndCompile(Animations* animations);

    /// computeTime(animations, true).
    double elapsedTime(Animations* animations);

    /// The object (resolved when needed), or null.
    lyr::db::Object* object() const;
    /// The animation (resolved when needed), or null.
    Animation* animation() const;

    /// Plays this animation (name mode), holding a reference on it.
    void setAnimation(Animation* animation);
    /// Name mode for a non-empty name, major-id mode for an empty one.
    void setAnimationName(const lyr::String& name);
    /// Empty in major-id mode.
    lyr::String animationName() const;
    /// A non-zero id selects major-id mode; 0 leaves the mode.
    void setAnimationMajorId(unsigned long long id);
    unsigned long long animationMajorId() const;
    bool animationByName() const { return m_animation_by_name; }
    void setObject(lyr::db::Object* object);
    void setObjectId(unsigned long long id);
    unsigned long long objectId() const;
    void setStartTime(double time) { m_start_time = time; }
    double startTime() const { return m_start_time; }

    bool started() const { return m_started; }
    bool paused() const { return m_paused; }
    bool valid() const { return m_valid; }
    /// Sets finished and fires the end callbacks.
    void markAsFinished();
    /// Asks the running instance to end after this frame's state, as if its time had run out (an
    /// animation whose target went away calls it from setState).
    void requestEnd() { m_end_requested = true; }
    void markAsValid() { m_valid = true; }

    /// The instance owns the callback; null is ignored.
    void addCallbackOnStart(Callback* callback);
    void addCallbackOnEnd(Callback* callback);
    /// Removes and deletes the callback when the list holds it (deleted after a firing that runs).
    void removeCallbackOnStart(Callback* callback);
    void removeCallbackOnEnd(Callback* callback);
    void removeCallback(Callback* callback);
    void clearCallbacksOnStart();
    void clearCallbacksOnEnd();
    void clearCallbacks();
    void fireOnStartCallbacks();
    void fireOnEndCallbacks();
    size_t startCallbackCount() const { return m_start_callbacks.size(); }
    size_t endCallbackCount() const { return m_end_callbacks.size(); }
    bool holdsCallbackOnEnd(const Callback* callback) const { return m_end_callbacks.contains(callback); }

    /// Deletes the current command when owned; stores the new one.
    void setStateCommand(setstate::AbstractSetStateCommand* command, bool owns);
    setstate::AbstractSetStateCommand* stateCommand() const { return m_state_command; }
    void clearSetState();
    /// Deletes the held list and owns the new commands.
    void setStateCommands(const lyr::Vector<setstate::AbstractSetStateCommand*>& commands);
    const lyr::Vector<setstate::AbstractSetStateCommand*>& stateCommands() const { return m_state_commands; }

    /// Holds a reference on the body and a copy of its shape centred at the origin; null clears both.
    void setBody(p2d::AbstractBody* body);
    p2d::AbstractBody* body() const { return m_body; }
    p2d::CollisionShape* shape() const { return m_shape; }
    /// Owns the shape and centres it at the origin.
    void setCollisionShape(p2d::CollisionShape* shape);

    void setBasicArea(const lyr::Rect2D& area);
    const lyr::Rect2D& basicArea() const { return m_basic_area; }
    const lyr::Point2D& basicCenter() const { return m_basic_center; }
    void setBasicString(const lyr::String& value) { m_basic_string = value; }
    const lyr::String& basicString() const { return m_basic_string; }

    /// Called once when the run that added it ends (finishes, is cancelled, is restarted from an end
    /// callback, or the instance goes), for containers that keep something per run.
    using EndHook = std::function<void(Instance*)>;
    void addEndHook(EndHook hook) { m_end_hooks.push_back(std::move(hook)); }

protected:
    void dropCommand();
    void setObjectCache(lyr::db::Object* object) const;
    void setBodyOnly(p2d::AbstractBody* body);
    void releaseOwnObjectReference();
    void runEndHooks();
    /// Counts the instance as a user of the target's states under the names in the cache (making
    /// the i-th with make when the cache has none), once per run; gives back states it held for
    /// another target or other names first.
    void saveStates(Animations* animations, lyr::db::Object* target, const lyr::Vector<lyr::String>& names,
                    const std::function<SavedObjectState*(size_t)>& make);
    /// The same with count names given by nameAt, which are not copied unless saved.
    void saveStates(Animations* animations, lyr::db::Object* target, size_t count,
                    const std::function<const lyr::String&(size_t)>& nameAt,
                    const std::function<SavedObjectState*(size_t)>& make);
    /// Ends the run: end callbacks, then (unless one restarted it) the saved state back. False when
    /// an end callback restarted the instance.
    bool finish(Animations* animations, bool restoreOnFinish);

    mutable lyr::db::Link m_object_link;
    mutable lyr::db::Object* m_object = nullptr;  // cached, one reference
    mutable bool m_object_needs_resolving = true;
    mutable bool m_object_referenced = false;  // a second, own reference on m_object

    mutable lyr::resource::StrongLink<Animation> m_animation_resource;
    lyr::Ref<lyr::RefCountable> m_renderer_keeper;  // of the renderer the animation link names
    mutable lyr::db::StrongLink<Animation> m_animation_db;
    bool m_animation_by_name = true;

    double m_start_time = 0.0;
    bool m_paused = false;
    bool m_started = false;
    bool m_finished = false;
    lyr::PausableTimer m_timer;
    CallbackList m_end_callbacks;
    CallbackList m_start_callbacks;
    lyr::Vector<setstate::AbstractSetStateCommand*> m_state_commands;
    setstate::AbstractSetStateCommand* m_state_command = nullptr;
    bool m_owns_state_command = false;
    bool m_valid = true;
    p2d::CollisionShape* m_shape = nullptr;
    p2d::AbstractBody* m_body = nullptr;
    lyr::Rect2D m_basic_area;
    lyr::Point2D m_basic_center;
    lyr::String m_basic_string;
    bool m_restore_on_finish = true;

    // The states this instance counts in a cache: the object and creator names it saved under, so
    // that it gives back exactly what it took, once.
    bool m_holds_states = false;
    lyr::db::Object* m_saved_object = nullptr;  // one reference while held
    lyr::Vector<lyr::String> m_saved_names;  // kept (for their storage) after they are given back
    uint64_t m_saved_epoch = 0;  // of the cache that counted them
    lyr::Vector<EndHook> m_end_hooks;
    bool m_end_requested = false;
};

} // namespace lyr::animations

LYR_DB_TYPENAME("lyr::animations::Instance", true, lyr::animations::Instance);
