#pragma once

#include "core/geometry2d.h"
#include "core/refcountable.h"
#include "db/dbtypename.h"

namespace lyr
{
class GLHost;
class SceneBase;

/// Maps a scene's coordinates to the window. On the shader path apply() writes the model-view and
/// projection matrices into the scene's camera buffer; on the fixed-function path it pushes and
/// transforms the model-view stack, and restore() pops it.
class Camera : public RefCountable
{
public:
    Camera();

    void setScene(SceneBase* scene);
    SceneBase* scene() const { return m_scene; }

    void setTranslationOffset(const Point3D& p);
    const Point3D& translationOffset() const { return m_translation_offset; }
    void setRotationVectorDirection(const Point3D& p);
    const Point3D& rotationVectorDirection() const { return m_rotation_vector_direction; }
    void setAngle(double angle);
    double angle() const { return m_angle; }
    void setTemporaryRotationOffset(const Point3D& p);
    const Point3D& temporaryRotationOffset() const { return m_temporary_rotation_offset; }
    void move(const Point2D& p);
    void move(const Point3D& p);
    void clearTransformCache();

    /// 16 floats, column-major.
    const float* projectionMatrix() const { return m_projection; }
    /// 16 floats, column-major; read back from the fixed-function stack when not cached.
    const float* modelViewMatrix();
    void forceRecomputeMatrices();

    virtual void apply();
    virtual void restore();
    /// Writes the cached matrices into the scene's buffer unless this camera wrote it last.
    void moveMatricesIntoCameraBuffer();

    bool transformIsCached() const { return m_transform_is_cached; }
    bool matricesInBuffer() const { return m_matrices_in_buffer; }

protected:
    /// The scene's renderer, or the default host.
    GLHost* host() const;
    void changed();

    bool m_transform_is_cached = false;
    bool m_matrices_in_buffer = false;
    float m_projection[16];
    float m_model_view[16];
    Point3D m_translation_offset;
    double m_angle = 0.0;
    Point3D m_temporary_rotation_offset;
    Point3D m_rotation_vector_direction;
    SceneBase* m_scene = nullptr;
};

/// Maps 0..width and 0..height onto the viewport, origin at the bottom left.
class OrthographicCamera : public Camera
{
public:
    /// Size taken from the renderer's settings at the first apply.
    OrthographicCamera();
    OrthographicCamera(int width, int height);

    void fillProjectionMatrix();
    void apply() override;

    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    bool m_size_is_set = false;
    int m_width = 1;
    int m_height = 1;
};

} // namespace lyr

LYR_DB_TYPENAME("lyr::Camera", false, lyr::Camera);
LYR_DB_TYPENAME("lyr::OrthographicCamera", false, lyr::OrthographicCamera);
