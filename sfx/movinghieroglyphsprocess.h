// Stand-in until subsystem 20: an animation process keeping its periods and node; it moves nothing and never finishes.
#pragma once

#include "animations/animationsprocess.h"
#include "core/geometry2d.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"

namespace lyr
{
class Renderer;
class SceneNode;
} // namespace lyr

namespace sfx
{

/// Drives the drift and turn of the moving hieroglyphs.
class MovingHieroglyphsProcess : public lyr::animations::Process
{
public:
    MovingHieroglyphsProcess();
    ~MovingHieroglyphsProcess() override;

    LYR_CLASS_METADATA("sfx::MovingHieroglyphsProcess", lyr::animations::Process)

    void setMovePeriod(double period) { m_move_period = period; }
    void setRotationPeriod(double period) { m_rotation_period = period; }
    void setNode(lyr::SceneNode* node) { m_node = node; }
    lyr::SceneNode* node() const { return m_node; }
    void start();
    double elapsedMoveRelativeTime() const;
    double elapsedRotatingRelativeTime() const;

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

private:
    double m_move_period = 0.0;
    double m_rotation_period = 0.0;
    lyr::SceneNode* m_node = nullptr;
};

} // namespace sfx

LYR_DB_TYPENAME("sfx::MovingHieroglyphsProcess", true, sfx::MovingHieroglyphsProcess);
