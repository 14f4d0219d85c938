/*
 * Resolves a collision of two bodies by scheduling new velocities and positions on them for the
 * current step. Without an inelastic type, it finds the contact points and the time of impact,
 * exchanges the normal speeds and turns friction into spin. With one, a single body is moved: its
 * timeline of states is searched for an overlap, a state without its normal speed goes in, and the
 * bodies of the later, dropped states are bounced again. The stages pass bodies, average
 * velocities, time of impact and lever arms through members, so they must run in order, and a
 * nested bounce overwrites them.
 */
#include "p2d/bouncesolver.h"

#include "log/log.h"
#include "p2d/collisiontest.h"
#include "p2d/world.h"
#include "render/renderer.h"

#include <fmt/format.h>

#include <cmath>

namespace lyr::p2d
{

namespace
{
bool finite(const lyr::Point2D& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Same signs: the larger magnitude; opposite signs (or a zero): the sum.
double comb(double a, double b)
{
    if (a < 0 && b < 0) {
        return std::min(a, b);
    }
    if (a > 0 && b > 0) {
        return std::max(a, b);
    }
    // Pushes to the same side are not added up, because the larger one already covers the smaller:
    // 3 and 5 give 5, while 3 and -5 give -2.
    return a + b;
}

lyr::Point2D comb(const lyr::Point2D& a, const lyr::Point2D& b)
{
    return {comb(a.x(), b.x()), comb(a.y(), b.y())};
}

void freeShape(CollisionShape* s)
{
    // Null is accepted, so a task whose shapes were already freed can be destroyed again.
    if (s) {
        s->deleteBlock(s);
    }
}

/// Restores the nesting depth on every way out of bounce.
class DepthGuard
{
public:
    // Counts the call before the limit is tested, so the outermost bounce runs at depth 1.
    explicit DepthGuard(unsigned int& depth) : m_depth(depth) { ++m_depth; }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    unsigned int& m_depth;
};
} // namespace

// Frees the two cloned shapes of the task. The solver calls this by hand on its ways out, and
// clearing the pointers makes a second call harmless.
void BounceSolver::SolverTask::destroy()
{
    freeShape(m_first_shape);
    freeShape(m_second_shape);
    m_first_shape = nullptr;
    m_second_shape = nullptr;
}

BounceSolver::BounceSolver() : m_find(new FindContactPoints()), m_test(new CollisionTest()) {}

BounceSolver::~BounceSolver()
{
    delete m_find;
    delete m_test;
}

// Keeps the flag in step with the type: bounce chooses its path by the type, while the velocity
// and friction code reads the flag.
void BounceSolver::setInelasticCollisionType(InelasticCollisionType type)
{
    m_inelastic_collision_type = type;
    m_inelastic_collisions = type != ICT_NO_INELASTIC_COLLISION;
}

void BounceSolver::setInelasticCollisionTypeAsUnsignedInt(unsigned int type)
{
    // Larger numbers are clamped before the cast, so 7 is taken as 2.
    setInelasticCollisionType(static_cast<InelasticCollisionType>(type > 2 ? 2 : type));
}

bool BounceSolver::pushRotationFriction(double value, int index)
{
    // Slot 0 holds the restitution and cannot be set here. Slot 1 is the friction of the first
    // body and slot 2 that of the second, which tryResolveFriction reads as 1 + index.
    if (index != 1 && index != 2) {
        return false;
    }
    m_coefficients[index] = value;
    return true;
}

// Back to full restitution and no friction. bounceNormal calls this after a successful bounce, so
// pushed coefficients do not carry over to the next pair.
void BounceSolver::resetCoefficients()
{
    m_coefficients[0] = 1.0;
    m_coefficients[1] = 0.0;
    m_coefficients[2] = 0.0;
    m_rotation_friction_allowed = true;
}

bool BounceSolver::bounce(Body* first, Body* second)
{
    DepthGuard depth(m_recursion_depth);
    if (m_recursion_depth > m_recursion_limit) {
        logFCPError("Recursion limit reached");
        return false;
    }
    if (!first || !second) {
        return false;
    }
    // The type decides which body gives way. The inelastic solver moves its first argument, so the
    // default case swaps the two.
    switch (m_inelastic_collision_type) {
    case ICT_NO_INELASTIC_COLLISION: return bounceNormal(first, second);
    case ICT_FIRST: return inelasticBounceWithFixedSecondBody(first, second);
    default: return inelasticBounceWithFixedSecondBody(second, first);
    }
}

bool BounceSolver::bounceNormal(Body* first, Body* second)
{
    m_first = first;
    m_second = second;
    ContactPairs pairs;
    solveTOIFCP(pairs);
    if (pairs.empty()) {
        logFCPError("Can't find pairs");
        return false;
    }
    if (!m_toi_valid) {
        logFCPError("No relative velocity");
        return false;
    }
    // A slightly negative time is accepted as an impact that has just happened: -0.05 passes, -0.2
    // is refused unless negative times are ignored.
    if (m_toi > 0 || m_ignore_negative_toi || std::fabs(m_toi) < 0.1) {
        if (!performBouncing(pairs)) {
            logFCPError("Result is not finite");
            return false;
        }
        resetCoefficients();
        return true;
    }
    logFCPError("TOI is negative");
    return false;
}

void BounceSolver::solveTOIFCP(ContactPairs& pairs)
{
    // These velocities ignore what is already scheduled, so several bounces in one step start from
    // the same motion and do not depend on each other's results.
    const lyr::Point2D v2 = m_second->averageChangeIndependentTangentialVelocity();
    CollisionShape* s2 = m_second->currentShape();
    const lyr::Point2D v1 = m_first->averageChangeIndependentTangentialVelocity();
    CollisionShape* s1 = m_first->currentShape();
    solveTOIFCP(s1, v1, s2, v2, pairs);
}

void BounceSolver::solveTOIFCP(CollisionShape* shape1, const lyr::Point2D& v1, CollisionShape* shape2,
                               const lyr::Point2D& v2, ContactPairs& pairs)
{
    m_av1 = v1;
    m_av2 = v2;
    m_contact.clear();
    pairs = m_find->invoke(shape1, m_av1, shape2, m_av2);
    // Two contact pairs are replaced by their midpoints, since the later stages read just one
    // pair: first points (0,0) and (2,0) become (1,0). The midpoint is not a real single point of
    // contact, so rotation from friction is switched off for this bounce.
    if (pairs.size() == 2) {
        const Cutter2D merged{(pairs[0].first + pairs[1].first) / 2.0, (pairs[0].second + pairs[1].second) / 2.0};
        pairs.clear();
        pairs.push_back(merged);
        m_rotation_friction_allowed = false;
    }
    if (pairs.empty()) {
        return;
    }
    m_contact.setValue(pairs[0]);
    const lyr::Point2D a = pairs[0].first;
    const lyr::Point2D b = pairs[0].second;
    const double dvx = m_av2.x() - m_av1.x();
    const double dvy = m_av2.y() - m_av1.y();
    // The axis with the larger relative speed gives the better-conditioned time; with no relative motion there
    // is no time of impact at all.
    m_toi_valid = std::fabs(dvx) >= 1e-6 || std::fabs(dvy) >= 1e-6;
    if (!m_toi_valid) {
        return;
    }
    // The points meet when a + v1 * t = b + v2 * t, so t is (a - b) / (v2 - v1). With a.x = 4, b.x
    // = 10, v1.x = 3 and v2.x = 0 this is -6 / -3 = 2, stored as 1.9999 to stop just short of
    // contact.
    if (std::fabs(dvx) >= std::fabs(dvy)) {
        m_toi = (a.x() - b.x()) / dvx - 0.0001;
    } else {
        m_toi = (a.y() - b.y()) / dvy - 0.0001;
    }
    // Contact points that are not finite would give a useless time even with a good divisor.
    m_toi_valid = std::isfinite(m_toi);
}

// Computes both results completely before it touches a body, so a refusal leaves the pair
// unchanged. The lever arms have to be stored before tryResolveFriction runs.
bool BounceSolver::performBouncing(const ContactPairs& pairs)
{
    const lyr::Point2D p1 = pairs[0].first;
    const lyr::Point2D p2 = pairs[0].second;
    CollisionShape* s1 = m_first->currentShape();
    CollisionShape* s2 = m_second->currentShape();
    lyr::Point2D n1(0, 0);
    s1->normalToPointOnSurface(p1, n1);
    m_lever_arms[0] = p1 - s1->center();
    lyr::Point2D n2(0, 0);
    s2->normalToPointOnSurface(p2, n2);
    m_lever_arms[1] = p2 - s2->center();

    const lyr::Point2D u = m_first->tangentialVelocityAt(m_toi);
    // Splits the velocity along the normal, which must have unit length for this projection:
    // (3,-4) with normal (0,1) gives a normal part (0,-4) and a tangential part (3,0).
    lyr::Point2D un = n1 * scalar(u, n1);
    const lyr::Point2D ut = u - un;
    const lyr::Point2D w = m_second->tangentialVelocityAt(m_toi);
    lyr::Point2D wn = n2 * scalar(w, n2);
    const lyr::Point2D wt = w - wn;
    // Changes un and wn in place. The tangential parts pass through the bounce untouched.
    resolveNormalSpeed(m_first, un, m_second, wn);

    // The displacement is the old velocity up to slightly before the impact plus the new one for
    // the rest of the step. With a step of 1, t = 0.4 and a speed going from 5 to -5, the body
    // moves 2 - 3 = -1.
    const double t = m_toi - m_collision_precision_step;
    const double r = m_first->timeStep() - t;
    const lyr::Point2D v1 = un + ut;
    const lyr::Point2D v2 = wn + wt;
    const lyr::Point2D d1 = m_av1 * t + v1 * r;
    const lyr::Point2D d2 = m_av2 * t + v2 * r;
    // Nothing that is not a number reaches a body.
    if (!finite(v1) || !finite(v2) || !finite(d1) || !finite(d2)) {
        return false;
    }
    if (!m_inelastic_collisions) {
        m_first->correctTangentialVelocity(v1);
    }
    // correctPosition keeps the shorter jump, so a body that hits several others in one step is
    // not carried past the nearest obstacle by a later call.
    m_first->correctPosition(d1);
    tryResolveFriction(m_first, ut, 0);
    if (!m_inelastic_collisions) {
        m_second->correctTangentialVelocity(v2);
    }
    m_second->correctPosition(d2);
    tryResolveFriction(m_second, wt, 1);
    return true;
}

void BounceSolver::resolveNormalSpeed(Body* b1, lyr::Point2D& u, Body* b2, lyr::Point2D& w)
{
    const double e = m_coefficients[0];
    // Both formulas need the speeds from before the bounce, and u is overwritten before w is
    // computed.
    const lyr::Point2D u0 = u;
    const lyr::Point2D w0 = w;
    const auto movable = [&](double m1, double m2) {
        // Conserves momentum and scales the separating speed by e. For equal weights with u = 4
        // and w = 0, e = 1 swaps the speeds to 0 and 4, while e = 0 gives both the common speed 2.
        u = (u0 * m1 + w0 * m2 + (w0 - u0) * (m2 * e)) / (m1 + m2);
        w = (u0 * m1 + w0 * m2 - (w0 - u0) * (m1 * e)) / (m1 + m2);
    };
    // The limit of an immovable partner: the relative speed is reversed and scaled by e, so 4
    // against a resting body becomes -4 for e = 1.
    const auto firstOffSecond = [&] { u = w0 - (u0 - w0) * e; };
    const auto secondOffFirst = [&] { w = u0 + (u0 - w0) * e; };
    const bool f1 = b1->fixed();
    const bool f2 = b2->fixed();
    const bool i1 = b1->weight().isInfinite();
    const bool i2 = b2->weight().isInfinite();
    // A fixed body and one of infinite weight count alike as immovable until both sides are; then
    // being fixed decides.
    const bool still1 = f1 || i1;
    const bool still2 = f2 || i2;
    if (!still1 && !still2) {
        movable(b1->weight().value(), b2->weight().value());
    } else if (!still1) {
        firstOffSecond();
    } else if (!still2) {
        secondOffFirst();
    } else if (f1 == f2) {
        // Two fixed bodies, or two of infinite weight: as two movable bodies of weight 1.
        movable(1, 1);
    } else if (f2) {
        // The second body is fixed and the first merely has infinite weight, so the fixed one
        // keeps its speed and the heavy one bounces off.
        firstOffSecond();
    } else {
        secondOffFirst();
    }
}

// Chooses the angular velocity that leaves the contact point with k times its former surface
// speed; the linear velocity is not changed. It needs the lever arms and the time of impact of the
// current bounce.
void BounceSolver::tryResolveFriction(Body* body, const lyr::Point2D& tangential, int index)
{
    const double mu = m_coefficients[1 + index];
    if (std::fabs(mu) < 1e-6 || body->weight().isInfinite() || !m_rotation_friction_allowed ||
        m_inelastic_collisions) {
        return;
    }
    const lyr::Point2D a = m_lever_arms[index];
    const double l = modulo(a);
    // A contact at the shape's centre has no lever arm: no rotation from it.
    if (l < 1e-6) {
        return;
    }
    const double omega = body->angularVelocityAt(m_toi);
    // Unit direction in which the contact point moves when the body turns, perpendicular to the
    // lever arm.
    const lyr::Point2D t(a.y() / l, -a.x() / l);
    const lyr::Point2D c = tangential + t * (omega * l);
    // The contact point does not slide, so there is nothing for friction to slow down.
    if (modulo(c) < 1e-6) {
        return;
    }
    // Example: tangential (3,0), arm (0,2), no spin, friction 0.5 and weight 1. Then t = (1,0), c
    // = (3,0), k = 0.5, q = (-1.5,0) and w = -0.75, which brings the contact speed to 3 - 0.75 * 2
    // = 1.5.
    const double k = 1 - mu / body->weight().value();
    const lyr::Point2D q = c * k - tangential;
    const double w = scalar(q, t) / l;
    // A weight of zero makes w infinite or not a number; the rotation then stays as it was.
    if (std::isfinite(w)) {
        body->sheduleAngularVelocity(w);
    }
}

lyr::String BounceSolver::errorText(const char* reason) const
{
    const lyr::String format = lyr::String("Cannot find a contact points. Performing an object dump\n") +
                               "1st body: \n{0}\n" + "velocity ({1},{2})\n" + "2nd body: \n{3}\n" +
                               "velocity ({4},{5})\nTOI: {6} Reason: {7} \n";
    const lyr::String first = m_first ? m_first->currentShape()->dump() : lyr::String();
    const lyr::String second = m_second ? m_second->currentShape()->dump() : lyr::String();
    // The shape dumps go in as arguments, so braces inside them are not parsed as placeholders. A
    // null reason becomes an empty string because fmt does not accept a null C string.
    return lyr::String(fmt::format(fmt::runtime(format), std::string(first), m_av1.x(), m_av1.y(),
                                   std::string(second), m_av2.x(), m_av2.y(), m_toi, reason ? reason : ""));
}

void BounceSolver::logFCPError(const char* reason)
{
    // Tested before the text is built, since dumping both shapes is work that a run without
    // debugging should not pay for.
    if (!m_debug) {
        return;
    }
    lyr::Renderer::ref()->log()->createAndBroadcast(errorText(reason), lyr::log::LYRIX_INTERNAL, __FILE__, __LINE__,
                                                   lyr::String());
}

lyr::String BounceSolver::dump() const
{
    const lyr::String format = lyr::String("1st body: {0} and  velocity ({1},{2})\n") +
                               "2nd body: {3} and velocity  ({4},{5})\n" + "TOI: {6}\n" + "Contact points: {7}\n" +
                               "1st body scheduled position at {8}, {9} velocity {10}, {11}\n" +
                               "2nd body scheduled position at {12}, {13} velocity {14}, {15}\n";
    std::string contact = "not found!\n";
    // solveTOIFCP clears the pair before it searches, so a value here belongs to the latest
    // search.
    if (m_contact.exists()) {
        const Cutter2D& c = m_contact.value();
        contact = fmt::format("({0}, {1}), ({2}, {3})", c.first.x(), c.first.y(), c.second.x(), c.second.y());
    }
    const auto shapeText = [](Body* b) { return b ? std::string(b->currentShape()->dump()) : std::string(); };
    const lyr::Point2D p1 = m_first ? m_first->nextPosition() : lyr::Point2D();
    const lyr::Point2D v1 = m_first ? m_first->nextTangentialVelocity() : lyr::Point2D();
    const lyr::Point2D p2 = m_second ? m_second->nextPosition() : lyr::Point2D();
    const lyr::Point2D v2 = m_second ? m_second->nextTangentialVelocity() : lyr::Point2D();
    return lyr::String(fmt::format(fmt::runtime(format), shapeText(m_first), m_av1.x(), m_av1.y(),
                                   shapeText(m_second), m_av2.x(), m_av2.y(), m_toi, contact, p1.x(), p1.y(), v1.x(),
                                   v1.y(), p2.x(), p2.y(), v2.x(), v2.y()));
}

// Inelastic bounces

double BounceSolver::worldStep(Body* body) const
{
    return body->world() ? body->world()->timeStep() : body->timeStep();
}

bool BounceSolver::collide(CollisionShape* a, CollisionShape* b)
{
    return m_test->invoke(a, b);
}

// Replaces the held task and frees its shapes first, which would otherwise leak. A later match
// therefore wins over an earlier one.
void BounceSolver::setTask(lyr::Maybe<SolverTask>& task, const SolverTask& value)
{
    if (task.exists()) {
        task.value().destroy();
    }
    task.setValue(value);
}

// Lets the first body lose its normal speed against the second, whose motion is taken as given. A
// false result after the task was found must free its shapes, hence the destroy calls before the
// returns.
bool BounceSolver::inelasticBounceWithFixedSecondBody(Body* first, Body* second)
{
    m_first = first;
    m_second = second;
    const double dt = worldStep(first);
    // The average velocity over the step divides by it.
    if (!(std::fabs(dt) >= 1e-6) || !std::isfinite(dt)) {
        return false;
    }
    lyr::Maybe<SolverTask> task = findBasicTaskForInelasticBounce();
    if (!task.exists()) {
        return false;
    }
    SolverTask& tk = task.value();
    const double tau = tk.m_time;
    // Written as a negated condition so that a time that is not a number is refused as well. The
    // small margins admit rounding at both ends of the step.
    if (!(std::fabs(tau) < 1e-6 || (tau >= 0 && tau <= dt) || std::fabs(tau - dt) < 1e-6)) {
        tk.destroy();
        return false;
    }
    ContactPairs pairs;
    solveTOIFCP(tk.m_first_shape, tk.m_first_velocity, tk.m_second_shape, tk.m_second_velocity, pairs);
    // The shapes were placed as they are at tau, so the solved time counts from there. With tau =
    // 0.5 and a result of -0.1 the impact is at 0.4 of the step.
    m_toi += tau;
    const char* reason = pairs.empty() ? "Can't find pairs" : "TOI is negative";
    if (pairs.empty() && !m_ignore_contact_points) {
        logFCPError(reason);
        tk.destroy();
        return false;
    }
    if (!m_toi_valid || !std::isfinite(m_toi)) {
        logFCPError("No relative velocity");
        tk.destroy();
        return false;
    }
    if (!(m_toi > 0 || m_ignore_negative_toi || std::fabs(m_toi) < 0.1)) {
        logFCPError(reason);
        tk.destroy();
        return false;
    }
    if (!(m_toi < dt || std::fabs(m_toi - dt) < 1e-6)) {
        logFCPError(reason);
        tk.destroy();
        return false;
    }
    const Body::CollisionData data = fixLocalInelasticCollision(tk);
    tk.destroy();
    if (!finite(data.m_position) || !finite(data.m_normal_velocity) || !finite(data.m_tangential_velocity)) {
        logFCPError("Result is not finite");
        return false;
    }
    const unsigned int index = insertDataIntoCollisionList(data);
    // Must run before the rescheduling below, which cuts off the states this list is gathered
    // from.
    const lyr::Vector<Body*> others = getBodiesToRecomputeCollisionsWith(index);
    resheduleFistBodyPositionAfterInElasticBounce(index);
    for (Body* b : others) {
        // The new path may miss or meet these bodies differently, so they are tried again. The
        // check skips those still recorded in the timeline. The nested bounce changes m_first and
        // m_second, so the loop relies on the parameter and the local list.
        if (!isAlreadyHandledInelasticCollisionBetween(first, b)) {
            bounce(first, b);
        }
    }
    return true;
}

lyr::Maybe<BounceSolver::SolverTask> BounceSolver::findBasicTaskForInelasticBounce()
{
    CollisionShape* shape0 = m_first->currentShape()->clone(1);
    const lyr::Point2D p0 = m_first->position();
    const double dt = worldStep(m_first);
    lyr::Vector<Body::CollisionData>& timeline = m_first->collisions();
    // An empty timeline is seeded with the start and the end of the step, joined by the average
    // velocity: moving 2 in a step of 0.5 gives 4. These states name no body, which is how
    // mergeInto recognises them as placeholders.
    if (timeline.empty()) {
        const lyr::Point2D end = m_first->positionAt(dt);
        const lyr::Point2D v = (end - p0) / dt;
        Body::CollisionData start;
        start.m_time = 0;
        start.m_tangential_velocity = v;
        start.m_position = p0;
        Body::CollisionData last = start;
        last.m_time = dt;
        last.m_position = end;
        timeline.push_back(start);
        timeline.push_back(last);
    }
    lyr::Maybe<SolverTask> task;
    // Runs over the whole timeline without stopping at a hit, so the latest overlapping state
    // becomes the task.
    for (size_t i = 0; i < timeline.size(); ++i) {
        CollisionShape* s = shape0->clone(1);
        s->move(timeline[i].m_position - p0);
        tryFindBasicTaskForInelasticBounceForData(timeline[i], s, task);
        freeShape(s);
    }
    freeShape(shape0);
    return task;
}

void BounceSolver::tryFindBasicTaskForInelasticBounceForData(Body::CollisionData& data, CollisionShape* shape,
                                                             lyr::Maybe<SolverTask>& task)
{
    const double t = data.m_time;
    lyr::Vector<Body::CollisionData>& other = m_second->collisions();
    if (other.empty()) {
        CollisionShape* s2 = m_second->currentShape()->clone(1);
        const lyr::Point2D at = m_second->positionAt(t);
        s2->move(at - m_second->position());
        // Average velocity since the start of the step. At time zero the division is impossible,
        // so the current velocity is used.
        const lyr::Point2D v2 =
            std::fabs(t) < 1e-6 ? m_second->tangentialVelocity() : (at - m_second->position()) / t;
        if (collide(shape, s2)) {
            // The task takes over s2 on a hit, and a miss frees it. The shape belongs to the
            // caller, so the task gets its own clone.
            setTask(task, SolverTask{shape->clone(1), data.m_normal_velocity + data.m_tangential_velocity, s2, v2, t});
        } else {
            freeShape(s2);
        }
        return;
    }
    // Outside the second body's timeline its nearest end state is extended in a straight line;
    // inside, the segment around t is looked up.
    if (other.front().m_time > t) {
        tryFindBasicTaskForInelasticBounceForData(data, shape, other.front(), task);
    } else if (t > other.back().m_time) {
        tryFindBasicTaskForInelasticBounceForData(data, shape, other.back(), task);
    } else {
        tryFindBasicTaskForInelasticBounceWithCollisions(data, shape, task);
    }
}

void BounceSolver::tryFindBasicTaskForInelasticBounceForData(Body::CollisionData& data, CollisionShape* shape,
                                                             Body::CollisionData& other,
                                                             lyr::Maybe<SolverTask>& task)
{
    const lyr::Point2D v2 = other.m_normal_velocity + other.m_tangential_velocity;
    CollisionShape* s2 = m_second->currentShape()->clone(1);
    // Places the second shape where its state leads at the time of the first: from position 10 at
    // 0.2 with velocity 5, it stands at 12 at 0.6. An earlier time runs the same line backwards.
    s2->move(other.m_position + v2 * (data.m_time - other.m_time) - m_second->position());
    if (collide(shape, s2)) {
        setTask(task,
                SolverTask{shape->clone(1), data.m_normal_velocity + data.m_tangential_velocity, s2, v2, data.m_time});
    } else {
        freeShape(s2);
    }
}

void BounceSolver::tryFindBasicTaskForInelasticBounceWithCollisions(Body::CollisionData& data, CollisionShape* shape,
                                                                    lyr::Maybe<SolverTask>& task)
{
    lyr::Vector<Body::CollisionData>& other = m_second->collisions();
    if (other.size() < 2) {
        return;
    }
    const double t = data.m_time;
    for (size_t j = 0; j + 1 < other.size(); ++j) {
        // The first matching segment is taken, so a time that falls on a state shared by two
        // segments uses the velocity from before that state.
        if (std::fabs(t - other[j].m_time) < 1e-6 || std::fabs(t - other[j + 1].m_time) < 1e-6 ||
            (other[j].m_time <= t && t <= other[j + 1].m_time)) {
            tryFindBasicTaskForInelasticBounceForData(data, shape, other[j], task);
            return;
        }
    }
}

// Builds the first body's state at the impact: moved there, pushed out of the second shape and
// stripped of its own normal speed. Works on clones, so neither the bodies nor the task's shapes
// move.
Body::CollisionData BounceSolver::fixLocalInelasticCollision(const SolverTask& task)
{
    // The body's position need not be its shape's centre, and this offset converts between them.
    const lyr::Point2D offset = m_first->position() - m_first->currentShape()->center();
    const double delta = m_toi - task.m_time;
    lyr::Point2D p = offset + task.m_first_shape->center() + task.m_first_velocity * delta;
    CollisionShape* s1 = m_first->currentShape()->clone(1);
    s1->move(p - m_first->position());
    CollisionShape* s2 = task.m_second_shape->clone(1);
    s2->move(task.m_second_velocity * delta);
    lyr::Point2D n(0, 0);
    s2->normalToPointOnSurface(s1->center(), n);
    const lyr::Point2D bigN = n * scalar(task.m_second_velocity, n);
    // Direction of the push: against the first body's motion, as seen from the second body's
    // normal motion.
    lyr::Point2D w = bigN - task.m_first_velocity;
    lyr::Point2D k(0, 0);
    // Without relative motion there is no way back to follow, so the surface normal is used, or
    // the x axis if that is zero too.
    if (modulo(w) < 1e-6) {
        s2->normalToPointOnSurface(s1->center(), w);
        if (modulo(w) < 1e-6) {
            w.setX(1);
        }
        const Interval i1 = s1->project(w);
        const Interval i2 = s2->project(w);
        // Length of the overlap along w: if the second shape reaches 5 and the first begins at 3,
        // the push is 2.
        const double g = std::max(i2.first, i2.second) - std::min(i1.first, i1.second);
        w = w * g;
        s1->move(w);
        p += w;
        k = w;
    }
    // Backs out in small steps until the shapes part. The iteration limit ends the loop even if
    // they still overlap. p and k grow together, so p - k stays the uncorrected position that
    // mergeInto needs.
    for (unsigned int i = 0; i < m_max_solver_iterations && collide(s1, s2); ++i) {
        const lyr::Point2D d = w * m_collision_precision_step;
        s1->move(d);
        p += d;
        k += d;
    }
    const double kn = scalar(task.m_first_velocity, n);
    freeShape(s1);
    freeShape(s2);
    Body::CollisionData data;
    data.m_bodies.push_back(m_second);
    data.m_time = m_toi;
    // The body takes on the second one's normal speed and keeps its own sliding part. With
    // velocity (3,-4), normal (0,1) and a resting second body, the normal part is (0,0), the
    // tangential (3,0) and the removed (0,4).
    data.m_normal_velocity = bigN;
    data.m_tangential_velocity = task.m_first_velocity - n * kn;
    data.m_removed_normal_velocity = -(n * kn);
    data.m_position = p;
    data.m_correction = k;
    return data;
}

namespace
{
// Combines two impacts at nearly the same time. A state without bodies is a placeholder and is
// replaced outright.
void mergeInto(Body::CollisionData& e, const Body::CollisionData& d)
{
    if (e.m_bodies.empty()) {
        e = d;
        return;
    }
    if (!d.m_bodies.empty()) {
        e.m_bodies.push_back(d.m_bodies[0]);
    }
    const lyr::Point2D correction = comb(e.m_correction, d.m_correction);
    e.m_position = d.m_position - d.m_correction + correction;
    e.m_correction = correction;
    e.m_normal_velocity = comb(e.m_normal_velocity, d.m_normal_velocity);
    // Also takes away the motion towards the new body: a body sliding at (3,0) along a floor that
    // meets a wall with removed speed (-3,0) comes to rest in the corner.
    e.m_tangential_velocity += d.m_removed_normal_velocity;
    e.m_removed_normal_velocity += d.m_removed_normal_velocity;
}
} // namespace

// Keeps the timeline sorted by time and returns the index of the new or merged state. States
// closer than 0.0001 are merged, so one moment does not get two entries.
unsigned int BounceSolver::insertDataIntoCollisionList(const Body::CollisionData& d)
{
    lyr::Vector<Body::CollisionData>& timeline = m_first->collisions();
    if (timeline.empty()) {
        timeline.push_back(d);
        return 0;
    }
    if (std::fabs(timeline[0].m_time - d.m_time) < 0.0001) {
        mergeInto(timeline[0], d);
        return 0;
    }
    if (timeline[0].m_time > d.m_time) {
        timeline.insert(d, 0);
        return 0;
    }
    for (size_t i = 1; i < timeline.size(); ++i) {
        if (std::fabs(timeline[i].m_time - d.m_time) < 0.0001) {
            mergeInto(timeline[i], d);
            return static_cast<unsigned int>(i);
        }
        if (timeline[i - 1].m_time <= d.m_time && d.m_time <= timeline[i].m_time) {
            timeline.insert(d, i);
            return static_cast<unsigned int>(i);
        }
    }
    return 0;
}

// Collects the bodies met after the new state. A body recorded in two states appears twice; the
// second body is left out because it has just been handled.
lyr::Vector<Body*> BounceSolver::getBodiesToRecomputeCollisionsWith(unsigned int index)
{
    lyr::Vector<Body*> result;
    const lyr::Vector<Body::CollisionData>& timeline = m_first->collisions();
    for (size_t i = index + 1; i < timeline.size(); ++i) {
        for (Body* b : timeline[i].m_bodies) {
            result.push_back(b);
        }
    }
    result.removeAll(m_second);
    return result;
}

void BounceSolver::resheduleFistBodyPositionAfterInElasticBounce(unsigned int index)
{
    lyr::Vector<Body::CollisionData>& timeline = m_first->collisions();
    if (index >= timeline.size()) {
        return;
    }
    // Nothing follows this state, so its position is where the body ends the step.
    if (index + 1 == timeline.size()) {
        m_first->shedulePosition(timeline[index].m_position);
        return;
    }
    // The later states followed the old path and are dropped. A new end state continues from the
    // impact: position 2 at 0.25 with velocity 4 and a step of 1 ends at 2 + 4 * 0.75 = 5.
    timeline.resize(index + 1);
    const Body::CollisionData p = timeline[index];
    const double dt = worldStep(m_first);
    const lyr::Point2D pos = p.m_position + (p.m_tangential_velocity + p.m_normal_velocity) * (dt - p.m_time);
    Body::CollisionData last;
    last.m_time = dt;
    last.m_normal_velocity = p.m_normal_velocity;
    last.m_tangential_velocity = p.m_tangential_velocity;
    last.m_position = pos;
    timeline.push_back(last);
    m_first->shedulePosition(pos);
}

// Looks through the timeline of a alone. Bodies of states that were cut off no longer count as
// handled, which lets them be bounced again.
bool BounceSolver::isAlreadyHandledInelasticCollisionBetween(Body* a, Body* b)
{
    for (const Body::CollisionData& state : a->collisions()) {
        for (Body* x : state.m_bodies) {
            if (x == b) {
                return true;
            }
        }
    }
    return false;
}

} // namespace lyr::p2d
