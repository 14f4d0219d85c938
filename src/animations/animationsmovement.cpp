/*
 * Moves an object along a straight segment or an elliptic arc: the animation time becomes an eased
 * fraction, and the fraction becomes a point. Each setState hands that point to the instance's
 * state command and, when there is one, to its physics body. Both animations accept only objects
 * with an "area" rectangle. The arc reads cached ellipse data derived from its three points, so
 * the cache has to be rebuilt after a point changes and before the next setState.
 */
#include "animations/animationsmovement.h"

#include "animations/animationreaders.h"
#include "animations/animationsinstance.h"
#include "animations/bodyaccess.h"
#include "animations/setstate.h"
#include "db/schema.h"

#include <cmath>

namespace lyr::animations
{

namespace movement
{

// A null object gives false, as does one whose "area" is missing or not a rectangle.
bool hasArea(lyr::db::Object* object)
{
    return object && object->getProperty<lyr::Rect2D>("area").exists();
}

void moveTo(Instance* instance, const lyr::Point2D& point)
{
    setstate::apply(instance->stateCommand(), point);
    if (instance->body()) {
        bodyaccess::schedulePosition(instance->body(), point);
    }
}

} // namespace movement

namespace
{

// Both movements register their saved position under this one name, so a segment and an arc
// running on the same object share a single saved position.
const char* const positionState = "lyr::animations::SavedObjectPosition";

// Rounds to the nearest whole coordinate, halves away from zero: 2.5 becomes 3 and -2.5 becomes
// -3.
lyr::Point2D clamped(const lyr::Point2D& point, bool clamp)
{
    return clamp ? lyr::Point2D(std::round(point.x()), std::round(point.y())) : point;
}

} // namespace

SimpleMovement::SimpleMovement()
{
    m_creators.push_back(new SavedObjectStateCreator<SavedObjectPosition>(positionState));
}

bool SimpleMovement::loadFromValue(const picojson::value& value)
{
    if (!Animation::loadFromValue(value)) {
        return false;
    }
    // Fields that were read are stored even when another is missing, so a false result can still
    // leave this animation partly changed.
    const lyr::Maybe<lyr::Point2D> start = read::point(value, "start_point");
    const lyr::Maybe<lyr::Point2D> end = read::point(value, "end_point");
    const lyr::Maybe<bool> clamp = read::flag(value, "clamp_floating_points");
    if (start.exists()) {
        m_start = start.value();
    }
    if (end.exists()) {
        m_end = end.value();
    }
    if (clamp.exists()) {
        m_clamp = clamp.value();
    }
    // Both points are required; without the clamp flag the current setting stays.
    return start.exists() && end.exists();
}

void SimpleMovement::setState(Instance* instance, double time)
{
    const double p = easing()->eval(time, this->time());
    // A rejected fraction skips the frame, and the object keeps its last position.
    if (!usable(p)) {
        return;
    }
    // From (10, 20) to (110, 70), p = 0.25 gives (35, 32.5), or (35, 33) with clamping. A p above
    // 1 goes past the end point.
    const lyr::Point2D point(m_start.x() + p * (m_end.x() - m_start.x()), m_start.y() + p * (m_end.y() - m_start.y()));
    movement::moveTo(instance, clamped(point, m_clamp));
}

setstate::AbstractSetStateCommand* SimpleMovement::stateCommand(lyr::db::Object* object)
{
    return setstate::positionCommandFor(object);
}

bool SimpleMovement::applicableTo(lyr::db::Object* object)
{
    return movement::hasArea(object);
}

lyr::db::schema::Schema* SimpleMovement::basicSchema()
{
    // Built on the first call and shared by every later one.
    static lyr::db::schema::Schema* const schema = [] {
        auto* clamp = lyr::db::define_field(&SimpleMovement::m_clamp);
        clamp->makeNonRequiredWithDefaultValue(new lyr::db::Variant(false));
        return lyr::db::schema::makeClassSchema(Animation::basicSchema(),
                                                {{"start_point", lyr::db::define_field(&SimpleMovement::m_start)},
                                                 {"end_point", lyr::db::define_field(&SimpleMovement::m_end)},
                                                 {"clamp_floating_points", clamp}});
    }();
    return schema;
}

lyr::db::schema::Schema* SimpleMovement::schema() const
{
    return basicSchema();
}

ArcMovement::ArcMovement()
{
    m_creators.push_back(new SavedObjectStateCreator<SavedObjectPosition>(positionState));
}

void ArcMovement::setCenterPoint(const lyr::Point2D& point)
{
    // Setting several points one after another computes passing arcs from mixed old and new
    // points; the last call leaves the right one.
    m_center = point;
    recomputeProperties();
}

void ArcMovement::setStartingPoint(const lyr::Point2D& point)
{
    m_start = point;
    recomputeProperties();
}

void ArcMovement::setEndingPoint(const lyr::Point2D& point)
{
    m_end = point;
    recomputeProperties();
}

void ArcMovement::recomputeProperties()
{
    m_properties = lyr::computeEllipticProperties(m_center, m_start, m_end, false);
}

bool ArcMovement::loadFromValue(const picojson::value& value)
{
    if (!Animation::loadFromValue(value)) {
        return false;
    }
    const lyr::Maybe<lyr::Point2D> start = read::point(value, "start_point");
    const lyr::Maybe<lyr::Point2D> end = read::point(value, "end_point");
    const lyr::Maybe<lyr::Point2D> center = read::point(value, "center_point");
    const lyr::Maybe<bool> clamp = read::flag(value, "clamp_floating_points");
    if (start.exists()) {
        m_start = start.value();
    }
    if (end.exists()) {
        m_end = end.value();
    }
    if (center.exists()) {
        m_center = center.value();
    }
    if (clamp.exists()) {
        m_clamp = clamp.value();
    }
    // Runs even when a point was missing, so the cache matches the points now held.
    recomputeProperties();
    return start.exists() && end.exists() && center.exists();
}

void ArcMovement::start(Instance*)
{
    // The schema binds the points straight to the members, so values written that way bypass the
    // setters; this brings the cache up to date before the run.
    recomputeProperties();
}

void ArcMovement::setState(Instance* instance, double time)
{
    const double p = easing()->eval(time, this->time());
    if (!usable(p)) {
        return;
    }
    // The fraction scales the sweep angle, not a distance: with an angle of 2, p = 0.25 asks for
    // the point at 0.5.
    movement::moveTo(instance, clamped(m_properties.compute(p * m_properties.angle), m_clamp));
}

setstate::AbstractSetStateCommand* ArcMovement::stateCommand(lyr::db::Object* object)
{
    return setstate::positionCommandFor(object);
}

bool ArcMovement::applicableTo(lyr::db::Object* object)
{
    return movement::hasArea(object);
}

lyr::db::schema::Schema* ArcMovement::basicSchema()
{
    static lyr::db::schema::Schema* const schema =
        lyr::db::schema::makeClassSchema(Animation::basicSchema(),
                                         {{"start_point", lyr::db::define_field(&ArcMovement::m_start)},
                                          {"end_point", lyr::db::define_field(&ArcMovement::m_end)},
                                          {"center_point", lyr::db::define_field(&ArcMovement::m_center)},
                                          {"clamp_floating_points", lyr::db::define_field(&ArcMovement::m_clamp)}});
    return schema;
}

lyr::db::schema::Schema* ArcMovement::schema() const
{
    return basicSchema();
}

} // namespace lyr::animations
