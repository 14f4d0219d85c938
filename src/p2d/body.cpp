/*
 * Moves a physics body through time steps and keeps its collision shape in line with its position
 * and angle. A tangential and an angular movement hold the current and scheduled values; their
 * notifications move and turn the one real shape. For collision tests within a step, a block of
 * sample shapes holds copies of it advanced to evenly spaced times. Changes to position, velocity
 * or forces make these copies stale, and buildCaches() recomputes the accelerations first and then
 * the samples.
 */
#include "p2d/body.h"

#include "p2d/convexhull.h"
#include "p2d/world.h"

#include <algorithm>

namespace lyr::p2d
{

// BodyLink

void BodyLink::reset(Body* body)
{
    // Without this exit, resetting to the same body would needlessly take the link out of the list
    // and append it again at the end.
    if (body == m_body) {
        return;
    }
    if (m_body) {
        m_body->m_links.removeFirst(this);
    }
    m_body = body;
    if (m_body) {
        m_body->m_links.push_back(this);
    }
}

// Body

Body::Body()
    : m_tangential(this, &m_weight), m_angular(this, &m_weight), m_shape(new Line())
{
    // The default Line, together with setShape() ignoring null, means m_shape is never null, so
    // the other methods use it unchecked.
    m_shape_size = m_shape->sizeOfType();
    m_tangential.addListener(new MovementDeltaConstListener<Body, Vector>(this, &Body::notifyMove));
    m_angular.addListener(new MovementDeltaConstListener<Body, double>(this, &Body::notifyRotate));
}

Body::~Body()
{
    // The links are cleared directly, not through reset(), which would remove entries from m_links
    // while this loop walks it.
    for (BodyLink* link : m_links) {
        link->m_body = nullptr;
    }
    m_links.clear();
    clearForces();
    clearListeners();
    freeSamples();
    m_shape->deleteBlock(m_shape);
    setUserObject(nullptr);
}

void Body::addRef()
{
    lyr::Object::addRef();
}

void Body::delRef()
{
    lyr::Object::delRef();
}

lyr::String Body::userType() const
{
    if (lyr::Object* object = userObject()) {
        return object->metaData()->name();
    }
    return globalMetaData()->name();
}

CollisionShape* Body::at(double time, int index)
{
    // Valid indices run from 0 to m_last_sample_index, so with sampling off (-1) every index gives
    // null.
    if (index < 0 || index > m_last_sample_index) {
        return nullptr;
    }
    if (!m_samples) {
        makeSamples();
    }
    CollisionShape* slot = CollisionShape::blockElement(m_samples, index);
    // Each call starts again from the real shape and applies the whole displacement since the step
    // began, so repeated calls for one slot do not add up.
    slot->assignFrom(*m_shape);
    slot->move(m_tangential.positionDelta(time, m_time_step));
    slot->rotate(m_angular.positionDelta(time, m_time_step));
    return slot;
}

CollisionShape* Body::sample(int i) const
{
    // Unlike at(), this neither builds nor advances a sample; it gives null while the block is
    // freed.
    if (!m_samples || i < 0 || i > m_last_sample_index) {
        return nullptr;
    }
    return CollisionShape::blockElement(m_samples, i);
}

void Body::setShape(CollisionShape* shape)
{
    if (!shape || shape == m_shape) {
        return;
    }
    freeSamples();
    m_shape->deleteBlock(m_shape);
    m_shape = shape;
    // The transformer is set and the shape placed before the samples are cloned below, so that the
    // clones carry both.
    trySetTransformer();
    m_shape->move(position());
    m_shape->rotate(angle());
    m_shape_size = m_shape->sizeOfType();
    if (m_last_sample_index >= 0) {
        makeSamples();
    }
}

void Body::setWorld(World* world)
{
    m_world = world;
    if (world) {
        trySetTransformer();
        return;
    }
    // The world's transformer goes with the world: fall back to the shared one.
    lendTransformer(nullptr);
}

void Body::trySetTransformer()
{
    if (m_world) {
        lendTransformer(m_world->transformer());
    }
}

void Body::lendTransformer(const CircleToHullTransformer* transformer)
{
    // Only a Circle takes a transformer, and this check is what makes the static_casts below
    // valid.
    if (m_shape->metaIndex() != Circle::globalMetaIndex()) {
        return;
    }
    // The samples are copies of the shape: they point at the same transformer.
    static_cast<Circle*>(m_shape)->setTransformer(transformer);
    for (int i = 0; m_samples && i <= m_last_sample_index; ++i) {
        static_cast<Circle*>(CollisionShape::blockElement(m_samples, i))->setTransformer(transformer);
    }
}

void Body::setUserObject(lyr::Object* object)
{
    // The new object gains its reference before the old ones lose theirs, so passing the object
    // already held cannot destroy it. The swap also means that a destructor run by delRef() finds
    // the new list in place.
    lyr::Vector<lyr::Object*> old;
    old.swap(m_user_objects);
    if (object) {
        object->addRef();
        m_user_objects.push_back(object);
    }
    for (lyr::Object* o : old) {
        o->delRef();
    }
}

void Body::freeSamples()
{
    if (m_samples) {
        m_samples->deleteBlock(m_samples);
        m_samples = nullptr;
    }
}

void Body::makeSamples()
{
    freeSamples();
    if (m_last_sample_index >= 0) {
        m_samples = m_shape->clone(m_last_sample_index + 1);
    }
}

void Body::setSamplingCount(int n)
{
    // The index of the last sample is stored, not the count: n = 4 gives 3, while 0 or a negative
    // n gives -1, which turns sampling off.
    const int last = std::max(n, 0) - 1;
    if (m_samples && last == m_last_sample_index) {
        // The same count (a body coming back into a world): fresh copies of the shape in the block it has.
        for (int i = 0; i <= last; ++i) {
            CollisionShape::blockElement(m_samples, i)->assignFrom(*m_shape);
        }
        return;
    }
    m_last_sample_index = last;
    makeSamples();
}

void Body::killTemporaryShapes()
{
    // The sample count is kept, so the next at() with a valid index allocates the block again.
    freeSamples();
}

void Body::notifyMove(const Vector& delta) const
{
    m_shape->move(delta);
}

void Body::notifyRotate(const double& delta) const
{
    m_shape->rotate(delta);
}

void Body::initPosition(const lyr::Point2D& p)
{
    // No listener is notified, so the shape stays where it is; setCurrentPosition() is the variant
    // that carries it along.
    m_tangential.m_position = p;
    m_tangential.invalidateDelta();
}

void Body::initAngle(double a)
{
    m_angular.m_position = a;
    m_angular.invalidateDelta();
}

void Body::setCurrentPosition(const lyr::Point2D& p)
{
    const lyr::Point2D old = m_tangential.m_position;
    m_tangential.m_position = p;
    m_tangential.invalidateDelta();
    // The notification moves the shape through notifyMove() and must precede buildCaches(), which
    // copies the samples from that shape.
    m_tangential.notify(p - old);
    buildCaches();
}

void Body::setCurrentAngle(double a)
{
    const double old = m_angular.m_position;
    m_angular.m_position = a;
    m_angular.invalidateDelta();
    m_angular.notify(a - old);
    buildCaches();
}

void Body::setCurrentTangentialVelocity(const lyr::Point2D& v)
{
    m_tangential.m_velocity = v;
    m_tangential.invalidateDelta();
    buildCaches();
}

void Body::setCurrentAngularVelocity(double w)
{
    m_angular.m_velocity = w;
    m_angular.invalidateDelta();
    buildCaches();
}

void Body::move(const lyr::Point2D& d)
{
    const lyr::Point2D old = m_tangential.m_position;
    m_tangential.m_position += d;
    m_tangential.invalidateDelta();
    // The stored change is passed on instead of d, since rounding in the addition can make the two
    // differ. The samples are not rebuilt here.
    m_tangential.notify(m_tangential.m_position - old);
}

void Body::rotate(double a)
{
    const double old = m_angular.m_position;
    m_angular.m_position += a;
    m_angular.invalidateDelta();
    m_angular.notify(m_angular.m_position - old);
}

void Body::shedulePosition(const lyr::Point2D& p)
{
    m_tangential.invalidateDelta();
    m_tangential.m_next_position.setValue(p);
    // Clearing the time drops one left by an earlier shedulePositionAt(), which would otherwise
    // apply to this new position.
    m_tangential.m_next_position_time.clear();
    buildCaches();
}

void Body::shedulePositionAt(const lyr::Point2D& p, double t)
{
    m_tangential.invalidateDelta();
    m_tangential.m_next_position.setValue(p);
    m_tangential.m_next_position_time.setValue(t);
    buildCaches();
}

void Body::sheduleAngle(double a)
{
    m_angular.invalidateDelta();
    m_angular.m_next_position.setValue(a);
    m_angular.m_next_position_time.clear();
    buildCaches();
}

void Body::sheduleAngleAt(double a, double t)
{
    m_angular.invalidateDelta();
    m_angular.m_next_position.setValue(a);
    m_angular.m_next_position_time.setValue(t);
    buildCaches();
}

void Body::sheduleTangentialVelocity(const lyr::Point2D& v)
{
    m_tangential.m_next_velocity.setValue(v);
}

void Body::sheduleTangentialVelocityAt(const lyr::Point2D& v, double t)
{
    m_tangential.m_next_velocity.setValue(v);
    m_tangential.m_next_velocity_time.setValue(t);
}

void Body::sheduleAngularVelocity(double w)
{
    m_angular.m_next_velocity.setValue(w);
}

void Body::sheduleAngularVelocityAt(double w, double t)
{
    m_angular.m_next_velocity.setValue(w);
    m_angular.m_next_velocity_time.setValue(t);
}

void Body::correctPosition(const lyr::Point2D& c)
{
    const lyr::Point2D p = position();
    // Of the scheduled displacement and the correction, the shorter one wins. From (0, 0) with (3,
    // 0) scheduled, a correction of (2, 0) reschedules to (2, 0), while one of (4, 0) changes
    // nothing.
    if (willPositionChange() && modulo(nextPosition() - p) <= modulo(c)) {
        return;
    }
    shedulePosition(p + c);
}

void Body::correctTangentialVelocity(const lyr::Point2D& v)
{
    if (!willTangentialVelocityChange()) {
        sheduleTangentialVelocity(v);
        return;
    }
    // Corrections accumulate on top of a scheduled velocity: with a current velocity of 2, a
    // scheduled one of 5 and v = 3, the new schedule is 5 + (3 - 2) = 6.
    sheduleTangentialVelocity(nextTangentialVelocity() + (v - tangentialVelocity()));
}

lyr::Point2D Body::positionAt(double t)
{
    // Without a world there is no step length to read, so the current position is the answer for
    // any t.
    if (!m_world) {
        return position();
    }
    return position() + m_tangential.positionDelta(t, m_world->timeStep());
}

namespace
{
template <typename T>
T velocityAt(const Movement<T>& m, double t, double timeStep)
{
    // A scheduled velocity takes the place of acceleration here: the forces are consulted only
    // when none is scheduled.
    if (m.m_next_velocity.exists()) {
        if (lyr::is_fuzzy_equal(t, timeStep, 1e-6) ||
            (m.m_next_velocity_time.exists() && lyr::is_fuzzy_equal(t, m.m_next_velocity_time.value(), 1e-6))) {
            return m.m_next_velocity.value();
        }
        return m.m_velocity;
    }
    if (m.m_forces.empty()) {
        return m.m_velocity;
    }
    return m.m_velocity + m.acceleration() * t;
}

template <typename T>
void cacheAcceleration(Movement<T>& m, const Weight& weight)
{
    m.m_cached_acceleration.clear();
    T a{};
    // An infinite weight leaves the acceleration at zero whatever the forces. A weight within 1e-6
    // of zero is not divided by, so the force sum itself serves as the acceleration; otherwise a
    // force of 6 on a weight of 2 gives 3.
    if (!weight.isInfinite()) {
        a = m.m_forces.sum();
        if (std::fabs(weight.value()) >= 1e-6) {
            a = a * (1.0 / weight.value());
        }
    }
    m.m_cached_acceleration.setValue(a);
}
} // namespace

lyr::Point2D Body::tangentialVelocityAt(double t) const
{
    return velocityAt(m_tangential, t, m_time_step);
}

double Body::angularVelocityAt(double t) const
{
    return velocityAt(m_angular, t, m_time_step);
}

lyr::Point2D Body::averageChangeIndependentTangentialVelocity() const
{
    // This is the velocity at the middle of the step, which under constant acceleration equals the
    // average over it: 2 + 4 * 0.25 = 3 for velocity 2, acceleration 4 and step 0.5. Scheduled
    // velocities are ignored.
    return m_tangential.m_velocity + m_tangential.acceleration() * (m_time_step * 0.5);
}

void Body::clearForces()
{
    clearTangentialForces();
    clearAngularForces();
}

void Body::clearListeners()
{
    clearMoveListeners();
    clearRotateListeners();
}

void Body::buildCaches(double dt)
{
    // Stored first, because the sample times and the displacements are computed from it.
    m_time_step = dt;
    buildCaches();
}

void Body::buildCaches()
{
    // The full-step displacement depends on the acceleration and the step length about to change.
    m_tangential.invalidateDelta();
    m_angular.invalidateDelta();
    cacheAcceleration(m_tangential, m_weight);
    // Angular forces are divided by the same weight as tangential ones; there is no separate
    // moment of inertia.
    cacheAcceleration(m_angular, m_weight);
    if (m_last_sample_index >= 0) {
        // The samples divide the step evenly and the last one falls on its end: 4 samples in a
        // step of 0.1 stand for 0.025, 0.05, 0.075 and 0.1. The start of the step has no sample.
        const double h = m_time_step / (m_last_sample_index + 1);
        for (int i = 0; i <= m_last_sample_index; ++i) {
            at((i + 1) * h, i);
        }
    }
}

void Body::stepPositionsAndVelocities(double dt)
{
    // dt is the time to advance, while m_time_step is the full step length last given to
    // buildCaches(dt).
    m_tangential.step(dt, m_time_step);
    m_angular.step(dt, m_time_step);
    m_collisions.clear();
}

void Body::stepDiscreteChangingValues(double dt)
{
    m_tangential.m_forces.step(dt);
    m_angular.m_forces.step(dt);
}

} // namespace lyr::p2d
