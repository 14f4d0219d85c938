#include "animations/bodyaccess.h"

// Bodies come from the physics library; without its interface there are none to move.
#if __has_include("p2d/abstractbody.h")
#include "p2d/abstractbody.h"
#include "p2d/collisionshapes.h"
#define LYR_ANIMATIONS_HAVE_BODIES 1
#endif

namespace lyr::animations::bodyaccess
{

#ifdef LYR_ANIMATIONS_HAVE_BODIES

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
        shape->move(lyr::Point2D(-c.x(), -c.y()));
    }
}

p2d::CollisionShape* centredShapeOf(p2d::AbstractBody* body)
{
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
        destroy(shape);
    }
}

#else

void retain(p2d::AbstractBody*) {}
void release(p2d::AbstractBody*) {}
lyr::Point2D position(const p2d::AbstractBody*) { return lyr::Point2D(); }
void schedulePosition(p2d::AbstractBody*, const lyr::Point2D&) {}
p2d::CollisionShape* centredShapeOf(p2d::AbstractBody*) { return nullptr; }
p2d::CollisionShape* copy(const p2d::CollisionShape*) { return nullptr; }
void centre(p2d::CollisionShape*) {}
void move(p2d::CollisionShape*, const lyr::Point2D&) {}
void resizeBy(p2d::CollisionShape*, const lyr::Point2D&) {}
void destroy(p2d::CollisionShape*) {}
void setShape(p2d::AbstractBody*, p2d::CollisionShape*) {}

#endif

} // namespace lyr::animations::bodyaccess
