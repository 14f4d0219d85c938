/*
 * Surrounds a rectangle with four fixed, infinitely heavy bodies and moves a given body over to
 * the opposite side. makeWalls creates a body and a Wall for each side, keeps one reference to
 * each, and then links every wall with the body across from it. tryTeleport works from the bound
 * shape of that opposite body, so it does nothing until the link is set.
 */
#include "p2d/walls.h"

#include "p2d/body.h"
#include "render/renderer.h"
#include "render/settings.h"

namespace lyr::p2d
{

BoundType Wall::type() const
{
    Body* b = m_body.get();
    if (!b || b->currentShape()->metaIndex() != Bound::globalMetaIndex()) {
        return BT_LEFT;
    }
    return static_cast<const Bound*>(b->currentShape())->type();
}

void Wall::tryTeleport(Body* body)
{
    Body* opposite = m_opposite_body.get();
    if (!opposite || !body || opposite->currentShape()->metaIndex() != Bound::globalMetaIndex()) {
        return;
    }
    const Bound* bound = static_cast<const Bound*>(opposite->currentShape());
    const Vector n = bound->normal();
    const InfiniteLine line1 = bound->boundingLine();

    // The shape at the end of the step; a body without samples is projected from its current shape.
    CollisionShape* s = body->at(body->timeStep(), 0);
    CollisionShape* own = nullptr;
    if (!s) {
        own = body->currentShape()->clone(1);
        own->move(body->tangentialMovement().positionDelta(body->timeStep(), body->timeStep()));
        s = own;
    }
    const Interval i = s->project(n);
    const double m = std::min(i.first, i.second);
    const lyr::Point2D c = s->center();
    // Freed only after the interval and the centre have been taken from it, since s points to the
    // same shape.
    if (own) {
        own->deleteBlock(own);
    }
    const lyr::Maybe<lyr::Point2D> q = line1.intersection(InfiniteLine::appliedVector(c, n));
    if (!q.exists()) {
        return;
    }
    // k is the reach of the shape from its centre against n, plus a small gap. With n = (1, 0),
    // centre (10, 5) and projection 8..12, k = 2.0001, so a bound at x = 0 gives the new centre
    // (2.0001, 5).
    const double k = scalar(c, n) - m + 0.0001;
    body->shedulePosition(q.value() + n * k);
}

Walls::Walls(double margin) : m_margin(margin)
{
    const Settings* settings = Renderer::ref()->settings();
    makeWalls(settings->width(), settings->height());
}

Walls::Walls(double width, double height, double margin) : m_margin(margin)
{
    makeWalls(width, height);
}

Walls::~Walls()
{
    release();
}

void Walls::release()
{
    for (Body* b : m_bodies) {
        b->delRef();
    }
    m_bodies.clear();
    for (Wall* w : m_walls) {
        w->delRef();
    }
    m_walls.clear();
}

void Walls::makeWalls(double width, double height)
{
    // A second call replaces the previous walls instead of adding to them.
    release();
    const struct
    {
        BoundType type;
        double position;
    } sides[] = {
        {BT_LEFT, -m_margin},
        {BT_RIGHT, width + m_margin},
        {BT_UP, height + m_margin},
        {BT_DOWN, -m_margin},
    };
    for (const auto& side : sides) {
        auto* body = new Body();
        body->setShape(new Bound(side.type, side.position));
        body->setWeight(Weight::infinite());
        body->addRef();
        m_bodies.push_back(body);
        auto* wall = new Wall(m_margin);
        body->setUserObject(wall);
        body->setFixed(true);
        wall->setBody(body);
        wall->addRef();
        m_walls.push_back(wall);
    }
    // The indexes follow the order of sides above, so reordering that table would pair the wrong
    // walls.
    m_walls[0]->setOppositeBody(m_bodies[1]);
    m_walls[1]->setOppositeBody(m_bodies[0]);
    m_walls[2]->setOppositeBody(m_bodies[3]);
    m_walls[3]->setOppositeBody(m_bodies[2]);
}

} // namespace lyr::p2d
