#pragma once

#include "core/geometry2d.h"
#include "core/vector.h"
#include "db/dbobject.h"
#include "db/dbtypename.h"

namespace lyr
{

namespace db::schema
{
class Schema;
}

/// A path through waypoints travelled in a fixed total time at constant speed, open (ending at its last
/// waypoint) or closed (returning to the first, travel repeating). The time at which each waypoint is
/// reached is rebuilt after every change, unless a batch of edits was started with startConstruction.
class Way : public db::Object
{
public:
    Way();
    ~Way() override;

    static db::schema::Schema* basicSchema();
    db::schema::Schema* schema() const override;
    const lyr::String& serializableName() const override;
    /// Loads the properties, then ends any batch of edits and rebuilds once.
    bool load(const picojson::value& value) override;

    bool closed() const { return m_closed; }
    void setClosed(bool closed);
    void makeClosed() { setClosed(true); }
    void makeOpen() { setClosed(false); }
    double totalTime() const { return m_total_time; }
    void setTotalTime(double time);
    const Vector<Point2D>& wayPoints() const { return m_waypoints; }
    /// Replaces the waypoint at the index; an index outside the list is refused.
    void setPoint(int index, const Point2D& point);
    void addPoint(const Point2D& point);
    /// Inserts before the waypoint at the index; appends when the index is past the end.
    void insertPoint(int index, const Point2D& point);
    /// Removes the waypoint at the index; nothing for an index outside the list.
    void removePoint(int index);

    /// Later changes do not rebuild until construct() or a look-up.
    void startConstruction() { m_constructed = false; }
    void construct();

    /// The point reached at time + delta. (0, 0) without waypoints; the first waypoint when the time is
    /// below 0, when all waypoints coincide, and for a closed way whose total time is 0 or negative.
    Point2D getPointInTime(double time, double delta = 0.0);

    /// The time each waypoint is reached (tests).
    const Vector<double>& segmentTimes() const { return m_segment_times; }

private:
    bool canRebuild() const;
    void changed();
    void rebuild();
    /// Whether the segment times were built for the current waypoints.
    bool tableMatches() const;

    bool m_constructed = true;
    bool m_closed = false;
    double m_total_time = 100.0;
    Vector<Point2D> m_waypoints;
    Vector<double> m_segment_times;
};

} // namespace lyr
