/*
 * Drives a scene's camera over time, either turning it between two angles or shaking it by a
 * cosine. On each frame setState() eases the elapsed time into a progress, works out one value
 * from it and hands that to the command the instance currently holds. stateCommand() makes
 * commands for that same value type, so the two must change together.
 */
#include "animations/animationscamera.h"

#include "animations/animationreaders.h"
#include "animations/animationsinstance.h"
#include "animations/setstate.h"
#include "db/schema.h"
#include "gl/scenebase.h"

#include <cmath>

namespace lyr::animations
{

namespace
{

// Both tests must pass: the class name alone would not prove that the cast to SceneBase in
// stateCommand() gives a non-null pointer.
bool isScene(lyr::db::Object* object)
{
    return object && object->isInstanceOf("lyr::Scene") && dynamic_cast<lyr::SceneBase*>(object);
}

} // namespace

CameraRotation::CameraRotation()
{
    m_creators.push_back(new SavedObjectStateCreator<SavedCameraRotation>("lyr::animations::SavedCameraRotation"));
}

bool CameraRotation::loadFromValue(const picojson::value& value)
{
    if (!Animation::loadFromValue(value)) {
        return false;
    }
    const lyr::Maybe<double> min = read::number(value, "min_angle");
    const lyr::Maybe<double> max = read::number(value, "max_angle");
    const lyr::Maybe<lyr::Point3D> pivot = read::point3(value, "pivot");
    // The three values are read before a member is written, so a missing key leaves the angles and
    // the pivot as they were, though the base part has already been loaded.
    if (!min.exists() || !max.exists() || !pivot.exists()) {
        return false;
    }
    m_min = min.value();
    m_max = max.value();
    m_pivot = pivot.value();
    return true;
}

void CameraRotation::setState(Instance* instance, double time)
{
    const double p = easing()->eval(time, this->time());
    if (usable(p)) {
        // A linear blend with no clamping here: from 10 to 50, a progress of 0.25 gives 20, and an
        // easing that overshoots to 1.1 gives 54 if usable() lets it through.
        setstate::apply(instance->stateCommand(), m_min + p * (m_max - m_min));
    }
}

setstate::AbstractSetStateCommand* CameraRotation::stateCommand(lyr::db::Object* object)
{
    if (!applicableTo(object)) {
        // The caller gets a command object instead of null, and its double matches the angle
        // setState() applies.
        return new setstate::DummyCommand<double>();
    }
    return new setstate::SetCameraRotation(dynamic_cast<lyr::SceneBase*>(object), m_pivot);
}

bool CameraRotation::applicableTo(lyr::db::Object* object)
{
    return object && valid() && isScene(object);
}

lyr::db::schema::Schema* CameraRotation::basicSchema()
{
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        Animation::basicSchema(),
        {{"min_angle", new lyr::db::MethodPair<CameraRotation, double>(&CameraRotation::minAngle, &CameraRotation::setMinAngle)},
         {"max_angle", new lyr::db::MethodPair<CameraRotation, double>(&CameraRotation::maxAngle, &CameraRotation::setMaxAngle)},
         {"pivot", new lyr::db::MethodPair<CameraRotation, lyr::Point3D>(&CameraRotation::pivot, &CameraRotation::setPivot)}});
    return schema;
}

lyr::db::schema::Schema* CameraRotation::schema() const
{
    return basicSchema();
}

CameraShaking::CameraShaking()
{
    m_creators.push_back(
        new SavedObjectStateCreator<SavedCameraTranslation>("lyr::animations::SavedCameraTranslation"));
}

// Negative values are accepted and shake just like their positive counterparts, because cosine is
// even.
void CameraShaking::setFrequency(int frequency)
{
    m_frequency = frequency;
    setParametersValid(frequency != 0);
    updateValidFlag();
}

bool CameraShaking::loadFromValue(const picojson::value& value)
{
    if (!Animation::loadFromValue(value)) {
        return false;
    }
    const lyr::Maybe<lyr::Point2D> offset = read::point(value, "offset");
    const lyr::Maybe<int32_t> frequency = read::integer(value, "frequency");
    if (!offset.exists() || !frequency.exists()) {
        return false;
    }
    m_offset = offset.value();
    // Goes through the setter so that validity follows the loaded number; a stored 0 still returns
    // true.
    setFrequency(frequency.value());
    return true;
}

lyr::Point3D CameraShaking::offsetAt(double p) const
{
    // The product is an angle in radians, so one full swing takes 2π / frequency of progress. With
    // offset (4, 2) and frequency 10, progress 0 gives the full (4, 2, 0) and progress 0.314 gives
    // nearly (-4, -2, 0).
    const double c = std::cos(p * static_cast<double>(m_frequency));
    return lyr::Point3D(m_offset.x() * c, m_offset.y() * c, 0.0);
}

void CameraShaking::setState(Instance* instance, double time)
{
    const double p = easing()->eval(time, this->time());
    if (usable(p)) {
        setstate::apply(instance->stateCommand(), offsetAt(p));
    }
}

setstate::AbstractSetStateCommand* CameraShaking::stateCommand(lyr::db::Object* object)
{
    if (!applicableTo(object)) {
        return new setstate::DummyCommand<lyr::Point3D>();
    }
    return new setstate::SetCameraTranslation(dynamic_cast<lyr::SceneBase*>(object));
}

bool CameraShaking::applicableTo(lyr::db::Object* object)
{
    return object && valid() && isScene(object);
}

lyr::db::schema::Schema* CameraShaking::basicSchema()
{
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        Animation::basicSchema(),
        {{"offset", new lyr::db::MethodPair<CameraShaking, lyr::Point2D>(&CameraShaking::offset, &CameraShaking::setOffset)},
         {"frequency", new lyr::db::MethodPair<CameraShaking, int>(&CameraShaking::frequency, &CameraShaking::setFrequency)}});
    return schema;
}

lyr::db::schema::Schema* CameraShaking::schema() const
{
    return basicSchema();
}

} // namespace lyr::animations
