#include "animations/setstate.h"

#include "animations/textlimit.h"
#include "db/schema.h"
#include "gl/camera.h"
#include "gl/scenebase.h"

namespace lyr::animations::setstate
{

void SetPositionProperty::call(const lyr::Point2D& value)
{
    if (!m_object) {
        return;
    }
    const lyr::Maybe<lyr::Rect2D> area = m_object->getProperty<lyr::Rect2D>("area");
    if (area.exists()) {
        m_object->setProperty<lyr::Rect2D>("area", centeredAt(area.value(), value));
    }
}

void SetCameraRotation::call(const double& value)
{
    if (lyr::Camera* camera = m_scene ? m_scene->camera() : nullptr) {
        camera->setAngle(value);
        camera->setRotationVectorDirection(lyr::Point3D(0, 0, 1));
        camera->setTemporaryRotationOffset(m_pivot);
    }
}

void SetCameraTranslation::call(const lyr::Point3D& value)
{
    if (lyr::Camera* camera = m_scene ? m_scene->camera() : nullptr) {
        camera->setTranslationOffset(value);
    }
}

void SetRenderingStringLimit::call(const double& value)
{
    textlimit::setRatio(m_object, value);
}

} // namespace lyr::animations::setstate
