/*
 * Null-tolerant helpers through which animations touch a physics body or its collision shape. A
 * shape is cloned from the body, centred, moved or resized as a free copy, and then given back
 * through setShape or ended through destroy.
 */
#include "animations/bodyaccess.h"

#include "p2d/abstractbody.h"
#include "p2d/collisionshapes.h"

namespace lyr::animations::bodyaccess
{

void retain(p2d::AbstractBody* body)
{
    if (body) {
        body->addRef();
    }
}

void release(p2d::AbstractBody* body)
{
    if (body) {
        body->delRef();
    }
}

lyr::Point2D position(const p2d::AbstractBody* body)
{
    return body ? body->position() : lyr::Point2D();
}

void schedulePosition(p2d::AbstractBody* body, const lyr::Point2D& position)
{
    if (body) {
        body->shedulePosition(position);
    }
}

p2d::CollisionShape* copy(const p2d::CollisionShape* shape)
{
    return shape ? shape->clone(1) : nullptr;
}

void centre(p2d::CollisionShape* shape)
{
    if (shape) {
        const lyr::Point2D c = shape->center();
        // Moving by the negated centre puts it on the origin: a centre of (30, 40) gives a move of
        // (-30, -40).
        shape->move(lyr::Point2D(-c.x(), -c.y()));
    }
}

p2d::CollisionShape* centredShapeOf(p2d::AbstractBody* body)
{
    // Works on a clone, so centring leaves the body's own shape where it is.
    p2d::CollisionShape* shape = body ? copy(body->currentShape()) : nullptr;
    centre(shape);
    return shape;
}

void move(p2d::CollisionShape* shape, const lyr::Point2D& offset)
{
    if (shape) {
        shape->move(offset);
    }
}

void resizeBy(p2d::CollisionShape* shape, const lyr::Point2D& delta)
{
    if (shape) {
        shape->resizeBy(delta);
    }
}

void destroy(p2d::CollisionShape* shape)
{
    if (shape) {
        shape->deleteBlock(shape);
    }
}

void setShape(p2d::AbstractBody* body, p2d::CollisionShape* shape)
{
    if (body) {
        body->setShape(shape);
    } else {
        // Without a body the shape is destroyed, so the caller gives it up either way.
        destroy(shape);
    }
}

} // namespace lyr::animations::bodyaccess
