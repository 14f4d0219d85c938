#pragma once

#include "animations/animationsprocess.h"
#include "core/geometry2d.h"
#include "core/refcountable.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "sfx/spanningsprite.h"
#include "threads/timer.h"

namespace lyr
{
class Renderer;
} // namespace lyr

namespace sfx
{

/// Scrolls a spanning sprite without end: each frame moves its basic offset along the signs of the move
/// vector, and past a limit jumps back by whole tiles, which the repeating tiles hide. The speed is half of
/// the window's excess over one tile per max time.
class CirculateSpanningSprite : public lyr::animations::Process
{
public:
    CirculateSpanningSprite();
    ~CirculateSpanningSprite() override;

    LYR_CLASS_METADATA("sfx::CirculateSpanningSprite", lyr::animations::Process)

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

    /// Not held: its settings give the window size.
    void setRenderer(lyr::Renderer* renderer) { m_renderer = renderer; }
    /// Holds the sprite (null allowed) and takes its basic offset; a null sprite keeps the offset.
    void setSprite(SpanningSprite* sprite);
    SpanningSprite* sprite() const { return m_sprite.get(); }
    /// Milliseconds; within 1e-6 of 0 or below, nothing moves.
    void setMaxTime(double time) { m_max_time = time; }
    double maxTime() const { return m_max_time; }
    /// Stores the unit vector; only the signs of its components count.
    void setMoveVector(const lyr::Point2D& vector);
    const lyr::Point2D& moveVector() const { return m_move_vector; }

private:
    lyr::PausableTimer m_timer;
    lyr::Ref<SpanningSprite> m_sprite;
    double m_max_time = 0.0;
    lyr::Point2D m_offset;
    lyr::Point2D m_move_vector;
    lyr::Renderer* m_renderer = nullptr;
};

} // namespace sfx

LYR_DB_TYPENAME("sfx::CirculateSpanningSprite", true, sfx::CirculateSpanningSprite);
