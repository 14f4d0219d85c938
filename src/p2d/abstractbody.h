#pragma once

#include "core/geometry2d.h"
#include "core/refcountable.h"

namespace lyr::p2d
{

class CollisionShape;

/// What the animations use of a physics body: its position, a scheduled position and its shape.
/// Hold bodies through addRef/delRef (or lyr::Ref); lyr::p2d::Body routes both to its one count, so
/// refsCount() is meaningful only when read through the body itself.
class AbstractBody : public lyr::RefCountable
{
public:
    /// The body's current position.
    virtual lyr::Point2D position() const = 0;
    /// Schedules a position that the body takes during the next world step; the body does not move at once.
    virtual void shedulePosition(const lyr::Point2D& p) = 0;
    /// The body's shape at its current position and angle (owned by the body).
    virtual CollisionShape* currentShape() = 0;
    /// Replaces the shape, deleting the old one and taking the new one, given around the origin and unrotated;
    /// it is moved and turned to the body's position and angle.
    virtual void setShape(CollisionShape* shape) = 0;
};

} // namespace lyr::p2d
