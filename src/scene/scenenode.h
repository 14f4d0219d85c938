#pragma once

#include "core/geometry2d.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "gl/scenebase.h"
#include "scene/scene.h"

namespace lyr
{
class Renderer;
class Scene;
class ShaderFunction;

namespace db::schema
{
class Schema;
}

/// Base of everything a scene draws. A node is drawn only when it is both visible and active; its
/// layer is its index in its scene's list (the first drawn lies underneath).
class SceneNode : public lyr::Object, public SceneNodeBase
{
public:
    SceneNode();
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;
    /// Releases the shader function.
    ~SceneNode() override;

    LYR_CLASS_METADATA("lyr::SceneNode", lyr::Object)

    static db::schema::Schema* basicSchema();
    db::schema::Schema* schema() const override;

    /// Clears the scene pointer without touching any scene's list.
    void reset() override;

    /// Draws the node.
    virtual void render() = 0;
    /// Appends the rectangles the node covers on screen (nothing here).
    virtual void regions(Vector<Rect2D>& out);
    /// Called when the renderer the node draws with may have changed (nothing here).
    virtual void rendererChanged();
    virtual void setScene(Scene* scene);
    /// The scene the node was last added to (removal keeps it); null once that scene is destroyed.
    Scene* scene() const override;
    /// The renderer of the node's scene, or null.
    virtual Renderer* renderer() const;
    /// Shifts the node (nothing here).
    virtual void moveBy(const Point2D& offset);
    virtual bool canBeRotated() const;
    /// Throws std::logic_error("this node cannot be rotated") here.
    virtual void rotate(double angle);
    /// Holds one reference on the function (null allowed).
    virtual void setShaderFunction(ShaderFunction* function);
    virtual ShaderFunction* shaderFunction() const;
    /// Called after the node was appended to a scene (nothing here).
    virtual void onAddedToScene();
    /// Called when a scene removes or clears the node (nothing here).
    virtual void onRemovedFromScene();
    /// Whether the node's render may leave its quad in the scene's quad batch (it draws everything else
    /// itself after drawing the batch). A node answering false finds the batch drawn before its render.
    virtual bool drawsIntoQuadBatch() const { return false; }

    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    Vector<Rect2D> getRegions();
    /// The first region, or a rectangle of four (0, 0) corners.
    Rect2D region0();

    /// With a scene: the node's index in it (also stored; 4294967295 when the node is no longer listed);
    /// without one: the cached layer.
    unsigned int cachedLayer() const;
    /// Stores the layer and, with a scene, moves the node there.
    void setCachedLayer(unsigned int layer);
    /// With a scene: the scene's minor id in its table; without one: the cached scene id.
    unsigned long long sceneId() const;
    void setCachedSceneId(unsigned long long id) { m_cached_scene_id = id; }

private:
    friend class Scene;

    bool m_visible = true;
    Scene* m_scene = nullptr;
    /// The scene's liveness: set without listing the node, the scene may be destroyed first.
    std::weak_ptr<const void> m_scene_alive;
    mutable unsigned int m_cached_layer = 0;
    unsigned long long m_cached_scene_id = 0;
    ShaderFunction* m_shader_function = nullptr;
};

} // namespace lyr

LYR_DB_TYPENAME("lyr::SceneNode", true, lyr::SceneNode);
