#pragma once

#include "animations/animationsanimation.h"
#include "core/geometry2d.h"

namespace lyr::animations
{

/// Moves the object's centre along a straight line from the start to the end point.
class SimpleMovement : public Animation
{
public:
    SimpleMovement();
    LYR_CLASS_METADATA("lyr::animations::SimpleMovement", lyr::animations::Animation)

    /// Base keys, then "start_point", "end_point" (required) and "clamp_floating_points".
    bool loadFromValue(const picojson::value& value) override;
    void setState(Instance* instance, double time) override;
    setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override;
    /// An object with an "area" rectangle.
    bool applicableTo(lyr::db::Object* object) override;

    void setStartingPoint(const lyr::Point2D& point) { m_start = point; }
    const lyr::Point2D& startingPoint() const { return m_start; }
    void setEndingPoint(const lyr::Point2D& point) { m_end = point; }
    const lyr::Point2D& endingPoint() const { return m_end; }
    /// Rounds each computed coordinate to a whole number, halves away from zero.
    void setClampFloatingPoints(bool clamp) { m_clamp = clamp; }
    bool clampFloatingPoints() const { return m_clamp; }

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;

private:
    lyr::Point2D m_start;
    lyr::Point2D m_end;
    bool m_clamp = false;
};

/// Moves the object's centre along the shorter elliptic arc around a centre, from the start to the
/// end point. Made by code and scripts only (no factory knows it).
class ArcMovement : public Animation
{
public:
    ArcMovement();
    LYR_CLASS_METADATA("lyr::animations::ArcMovement", lyr::animations::Animation)

    bool loadFromValue(const picojson::value& value) override;
    /// Recomputes the arc from the current points.
    void start(Instance* instance) override;
    void setState(Instance* instance, double time) override;
    setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override;
    bool applicableTo(lyr::db::Object* object) override;

    void setCenterPoint(const lyr::Point2D& point);
    const lyr::Point2D& centerPoint() const { return m_center; }
    void setStartingPoint(const lyr::Point2D& point);
    const lyr::Point2D& startingPoint() const { return m_start; }
    void setEndingPoint(const lyr::Point2D& point);
    const lyr::Point2D& endingPoint() const { return m_end; }
    void setClampFloatingPoints(bool clamp) { m_clamp = clamp; }
    bool clampFloatingPoints() const { return m_clamp; }
    void recomputeProperties();
    const lyr::EllipticMovementProperties& properties() const { return m_properties; }

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;

private:
    lyr::Point2D m_center;
    lyr::Point2D m_start;
    lyr::Point2D m_end;
    bool m_clamp = false;
    lyr::EllipticMovementProperties m_properties;
};

namespace movement
{
/// Whether the object has an "area" rectangle.
bool hasArea(lyr::db::Object* object);
/// Hands the point to the instance's command and schedules it on the instance's body.
void moveTo(Instance* instance, const lyr::Point2D& point);
} // namespace movement

} // namespace lyr::animations

LYR_DB_TYPENAME("lyr::animations::SimpleMovement", true, lyr::animations::SimpleMovement);
LYR_DB_TYPENAME("lyr::animations::ArcMovement", true, lyr::animations::ArcMovement);
