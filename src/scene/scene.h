#pragma once

#include "core/temporarilyimmutablecontainer.h"
#include "core/vector.h"
#include "db/dbobject.h"
#include "db/dbtypename.h"
#include "gl/scenebase.h"
#include "scene/spritedrawing.h"

#include <memory>
#include <thread>

namespace lyr
{
class Camera;
class Renderer;
class SceneNode;

namespace db::schema
{
class Schema;
}
namespace os
{
class GLQuadBatch;
}

/// An ordered list of scene nodes drawn through the scene's camera; a node's index is its layer. The
/// scene holds one reference per entry. Changes asked for while the scene draws are queued and applied
/// right after the walk.
///
/// Both database objects and GL scenes are reference counted: the scene keeps a single count (the
/// database object's) and the GL base's count is never used.
///
/// A node's onAddedToScene and onRemovedFromScene run after the change, once the thread that made
/// it holds the contents lock no more, in the order of the changes: a node's own code may take
/// locks (the animations list's) that other threads hold while they change the scene.
class Scene : public db::Object, public SceneBase, public TemporarilyImmutableContainer<SceneNode>
{
public:
    Scene();
    /// Releases every node (no hooks), then the camera.
    ~Scene() override;

    void addRef() override;
    void delRef() override;
    int32_t refsCount() const { return db::Object::refsCount(); }

    static db::schema::Schema* basicSchema();
    db::schema::Schema* schema() const override;
    const lyr::String& serializableName() const override;
    /// Clears the node list through clear().
    void reset() override;

    /// Applies the camera, performs queued changes, draws every visible and active node with changes
    /// locked, performs the changes they asked for and restores the camera (also when a node throws).
    void render() override;

    void add(SceneNode* const& node) override;
    void remove(SceneNode* const& node) override;
    /// Immediate when the scene is not drawing, queued while it draws.
    void clear() override;
    void performQueuedActions() override;
    void addNow(SceneNode* node) override;
    void removeNow(SceneNode* node) override;
    void clearNow() override;

    void addNode(SceneNode* node) { add(node); }
    void removeNode(SceneNode* node) { remove(node); }
    void clearNodes() { clear(); }

    const Vector<SceneNode*>& objects() const { return m_nodes; }
    unsigned int objectCount() const { return static_cast<unsigned int>(m_nodes.size()); }
    unsigned int nodeCount() const override { return objectCount(); }

    /// The scene's own flag (the renderer draws only active scenes); not the database property "active".
    bool active() const override { return SceneBase::active(); }
    void setActive(bool active) { SceneBase::setActive(active); }

    /// Index of the node's first entry, -1 when absent.
    int findLayer(SceneNode* node) const;
    /// Moves the node's first entry to the layer (appended past the end); nothing when absent.
    void setLayer(SceneNode* node, unsigned int layer);
    /// Exchanges the positions of two listed nodes; nothing when either is absent.
    void swapLayers(SceneNode* a, SceneNode* b);

    /// Stores the renderer and notifies every node (rendererChanged), even when it did not change.
    void setRenderer(GLHost* renderer) override;
    /// Forgets the renderer without notifying the nodes.
    void clearRenderer() override;
    /// The renderer that draws the scene, or null.
    Renderer* renderer() const { return m_lyr_renderer; }

    /// With a renderer: the scene's position among its scenes (4294967295 when not listed); else the
    /// cached layer.
    unsigned int sceneLayer() const;
    /// With a renderer, moves the scene there first; stores the cached layer in either case.
    void setSceneLayer(unsigned int layer);
    unsigned int cachedSceneLayer() const { return m_scene_layer; }

    Camera* getCamera() const { return camera(); }

    /// Expires when the scene is destroyed: a node given the scene without being listed stops reporting it.
    std::weak_ptr<const void> liveness() const { return m_alive; }

    /// The batch the walk collects default-drawn sprites in: the host's on the shader path, else null.
    os::GLQuadBatch* quadBatch() const;
    /// The fixed-function path's batch, open while the scene walks.
    FixedFunctionQuadBatch* fixedFunctionBatch() { return &m_fixed_batch; }

private:
    void detachNodes();
    /// Holds the node for its hook, run by announce (under the contents lock).
    void pend(SceneNode* node, bool added);
    /// Runs the hooks the calling thread's changes left, unless it still holds the contents lock.
    void announce();

    struct Announcement
    {
        std::thread::id thread;
        SceneNode* node;  // one reference held
        bool added;
    };
    // Guarded by the contents lock.
    Vector<Announcement> m_announcements;

    unsigned int m_scene_layer = 0;
    Vector<SceneNode*> m_nodes;
    Renderer* m_lyr_renderer = nullptr;
    FixedFunctionQuadBatch m_fixed_batch;
    std::shared_ptr<const void> m_alive = std::make_shared<char>(0);
};

} // namespace lyr

