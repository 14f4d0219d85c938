/*
 * Gives the position at a given time along a line of waypoints travelled at constant speed.
 * Rebuilding turns the segment lengths into a table of arrival times, and getPointInTime finds the
 * segment around the time and interpolates in it. Edits rebuild the table only once the way has
 * been constructed, which happens after loading or at the first look-up. A closed way has one more
 * entry, for the return to the first waypoint.
 */
#include "scene/way.h"

#include "db/dbproperty.h"
#include "db/schema.h"

#include <cmath>

namespace lyr
{

namespace
{

double distance(const Point2D& a, const Point2D& b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

double pathLength(const Vector<Point2D>& points, bool closed)
{
    double length = 0.0;
    for (size_t i = 1; i < points.size(); ++i) {
        length += distance(points[i - 1], points[i]);
    }
    // The closing edge counts too: (0, 0) and (3, 4) give 5 when open and 10 when closed, out and
    // back.
    if (closed && points.size() > 1) {
        length += distance(points.back(), points.front());
    }
    return length;
}

} // namespace

Way::Way() = default;

Way::~Way() = default;

db::schema::Schema* Way::basicSchema()
{
    static db::schema::Schema* const schema = db::schema::makeClassSchema(
        db::Object::basicSchema(),
        {{"totaltime", new db::MethodPair<Way, double>(&Way::totalTime, &Way::setTotalTime)},
         {"closed", new db::MethodPair<Way, bool>(&Way::closed, &Way::setClosed)},
         {"waypoints", db::define_field(&Way::m_waypoints)}});
    return schema;
}

db::schema::Schema* Way::schema() const
{
    return basicSchema();
}

const lyr::String& Way::serializableName() const
{
    static const lyr::String name("lyr::Way");
    return name;
}

bool Way::load(const picojson::value& value)
{
    const bool loaded = db::Object::load(value);
    if (loaded) {
        // The table is derived and not among the schema's fields, so it is built once the loaded
        // values are in place.
        construct();
    }
    return loaded;
}

void Way::setClosed(bool closed)
{
    m_closed = closed;
    changed();
}

void Way::setTotalTime(double time)
{
    m_total_time = time;
    changed();
}

void Way::setPoint(int index, const Point2D& point)
{
    if (index < 0 || static_cast<size_t>(index) >= m_waypoints.size()) {
        return;
    }
    m_waypoints[static_cast<size_t>(index)] = point;
    changed();
}

void Way::addPoint(const Point2D& point)
{
    m_waypoints.push_back(point);
    changed();
}

void Way::insertPoint(int index, const Point2D& point)
{
    // A negative index inserts at the front.
    m_waypoints.insert(point, index < 0 ? 0ul : static_cast<unsigned long>(index));
    changed();
}

void Way::removePoint(int index)
{
    if (index >= 0) {
        m_waypoints.removeAt(static_cast<unsigned long>(index));
    }
    changed();
}

void Way::construct()
{
    // Set even when no table can be built yet, so that later edits build it as soon as there are
    // two waypoints and a total time.
    m_constructed = true;
    if (canRebuild()) {
        rebuild();
    }
}

bool Way::canRebuild() const
{
    // One waypoint has no segment, and a zero time would give a division by zero for the speed.
    return m_waypoints.size() > 1 && !is_fuzzy_zero(m_total_time, 1e-6);
}

void Way::changed()
{
    if (m_constructed && canRebuild()) {
        rebuild();
    }
}

void Way::rebuild()
{
    // Cleared first, so an early return leaves an empty table that tableMatches rejects.
    m_segment_times.clear();
    const double length = pathLength(m_waypoints, m_closed);
    // Waypoints that all coincide have no speed: no table, and look-ups give the first waypoint.
    if (is_fuzzy_zero(length, 1e-12)) {
        return;
    }
    // For a closed way (0, 0), (3, 0), (3, 4) with total time 24 the length is 12 and the speed
    // 0.5, so the table becomes 0, 6, 14, 24.
    const double speed = length / m_total_time;
    double time = 0.0;
    m_segment_times.push_back(time);
    for (size_t i = 1; i < m_waypoints.size(); ++i) {
        time += distance(m_waypoints[i - 1], m_waypoints[i]) / speed;
        m_segment_times.push_back(time);
    }
    if (m_closed) {
        // The exact total is stored instead of a sum, so rounding cannot leave a gap before the
        // end.
        m_segment_times.push_back(m_total_time);
    }
}

bool Way::tableMatches() const
{
    // Compares counts only; a waypoint moved without a call to changed() would not be noticed.
    return !m_waypoints.empty() && m_segment_times.size() == m_waypoints.size() + (m_closed ? 1 : 0);
}

Point2D Way::getPointInTime(double time, double delta)
{
    // When all waypoints coincide the table stays empty, so this tries again at each look-up.
    if (!m_constructed || (!tableMatches() && canRebuild())) {
        construct();
    }
    if (m_waypoints.empty()) {
        return Point2D(0, 0);
    }
    if (m_waypoints.size() == 1) {
        return m_waypoints.front();
    }
    double at = time + delta;
    // Written as a negation so that NaN also ends here.
    if (!(at >= 0.0)) {
        return m_waypoints.front();
    }
    if (at > m_total_time) {
        if (!m_closed) {
            return m_waypoints.back();
        }
        // Keeps a zero total time away from fmod, which would return NaN.
        if (!(m_total_time > 0.0)) {
            return m_waypoints.front();
        }
        // The time wraps into (0, T] without a loop, however large it is.
        at = std::fmod(at, m_total_time);
        // With a total of 24, time 60 becomes 12, while 48 becomes 24, the end of the closing
        // segment.
        if (at == 0.0) {
            at = m_total_time;
        }
    }
    if (!tableMatches()) {
        return m_waypoints.front();
    }
    const size_t count = m_waypoints.size();
    for (size_t i = 0; i + 1 < m_segment_times.size(); ++i) {
        const double start = m_segment_times[i];
        const double end = m_segment_times[i + 1];
        // Both ends are included. A time exactly on a waypoint is found in the earlier segment
        // with r = 1, which gives the same point.
        if (start <= at && at <= end) {
            const Point2D& from = m_waypoints[i];
            // Only a closed way's extra table entry lets i reach the last waypoint, whose segment
            // leads back to the first.
            const Point2D& to = i + 1 == count ? m_waypoints.front() : m_waypoints[i + 1];
            const double span = end - start;
            // Equal neighbouring waypoints give a span of zero, which must not be divided by. In
            // the table 0, 6, 14, 24, time 10 gives r = 0.5, halfway from (3, 0) to (3, 4), so (3,
            // 2).
            const double r = span > 0.0 ? (at - start) / span : 0.0;
            return Point2D(from.x() + r * (to.x() - from.x()), from.y() + r * (to.y() - from.y()));
        }
    }
    // Past the last waypoint's time through rounding.
    return m_closed ? m_waypoints.front() : m_waypoints.back();
}

} // namespace lyr
