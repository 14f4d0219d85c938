#pragma once

#include "animations/animationsanimation.h"
#include "core/geometry2d.h"

#include <cstdint>

namespace lyr::animations
{

/// Turns a scene's camera from the minimal to the maximal angle around a pivot.
class CameraRotation : public Animation
{
public:
    CameraRotation();
    LYR_CLASS_METADATA("lyr::animations::CameraRotation", lyr::animations::Animation)

    /// Base keys, then "min_angle", "max_angle" and "pivot" (all or none stored).
    bool loadFromValue(const picojson::value& value) override;
    void setState(Instance* instance, double time) override;
    /// Copies the pivot into the command: a changed pivot affects later starts only.
    setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override;
    /// A valid animation and a scene.
    bool applicableTo(lyr::db::Object* object) override;

    void setMinAngle(double angle) { m_min = angle; }
    double minAngle() const { return m_min; }
    void setMaxAngle(double angle) { m_max = angle; }
    double maxAngle() const { return m_max; }
    void setPivot(const lyr::Point3D& pivot) { m_pivot = pivot; }
    const lyr::Point3D& pivot() const { return m_pivot; }

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;

private:
    double m_min = 0.0;
    double m_max = 0.0;
    lyr::Point3D m_pivot;
};

/// Shakes a scene's camera: offset times cos(progress times frequency).
class CameraShaking : public Animation
{
public:
    CameraShaking();
    LYR_CLASS_METADATA("lyr::animations::CameraShaking", lyr::animations::Animation)

    /// Base keys, then "offset" and "frequency" (both or neither stored).
    bool loadFromValue(const picojson::value& value) override;
    void setState(Instance* instance, double time) override;
    setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override;
    bool applicableTo(lyr::db::Object* object) override;

    void setOffset(const lyr::Point2D& offset) { m_offset = offset; }
    const lyr::Point2D& offset() const { return m_offset; }
    /// 0 makes the animation invalid.
    void setFrequency(int frequency);
    int frequency() const { return m_frequency; }
    /// The camera's translation at an eased progress.
    lyr::Point3D offsetAt(double progress) const;

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;

private:
    lyr::Point2D m_offset;
    int m_frequency = 0;
};

} // namespace lyr::animations

LYR_DB_TYPENAME("lyr::animations::CameraRotation", true, lyr::animations::CameraRotation);
LYR_DB_TYPENAME("lyr::animations::CameraShaking", true, lyr::animations::CameraShaking);
