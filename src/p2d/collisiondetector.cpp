/*
 * Answers whether and when two bodies meet within a world step by testing shapes the bodies have
 * sampled, without solving their motion. The plain detector looks at one sample, the multisampling
 * one walks the samples in time order, and the broad one chooses a test by shape type and speed.
 * An empty result means no hit, which is distinct from a hit at time 0.
 */
#include "p2d/collisiondetector.h"

#include "p2d/body.h"

#include <algorithm>
#include <cmath>

namespace lyr::p2d
{

namespace
{
// A body without the sample asked for (its sampling count set lower by hand) is tested where it stands.
CollisionShape* sampleOr(Body* body, int i)
{
    CollisionShape* s = body->sample(i);
    return s ? s : body->currentShape();
}

// Extent along the axis of a body's shape at the start and at the end of the step together.
Interval sweptExtent(Body* body, const Vector& axis)
{
    const Interval a = body->currentShape()->project(axis);
    const Interval b = sampleOr(body, 0)->project(axis);
    return {std::min({a.first, a.second, b.first, b.second}), std::max({a.first, a.second, b.first, b.second})};
}

// The axis (1, 1) has a squared length of 2, by which a rectangle's projection is divided: an
// upright 30 by 10 one spans 40 / 2 = 20, the mean of its sides.
double width(const CollisionShape* shape)
{
    const Interval i = shape->project(Vector(1, 1));
    return std::fabs(i.second - i.first);
}
} // namespace

SimpleCollisionDetector::SimpleCollisionDetector(CollisionTest* tester)
    : m_tester(tester ? tester : new CollisionTest())
{
}

SimpleCollisionDetector::~SimpleCollisionDetector()
{
    delete m_tester;
}

lyr::Maybe<double> SimpleCollisionDetector::collides(Body* b1, Body* b2, double dt)
{
    if (m_tester->invoke(sampleOr(b1, 0), sampleOr(b2, 0))) {
        return m_time_factor * dt;
    }
    return {};
}

MultisamplingCollisionDetector::MultisamplingCollisionDetector(unsigned int n)
    : m_tester(new CollisionTest()), m_samples(n == 0 ? 1 : n)
{
}

MultisamplingCollisionDetector::~MultisamplingCollisionDetector()
{
    delete m_tester;
}

lyr::Maybe<double> MultisamplingCollisionDetector::collides(Body* b1, Body* b2, double dt)
{
    if (m_tester->invoke(b1->currentShape(), b2->currentShape())) {
        return 0.0;
    }
    for (unsigned int i = 0; i < m_samples; ++i) {
        const int slot = static_cast<int>(i);
        if (m_tester->invoke(sampleOr(b1, slot), sampleOr(b2, slot))) {
            // Slot i holds the end of slice i + 1: with dt 0.2 and 4 samples, a hit in slot 2
            // gives 0.05 * 3 = 0.15.
            return (dt / m_samples) * (i + 1);
        }
    }
    return {};
}

BroadCollisionDetector::BroadCollisionDetector(CollisionTest* tester)
    : m_tester(tester ? tester : new CollisionTest()), m_inner(new SimpleCollisionDetector())
{
    m_inner->addRef();
}

BroadCollisionDetector::~BroadCollisionDetector()
{
    delete m_tester;
    m_inner->delRef();
}

lyr::Maybe<double> BroadCollisionDetector::collides(Body* b1, Body* b2, double dt)
{
    const int boundIndex = Bound::globalMetaIndex();
    const bool bound1 = b1->currentShape()->metaIndex() == boundIndex;
    const bool bound2 = b2->currentShape()->metaIndex() == boundIndex;
    if (bound1 || bound2) {
        // The casts below rely on a body's samples having the same type as its current shape.
        auto* s1 = sampleOr(b1, 0);
        auto* s2 = sampleOr(b2, 0);
        bool hit = false;
        if (bound1 && bound2) {
            // Two half-planes: the exact bound test, not a projection.
            hit = CollisionTest::collidesBtoB(static_cast<Bound*>(s1), static_cast<Bound*>(s2));
        } else if (bound1) {
            hit = CollisionTest::collidesBtoS(static_cast<Bound*>(s1), s2);
        } else {
            hit = CollisionTest::collidesBtoS(static_cast<Bound*>(s2), s1);
        }
        return hit ? lyr::Maybe<double>(dt) : lyr::Maybe<double>();
    }
    const double w1 = width(b1->currentShape());
    const double w2 = width(b2->currentShape());
    // Speed is compared with width without a factor dt, so dt must be below 1 for the distance
    // travelled to stay under the width too.
    if (dt < 1 && modulo(b1->tangentialVelocity()) < w1 && modulo(b2->tangentialVelocity()) < w2) {
        return m_inner->collides(b1, b2, dt);
    }
    // The swept hulls lie within the boxes around both shapes: boxes apart, hulls apart.
    for (const Vector& axis : {Vector(1, 0), Vector(0, 1)}) {
        // The member collides hides the free function of that name, hence the qualified call.
        if (!p2d::collides(sweptExtent(b1, axis), sweptExtent(b2, axis))) {
            return {};
        }
    }
    // Until cleared, the hulls still hold the previous pair's points.
    m_hull1.clear();
    m_hull1.insertPointsFromShape(b1->currentShape());
    m_hull1.insertPointsFromShape(sampleOr(b1, 0));
    m_hull1.buildHull();
    m_hull2.clear();
    m_hull2.insertPointsFromShape(b2->currentShape());
    m_hull2.insertPointsFromShape(sampleOr(b2, 0));
    m_hull2.buildHull();
    if (m_hull1.collides(m_hull2)) {
        // The hulls show that the paths cross but not when, so the middle of the step is given as
        // the time.
        return dt * 0.5;
    }
    return {};
}

} // namespace lyr::p2d
