#pragma once

#include "core/refcountable.h"

namespace lyr
{
class Camera;
class GLHost;

namespace os
{
class UBO;
}

/// What the renderer and the OpenGL layer need of a scene: its renderer, its camera and camera buffer,
/// whether it is drawn, how it draws and how many nodes it holds. The scene graph's lyr::Scene derives
/// from it and draws its nodes in renderContents.
class SceneBase : public RefCountable
{
public:
    /// A new scene has an orthographic camera sized from its renderer's settings.
    SceneBase();
    ~SceneBase() override;
    SceneBase(const SceneBase&) = delete;
    SceneBase& operator=(const SceneBase&) = delete;

    virtual void setRenderer(GLHost* renderer) { m_renderer = renderer; }
    virtual void clearRenderer() { m_renderer = nullptr; }
    GLHost* renderer() const { return m_renderer; }

    virtual bool active() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    /// Applies the camera, draws the contents, restores the camera.
    virtual void render();
    /// Draws the scene's nodes (nothing here).
    virtual void renderContents() {}
    /// Number of nodes in the scene.
    virtual unsigned int nodeCount() const { return 0; }
    /// Removes every node (nothing here).
    virtual void clear() {}

    Camera* camera() const { return m_camera; }
    /// Replaces the camera, holding one reference on it; null is ignored.
    void setCamera(Camera* camera);

    /// The scene's camera buffer, asked of the renderer on first use; null without a renderer.
    os::UBO* cameraBufferObject();
    /// Replaces the pointer without freeing anything.
    void setCameraBufferObject(os::UBO* buffer) { m_camera_buffer = buffer; }

private:
    GLHost* m_renderer = nullptr;
    Camera* m_camera = nullptr;
    os::UBO* m_camera_buffer = nullptr;
    bool m_active = true;
};

/// What shader functions need of a scene node: the scene it is in.
class SceneNodeBase
{
public:
    virtual ~SceneNodeBase() = default;
    /// The scene the node is in, or null.
    virtual SceneBase* scene() const = 0;
};

} // namespace lyr
