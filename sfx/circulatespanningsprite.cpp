/*
 * Scrolls a tiled sprite without end by changing its basic offset on each process call. The timer
 * is started afresh after a move, so the next move covers only the time since then, while the
 * shared m_offset carries the position from call to call. setSprite takes that offset over from a
 * new sprite; restart and cancel set it to zero. Nothing moves until a sprite, a renderer, a max
 * time and a direction are set and the timer runs.
 */
#include "sfx/circulatespanningsprite.h"

#include "animations/animationsanimations.h"
#include "p2d/vectorgeometry.h"
#include "render/renderer.h"
#include "render/settings.h"

#include <cmath>

namespace sfx
{

namespace
{

constexpr double Epsilon = 1e-6;

bool nearZero(double value)
{
    return std::fabs(value) < Epsilon;
}

/// Half of the window's excess over one tile per max time, and the limit and the whole-tile jump of one axis.
struct Axis
{
    double step;
    double limit;
    int tiles;  // floor(S / tile), 0 when the tile is wider than the window
};

// A window of 1000, a tile of 200, a max time of 2000 and 500 elapsed give an excess of 400, a
// step of 100 and 5 tiles. The caller has already ruled out a zero tile and a zero max time, both
// divisors here.
Axis axis(double screen, double tile, double maxTime, double elapsed)
{
    const double excess = (screen - tile) * 0.5;
    return {excess / maxTime * elapsed, excess, static_cast<int>(std::floor(screen / tile))};
}

} // namespace

CirculateSpanningSprite::CirculateSpanningSprite() = default;

CirculateSpanningSprite::~CirculateSpanningSprite() = default;

void CirculateSpanningSprite::setSprite(SpanningSprite* sprite)
{
    // Ref::reset takes the new reference first, so the sprite it already holds alone survives.
    m_sprite.reset(sprite);
    if (sprite) {
        m_offset = sprite->basicOffset();
    }
}

void CirculateSpanningSprite::setMoveVector(const lyr::Point2D& vector)
{
    m_move_vector = lyr::p2d::unit(vector);
}

void CirculateSpanningSprite::restart(lyr::animations::Animations*)
{
    m_offset = lyr::Point2D(0, 0);
    if (m_sprite) {
        m_sprite->setBasicOffset(m_offset);
    }
    m_timer.stop();
}

void CirculateSpanningSprite::clearFinished()
{
}

bool CirculateSpanningSprite::finished() const
{
    return false;
}

void CirculateSpanningSprite::process(lyr::animations::Animations*)
{
    if (!m_sprite || !m_renderer || m_max_time < Epsilon || !m_timer.running()) {
        return;
    }
    const bool zx = nearZero(m_move_vector.x());
    const bool zy = nearZero(m_move_vector.y());
    if (zx && zy) {
        return;
    }
    // A tile of no size along a moving axis has no whole-tile jump: the sprite has no options yet.
    if ((!zx && m_sprite->texRectWidth() < Epsilon) || (!zy && m_sprite->texRectHeight() < Epsilon)) {
        // The timer is left running here, so the first move after the sizes arrive covers the
        // whole wait, folded to at most one max time below.
        return;
    }
    double e = m_timer.elapsed();
    // With a max time of 1000, 2500 becomes 500 and 2000 becomes 1000, so a step cannot exceed the
    // excess of its axis.
    if (e > m_max_time) {
        // The remainder the repeated subtraction of the max time leaves, in constant time.
        e -= m_max_time * (std::ceil(e / m_max_time) - 1.0);
    }
    const lyr::Settings* settings = m_renderer->settings();
    double x = m_offset.x();
    double y = m_offset.y();
    if (!zx) {
        const double width = m_sprite->texRectWidth();
        const Axis a = axis(static_cast<double>(settings->width()), width, m_max_time, e);
        // The jump is a whole number of tiles, so the picture matches before and after it: in a
        // window of 1000 with tiles of 200 it is 800 and takes x from the limit 400 to -400. A
        // tile wider than the window counts as 0 tiles and gets no jump.
        const double jump = a.tiles != 0 ? width * (a.tiles - 1) : 0.0;
        if (m_move_vector.x() < 0) {
            x -= a.step;
            if (x <= -a.limit) {
                x += jump;
            }
        } else {
            x += a.step;
            if (x >= a.limit) {
                x -= jump;
            }
        }
    }
    if (!zy) {
        const double height = m_sprite->texRectHeight();
        const Axis a = axis(static_cast<double>(settings->height()), height, m_max_time, e);
        const double k = a.tiles != 0 ? a.tiles - 1 : 0;
        if (m_move_vector.y() < 0) {
            y -= a.step;
            if (y <= -a.limit) {
                y += height;
            }
        } else {
            y += a.step;
            if (y >= a.limit) {
                y -= height * k;
            }
        }
    }
    m_offset = lyr::Point2D(x, y);
    m_sprite->setBasicOffset(m_offset);
    // Without this fresh start the next call would add the time already used once more.
    m_timer.stop();
    m_timer.start();
}

void CirculateSpanningSprite::pause()
{
    m_timer.pause();
}

void CirculateSpanningSprite::resume()
{
    m_timer.resume();
}

// The timer is left as it is, unlike in restart, and without a sprite the stored offset stays
// unchanged.
void CirculateSpanningSprite::cancel(lyr::animations::Animations*)
{
    if (m_sprite) {
        m_offset = lyr::Point2D(0, 0);
        m_sprite->setBasicOffset(m_offset);
    }
}

void CirculateSpanningSprite::addedToPipeline()
{
    m_timer.start();
}

void CirculateSpanningSprite::removedFromPipeline()
{
    m_timer.stop();
}

bool CirculateSpanningSprite::isRelatedToMatchedObject(const ObjectPredicate& predicate)
{
    // The predicate gets a null pointer while no sprite is set.
    return predicate(m_sprite.get());
}

void CirculateSpanningSprite::stopInstancesRelatedToMatchedObject(const ObjectPredicate& predicate,
                                                                  lyr::animations::Animations* animations)
{
    if (isRelatedToMatchedObject(predicate) && animations) {
        animations->notifyProcessRemoval(this);
    }
}

bool CirculateSpanningSprite::isRelatedToMatchedAnimation(const AnimationPredicate&)
{
    return false;
}

void CirculateSpanningSprite::stopInstancesRelatedToMatchedAnimation(const AnimationPredicate&,
                                                                     lyr::animations::Animations*)
{
}

bool CirculateSpanningSprite::isRelatedToMatchedProcess(const ProcessPredicate& predicate)
{
    return predicate(this);
}

void CirculateSpanningSprite::stopInstancesRelatedToMatchedProcess(const ProcessPredicate& predicate,
                                                                   lyr::animations::Animations* animations)
{
    if (isRelatedToMatchedProcess(predicate) && animations) {
        animations->notifyProcessRemoval(this);
    }
}

} // namespace sfx
