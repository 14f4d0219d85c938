#pragma once

#include "animations/animationsprocess.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "threads/timer.h"

namespace lyr
{
class SceneNode;
} // namespace lyr

namespace sfx
{

/// The clock of the moving hieroglyphs: a drift timer and a rotation timer, each read as a fraction of its
/// period. It never finishes and moves nothing by itself.
class MovingHieroglyphsProcess : public lyr::animations::Process
{
public:
    MovingHieroglyphsProcess();
    ~MovingHieroglyphsProcess() override;

    LYR_CLASS_METADATA("sfx::MovingHieroglyphsProcess", lyr::animations::Process)

    void restart(lyr::animations::Animations* animations) override;
    void clearFinished() override;
    bool finished() const override;
    void process(lyr::animations::Animations* animations) override;
    void pause() override;
    void resume() override;
    void cancel(lyr::animations::Animations* animations) override;
    void addedToPipeline() override;
    void removedFromPipeline() override;
    bool isRelatedToMatchedObject(const ObjectPredicate& predicate) override;
    void stopInstancesRelatedToMatchedObject(const ObjectPredicate& predicate,
                                             lyr::animations::Animations* animations) override;
    bool isRelatedToMatchedAnimation(const AnimationPredicate& predicate) override;
    void stopInstancesRelatedToMatchedAnimation(const AnimationPredicate& predicate,
                                                lyr::animations::Animations* animations) override;
    bool isRelatedToMatchedProcess(const ProcessPredicate& predicate) override;
    void stopInstancesRelatedToMatchedProcess(const ProcessPredicate& predicate,
                                              lyr::animations::Animations* animations) override;

    /// Milliseconds; within 1e-6 of 0 or below, the fraction stays 0.
    void setMovePeriod(double period) { m_move_period = period; }
    void setRotationPeriod(double period) { m_rotation_period = period; }
    double movePeriod() const { return m_move_period; }
    double rotationPeriod() const { return m_rotation_period; }
    /// Not held: only the matching operations use it.
    void setNode(lyr::SceneNode* node) { m_node = node; }
    lyr::SceneNode* node() const { return m_node; }
    /// Starts both timers from 0.
    void start();
    /// The drift's time within its period as a fraction in [0, 1]: 1 at a positive whole multiple.
    double elapsedMoveRelativeTime() const;
    double elapsedRotatingRelativeTime() const;

    /// The fraction of a period that time e reaches: e reduced by whole periods while it exceeds one.
    static double relativeTime(double elapsed, double period);

private:
    lyr::PausableTimer m_move_timer;
    double m_move_period = 0.0;
    lyr::PausableTimer m_rotation_timer;
    double m_rotation_period = 0.0;
    lyr::SceneNode* m_node = nullptr;
};

} // namespace sfx

LYR_DB_TYPENAME("sfx::MovingHieroglyphsProcess", true, sfx::MovingHieroglyphsProcess);
