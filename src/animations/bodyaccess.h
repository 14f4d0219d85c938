#pragma once

#include "core/geometry2d.h"

namespace lyr::p2d
{
class AbstractBody;
class CollisionShape;
} // namespace lyr::p2d

// What the animations do with a physics body and its collision shape, in one place.
namespace lyr::animations::bodyaccess
{

void retain(p2d::AbstractBody* body);
/// Releases one reference; null is ignored.
void release(p2d::AbstractBody* body);
lyr::Point2D position(const p2d::AbstractBody* body);
/// The body takes the position at its next world step.
void schedulePosition(p2d::AbstractBody* body, const lyr::Point2D& position);
/// A copy of the body's current shape moved so that its centre is the origin; null without a shape.
p2d::CollisionShape* centredShapeOf(p2d::AbstractBody* body);
/// A copy of the shape; null for null.
p2d::CollisionShape* copy(const p2d::CollisionShape* shape);
/// Moves the shape so that its centre is the origin.
void centre(p2d::CollisionShape* shape);
void move(p2d::CollisionShape* shape, const lyr::Point2D& offset);
void resizeBy(p2d::CollisionShape* shape, const lyr::Point2D& delta);
void destroy(p2d::CollisionShape* shape);
/// The body takes ownership of the shape and places it at its position and angle.
void setShape(p2d::AbstractBody* body, p2d::CollisionShape* shape);

} // namespace lyr::animations::bodyaccess
