/*
 * Computes the pull of a damped spring whose rest length is the distance between the two centres
 * at construction.
 */
#include "p2d/forces.h"

#include "p2d/body.h"

namespace lyr::p2d
{

ElasticForce::ElasticForce(Body* first, Body* second, double elasticity, double resistance)
    : m_other(second), m_elasticity(elasticity), m_resistance(resistance)
{
    if (first && second) {
        m_default_distance = modulo(second->currentShape()->center() - first->currentShape()->center());
    }
}

Vector ElasticForce::value(Body* body) const
{
    Body* other = m_other.get();
    if (!body || !other) {
        // The other body is gone: the spring no longer pulls.
        m_value = Vector(0, 0);
        return m_value;
    }
    const Vector d = other->currentShape()->center() - body->currentShape()->center();
    const double g = modulo(d);
    if (!(g > 0)) {
        m_value = Vector(0, 0);
        return m_value;
    }
    const Vector v = body->tangentialVelocity();
    // With elasticity 20, rest length 10 and distance 12 the pull is 20 * 2 = 40 toward the other
    // body; below 10 it becomes a push. The drag grows with the square of the speed.
    m_value = d * (m_elasticity * (g - m_default_distance) / g) - v * (m_resistance * modulo(v));
    return m_value;
}

} // namespace lyr::p2d
