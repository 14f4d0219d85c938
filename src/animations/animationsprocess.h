#pragma once

#include "core/mrobject.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"

#include <functional>

namespace lyr::animations
{

class Animation;
class Animations;

/// Everything the animations process runs once a frame: instances, groups and game processes.
/// Reference counted; the animations process holds one reference on each process in its list.
class Process : public lyr::Object, public lyr::MRObject
{
public:
    using ObjectPredicate = std::function<bool(lyr::db::Object*)>;
    using AnimationPredicate = std::function<bool(Animation*)>;
    using ProcessPredicate = std::function<bool(Process*)>;

    ~Process() override;

    LYR_CLASS_METADATA("lyr::animations::Process", lyr::Object)

    /// Starts over, cancelling a run in progress.
    virtual void restart(Animations* animations) = 0;
    /// Drops the finished mark so that the process can run again.
    virtual void clearFinished() = 0;
    /// True once the process has ended; the animations process then drops it.
    virtual bool finished() const = 0;
    /// Advances by one frame.
    virtual void process(Animations* animations) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    /// Ends at once; an instance gives its object's saved state back unless restoring is disabled.
    virtual void cancel(Animations* animations) = 0;
    virtual void addedToPipeline() = 0;
    virtual void removedFromPipeline() = 0;
    /// Whether the process animates an object the predicate accepts (the object may be null).
    virtual bool isRelatedToMatchedObject(const ObjectPredicate& predicate) = 0;
    virtual void stopInstancesRelatedToMatchedObject(const ObjectPredicate& predicate, Animations* animations) = 0;
    /// Whether the process plays an animation the predicate accepts (the animation may be null).
    virtual bool isRelatedToMatchedAnimation(const AnimationPredicate& predicate) = 0;
    virtual void stopInstancesRelatedToMatchedAnimation(const AnimationPredicate& predicate,
                                                        Animations* animations) = 0;
    /// Whether the process is, or contains, a process the predicate accepts.
    virtual bool isRelatedToMatchedProcess(const ProcessPredicate& predicate) = 0;
    virtual void stopInstancesRelatedToMatchedProcess(const ProcessPredicate& predicate, Animations* animations) = 0;
};

} // namespace lyr::animations

LYR_DB_TYPENAME("lyr::animations::Process", true, lyr::animations::Process);
