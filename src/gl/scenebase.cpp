/*
 * Ties a scene to its camera, renderer and camera buffer, and draws its contents between the
 * camera's apply and restore.
 */
#include "gl/scenebase.h"

#include "gl/camera.h"
#include "gl/glhost.h"
#include "gl/gpuobjects.h"

namespace lyr
{

SceneBase::SceneBase()
{
    setCamera(new OrthographicCamera());
}

SceneBase::~SceneBase()
{
    if (m_camera) {
        m_camera->setScene(nullptr);
        m_camera->delRef();
    }
}

void SceneBase::setCamera(Camera* camera)
{
    if (!camera) {
        return;
    }
    // Referencing the new camera before releasing the old one keeps it alive when the current
    // camera is set again.
    camera->addRef();
    if (m_camera) {
        m_camera->delRef();
    }
    m_camera = camera;
    m_camera->setScene(this);
}

os::UBO* SceneBase::cameraBufferObject()
{
    if (!m_camera_buffer && m_renderer) {
        if (GPUObjects* objects = m_renderer->gpuObjects()) {
            m_camera_buffer = objects->getNewCameraBufferObject();
        }
    }
    return m_camera_buffer;
}

void SceneBase::render()
{
    if (m_camera) {
        m_camera->apply();
    }
    renderContents();
    if (m_camera) {
        m_camera->restore();
    }
}

} // namespace lyr
