// Stand-in until subsystem 20: an animation process keeping the renderer, sprite, time and move vector it is given; it moves nothing and never finishes.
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

class SpanningSprite;

/// Moves a spanning sprite's texture in a circle.
class CirculateSpanningSprite : public lyr::animations::Process
{
public:
    CirculateSpanningSprite();
    ~CirculateSpanningSprite() override;

    LYR_CLASS_METADATA("sfx::CirculateSpanningSprite", lyr::animations::Process)

    void setRenderer(lyr::Renderer* renderer) { m_renderer = renderer; }
    void setSprite(SpanningSprite* sprite) { m_sprite = sprite; }
    SpanningSprite* sprite() const { return m_sprite; }
    void setMaxTime(double time) { m_max_time = time; }
    double maxTime() const { return m_max_time; }
    void setMoveVector(const lyr::Point2D& vector) { m_move_vector = vector; }
    const lyr::Point2D& moveVector() const { return m_move_vector; }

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
    lyr::Renderer* m_renderer = nullptr;
    SpanningSprite* m_sprite = nullptr;
    double m_max_time = 0.0;
    lyr::Point2D m_move_vector;
};

} // namespace sfx

LYR_DB_TYPENAME("sfx::CirculateSpanningSprite", true, sfx::CirculateSpanningSprite);
