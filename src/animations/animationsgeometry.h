#pragma once

#include "animations/animationsanimation.h"
#include "core/geometry2d.h"

namespace lyr::animations
{

/// Turns the object's "angle" from the minimum to the maximum (radians).
class Rotate : public Animation
{
public:
    Rotate();
    LYR_CLASS_METADATA("lyr::animations::Rotate", lyr::animations::Animation)

    /// Base keys, then "min_angle" and "max_angle" (both or neither stored).
    bool loadFromValue(const picojson::value& value) override;
    void setState(Instance* instance, double time) override;
    setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override;
    /// A valid animation and an object with a numeric "angle".
    bool applicableTo(lyr::db::Object* object) override;

    void setMinAngle(double angle) { m_min = angle; }
    double minAngle() const { return m_min; }
    void setMaxAngle(double angle) { m_max = angle; }
    double maxAngle() const { return m_max; }

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;

private:
    double m_min = 0.0;
    double m_max = 0.0;
};

/// Changes the object's width and height (x and y of the sizes) around its present centre; a body's
/// shape grows with it.
class Resize : public Animation
{
public:
    Resize();
    LYR_CLASS_METADATA("lyr::animations::Resize", lyr::animations::Animation)

    bool loadFromValue(const picojson::value& value) override;
    /// Stores the object's area as the instance's basic area.
    void start(Instance* instance) override;
    void setState(Instance* instance, double time) override;
    setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override;
    /// Binds a command made by stateCommand to the object without allocating when it is of the kind it would make.
    bool rebindStateCommand(setstate::AbstractSetStateCommand* command, lyr::db::Object* object) override;
    bool applicableTo(lyr::db::Object* object) override;

    void setStartSize(const lyr::Point2D& size) { m_start = size; }
    void setStartSize(const lyr::Size2D& size) { m_start = lyr::Point2D(size.width, size.height); }
    lyr::Point2D startSize() const { return m_start; }
    void setEndSize(const lyr::Point2D& size) { m_end = size; }
    void setEndSize(const lyr::Size2D& size) { m_end = lyr::Point2D(size.width, size.height); }
    lyr::Point2D endSize() const { return m_end; }

    /// The rectangle of size (w, h) centred on the area's centre: corners from the bottom-left,
    /// or from the top-left for objects that order them so (labels).
    static lyr::Rect2D resized(const lyr::Rect2D& area, double w, double h, bool topLeftFirst);

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;

private:
    lyr::Point2D m_start;
    lyr::Point2D m_end;
};

} // namespace lyr::animations

LYR_DB_TYPENAME("lyr::animations::Rotate", true, lyr::animations::Rotate);
LYR_DB_TYPENAME("lyr::animations::Resize", true, lyr::animations::Resize);
