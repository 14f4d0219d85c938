/*
 * Turns an offset, an angle and an axis into the matrices a scene is drawn with. Setters only
 * store values and mark the results stale; apply() does the work. With shaders it recomputes the
 * model-view matrix and uploads both matrices to the scene's buffer, whose user data names the
 * camera that wrote last, since cameras may share it. Without shaders it pushes and changes the
 * OpenGL matrix stack, so each apply() needs a matching restore().
 */
#include "gl/camera.h"

#include "gl/glheaders.h"
#include "gl/glhost.h"
#include "gl/scenebase.h"
#include "gl/ubo.h"

#include <GL/glu.h>

#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace lyr
{

namespace
{

const float Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

Camera::Camera()
{
    // An identity projection passes coordinates through unchanged until a subclass fills in its
    // own. The model-view zeros are only a placeholder, as the cached flag starts out false.
    std::memcpy(m_projection, Identity, sizeof m_projection);
    std::memset(m_model_view, 0, sizeof m_model_view);
}

GLHost* Camera::host() const
{
    GLHost* renderer = m_scene ? m_scene->renderer() : nullptr;
    return hostOrDefault(renderer);
}

// Both flags must fall together: the first makes modelViewMatrix() fetch the matrix again, the
// second makes apply() upload even if this camera was the buffer's last writer.
void Camera::changed()
{
    m_transform_is_cached = false;
    m_matrices_in_buffer = false;
}

void Camera::setScene(SceneBase* scene)
{
    m_scene = scene;
    changed();
}

void Camera::setTranslationOffset(const Point3D& p)
{
    m_translation_offset = p;
    changed();
}

void Camera::setRotationVectorDirection(const Point3D& p)
{
    m_rotation_vector_direction = p;
    changed();
}

void Camera::setAngle(double angle)
{
    m_angle = angle;
    changed();
}

void Camera::setTemporaryRotationOffset(const Point3D& p)
{
    m_temporary_rotation_offset = p;
    changed();
}

void Camera::move(const Point2D& p)
{
    move(Point3D(p.x(), p.y(), 0.0));
}

void Camera::move(const Point3D& p)
{
    m_translation_offset += p;
    changed();
}

void Camera::clearTransformCache()
{
    changed();
}

void Camera::forceRecomputeMatrices()
{
    const GLHost* renderer = m_scene ? m_scene->renderer() : nullptr;
    const Point3D global = renderer ? renderer->translationOffset() : Point3D();
    const Point3D p = m_translation_offset + global + m_temporary_rotation_offset;
    const float px = static_cast<float>(p.x());
    const float py = static_cast<float>(p.y());
    const float pz = static_cast<float>(p.z());
    // Without a rotation the matrix is a pure translation, whose column-major place is elements 12
    // to 14. This branch also spares an unrotated camera from needing an axis; the other one needs
    // a non-zero axis, because glm::rotate normalises it.
    if (std::fabs(m_angle) <= 1e-6) {
        std::memcpy(m_model_view, Identity, sizeof m_model_view);
        m_model_view[12] = px;
        m_model_view[13] = py;
        m_model_view[14] = pz;
    } else {
        // T(P) written row by row is read by glm column by column, so it holds T(P) transposed;
        // rotate and translate by the axis, then store the transpose: T(v)^T * R(-a, n) * T(P).
        const float rows[16] = {1, 0, 0, px, 0, 1, 0, py, 0, 0, 1, pz, 0, 0, 0, 1};
        const glm::vec3 axis(static_cast<float>(m_rotation_vector_direction.x()),
                             static_cast<float>(m_rotation_vector_direction.y()),
                             static_cast<float>(m_rotation_vector_direction.z()));
        glm::mat4 m = glm::make_mat4(rows);
        m = glm::rotate(m, static_cast<float>(m_angle), axis);
        m = glm::translate(m, axis);
        const glm::mat4 result = glm::transpose(m);
        std::memcpy(m_model_view, glm::value_ptr(result), sizeof m_model_view);
    }
    m_transform_is_cached = true;
}

const float* Camera::modelViewMatrix()
{
    if (m_transform_is_cached) {
        return m_model_view;
    }
    glGetFloatv(GL_MODELVIEW_MATRIX, m_model_view);
    const GLenum code = glGetError();
    if (code != GL_NO_ERROR) {
        host()->logLine(GLHost::LogWarning, reinterpret_cast<const char*>(gluErrorString(code)), __FILE__,
                        __LINE__);
    }
    // The matrix just read may differ from the buffer's content, so the claim on the buffer is
    // dropped and the next writer uploads.
    if (m_scene) {
        if (os::UBO* buffer = m_scene->cameraBufferObject()) {
            buffer->setUserData(nullptr);
        }
    }
    m_transform_is_cached = true;
    return m_model_view;
}

void Camera::apply()
{
    GLHost* renderer = host();
    if (renderer->drawsWithShaders()) {
        forceRecomputeMatrices();
        if (!m_scene) {
            return;
        }
        os::UBO* buffer = m_scene->cameraBufferObject();
        if (!buffer) {
            // A scene without a renderer has no buffer: nothing to write.
            return;
        }
        // Skips the upload only if no setter has run since the last one and no other camera has
        // claimed the buffer in between.
        if (m_matrices_in_buffer && buffer->userData() == this) {
            return;
        }
        buffer->setSubData(0, 64, m_model_view);
        buffer->setSubData(64, 64, m_projection);
        buffer->setUserData(this);
        m_matrices_in_buffer = true;
        return;
    }
    // OpenGL applies the last call to a vertex first, so this rotates about the point o and then
    // shifts by q. With o = (10, 0), 90 degrees about z and q zero, vertex (12, 0) becomes (2, 0),
    // then (0, 2), then (10, 2).
    const Point3D q = m_translation_offset + renderer->translationOffset();
    const Point3D& o = m_temporary_rotation_offset;
    glPushMatrix();
    glTranslatef(static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()));
    glTranslatef(static_cast<float>(o.x()), static_cast<float>(o.y()), static_cast<float>(o.z()));
    glRotatef(static_cast<float>(m_angle), static_cast<float>(m_rotation_vector_direction.x()),
              static_cast<float>(m_rotation_vector_direction.y()), static_cast<float>(m_rotation_vector_direction.z()));
    glTranslatef(static_cast<float>(-o.x()), static_cast<float>(-o.y()), static_cast<float>(-o.z()));
}

void Camera::restore()
{
    // Pops only what apply() pushed, so drawsWithShaders() must give the same answer in both
    // calls.
    if (!host()->drawsWithShaders()) {
        glPopMatrix();
    }
}

void Camera::moveMatricesIntoCameraBuffer()
{
    if (!m_scene || !host()->drawsWithShaders()) {
        return;
    }
    os::UBO* buffer = m_scene->cameraBufferObject();
    if (!buffer || buffer->userData() == this) {
        return;
    }
    // modelViewMatrix() can clear the buffer's user data, which is why the claim is made after it.
    buffer->setSubData(0, 64, modelViewMatrix());
    buffer->setSubData(64, 64, m_projection);
    buffer->setUserData(this);
}

OrthographicCamera::OrthographicCamera() = default;

OrthographicCamera::OrthographicCamera(int width, int height) : m_size_is_set(true), m_width(width), m_height(height)
{
    fillProjectionMatrix();
}

void OrthographicCamera::fillProjectionMatrix()
{
    const float w = static_cast<float>(m_width);
    const float h = static_cast<float>(m_height);
    // Column-major, with the same result as glOrtho(0, w, 0, h, -1, 1). For a width of 800, x = 0
    // gives -1, 400 gives 0 and 800 gives 1. Width and height must not be zero, as both are
    // divisors.
    const float m[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    std::memcpy(m_projection, m, sizeof m_projection);
}

void OrthographicCamera::apply()
{
    // The size is fetched once and then kept, so a later change of the view size does not reach
    // this camera.
    if (!m_size_is_set) {
        // Without a scene and renderer the default host's size is used.
        m_size_is_set = true;
        const Size2I size = host()->viewSize();
        m_width = size.width;
        m_height = size.height;
        fillProjectionMatrix();
    }
    if (!host()->drawsWithShaders()) {
        // Saves the matrix mode, so that the push in Camera::apply() works on the stack the caller
        // had selected and not on the projection.
        glPushAttrib(GL_TRANSFORM_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, m_width, 0, m_height, -1, 1);
        glPopAttrib();
    }
    Camera::apply();
}

} // namespace lyr
