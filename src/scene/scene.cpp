/*
 * Keeps an ordered list of nodes and draws it from the first entry to the last. Changes come in
 * through add, remove and clear, and reach the list in addNow, removeNow and clearNow, either at
 * once or from the queue that render drains before and after its walk. Those three edit the list
 * under the contents lock and only note which node hooks are due. announce runs the hooks later,
 * when the calling thread no longer holds the lock. setLayer and swapLayers bypass the queue and
 * edit the list directly.
 */
#include "scene/scene.h"

#include "db/dbproperty.h"
#include "db/schema.h"
#include "gl/camera.h"
#include "gl/glhost.h"
#include "gl/gpuobjects.h"
#include "gl/quadbatch.h"
#include "render/renderer.h"
#include "scene/scenenode.h"

#include <algorithm>

namespace lyr
{

Scene::Scene() = default;

// Announcements whose hooks have not run still hold a reference each, which is dropped here
// without calling the hook.
Scene::~Scene()
{
    detachNodes();
    for (const Announcement& announcement : m_announcements) {
        announcement.node->delRef();
    }
}

void Scene::detachNodes()
{
    Vector<SceneNode*> nodes;
    // The list is emptied before any reference is dropped, so code run by a node's destruction
    // finds no half-released entries in the scene.
    nodes.swap(m_nodes);
    for (SceneNode* node : nodes) {
        if (!node) {
            continue;
        }
        // A node that outlives its scene must not keep pointing at it.
        if (node->m_scene == this) {
            node->m_scene = nullptr;
        }
        node->delRef();
    }
}

void Scene::addRef()
{
    db::Object::addRef();
}

void Scene::delRef()
{
    db::Object::delRef();
}

// The "layer" property goes through sceneLayer and setSceneLayer, so writing it also moves the
// scene within its renderer.
db::schema::Schema* Scene::basicSchema()
{
    static db::schema::Schema* const schema = db::schema::makeClassSchema(
        db::Object::basicSchema(),
        {{"layer", new db::MethodPair<Scene, unsigned int>(&Scene::sceneLayer, &Scene::setSceneLayer)}});
    return schema;
}

db::schema::Schema* Scene::schema() const
{
    return basicSchema();
}

const lyr::String& Scene::serializableName() const
{
    static const lyr::String name("lyr::Scene");
    return name;
}

void Scene::reset()
{
    clear();
}

void Scene::render()
{
    // Unlocks changes and restores the camera however the walk ends.
    struct Walk
    {
        Scene* scene;
        // The reference keeps the applied camera alive, and restore reaches that same camera even
        // if the scene is given another one during the walk.
        Ref<Camera> camera;
        os::GLQuadBatch* batch;
        bool locked = false;
        ~Walk()
        {
            if (locked) {
                scene->unlockChanges();
            }
            // The host's batch can belong to another scene by now, so it is abandoned only while
            // it still names this one.
            if (batch && batch->scene() == scene) {
                batch->abandon();
            }
            scene->m_fixed_batch.abandon();
            if (camera) {
                camera->restore();
            }
        }
    } walk{this, Ref<Camera>(camera()), quadBatch()};

    if (walk.camera) {
        walk.camera->apply();
    }
    // Draining before the lock lets changes that are already queued show in this frame.
    performQueuedActions();
    lockChanges();
    // Set only after lockChanges has returned, so that an exception thrown there does not lead to
    // an unlock without a lock.
    walk.locked = true;
    os::GLQuadBatch* batch = walk.batch;
    if (batch) {
        batch->begin(this);
    }
    m_fixed_batch.begin();
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        SceneNode* node = m_nodes[i];
        if (node && node->db::Object::active() && node->visible()) {
            // A node that draws by itself must cover the sprites below it, so the quads collected
            // so far are flushed first. With a sprite, such a node and another sprite in layers 0
            // to 2, layer 0 is drawn before layer 1, and layer 2 is collected anew.
            if (!node->drawsIntoQuadBatch()) {
                if (batch) {
                    batch->flush();
                }
                m_fixed_batch.flush();
            }
            node->render();
        }
    }
    if (batch) {
        batch->end();
    }
    m_fixed_batch.end();
    unlockChanges();
    walk.locked = false;
    performQueuedActions();
}

void Scene::add(SceneNode* const& node)
{
    TemporarilyImmutableContainer<SceneNode>::add(node);
    // If the change was made while the lock was held, the announce inside addNow returned early,
    // and the hook runs from here.
    announce();
}

void Scene::remove(SceneNode* const& node)
{
    TemporarilyImmutableContainer<SceneNode>::remove(node);
    announce();
}

void Scene::clear()
{
    TemporarilyImmutableContainer<SceneNode>::clear();
    announce();
}

void Scene::performQueuedActions()
{
    // One change at a time, without the locks: the hooks of each run before the next change.
    // A change queued meanwhile (by a hook, or by the change itself) is taken in its turn; after a change that throws,
    // the rest stay queued for the next drain.
    QueuedCommand command;
    while (takeQueued(command)) {
        apply(std::move(command));
    }
}

// Must be called under the contents lock, and before the list's reference is dropped: the extra
// reference keeps a removed node alive until its hook has run. The thread id lets announce pick
// out the caller's own changes.
void Scene::pend(SceneNode* node, bool added)
{
    node->addRef();
    m_announcements.push_back(Announcement{std::this_thread::get_id(), node, added});
}

void Scene::announce()
{
    // Still inside a locked section: the entries stay listed for a later announce on this thread.
    if (m_contents_mutex.heldByCurrentThread()) {
        return;
    }
    Vector<Announcement> mine;
    {
        ScopedLock lock(&m_contents_mutex);
        const std::thread::id self = std::this_thread::get_id();
        // The stable partition keeps the order of changes within both groups. With entries A1, B1,
        // A2 and thread A calling, the result is A1, A2, B1, and the first two are taken out.
        const auto others = std::stable_partition(m_announcements.begin(), m_announcements.end(),
                                                  [self](const Announcement& a) { return a.thread == self; });
        mine.assign(m_announcements.begin(), others);
        m_announcements.erase(m_announcements.begin(), others);
    }
    // Each reference is taken over first, so that a hook that throws leaves none behind.
    Vector<Ref<SceneNode>> held;
    for (const Announcement& announcement : mine) {
        held.push_back(Ref<SceneNode>::adopt(announcement.node));
    }
    // The entries have already left the shared list, so a hook that changes the scene again, and
    // so gets back into announce, does not run them twice.
    for (size_t i = 0; i < mine.size(); ++i) {
        if (mine[i].added) {
            held[i]->onAddedToScene();
        } else {
            held[i]->onRemovedFromScene();
        }
    }
}

// A node already in the list gets a further entry with its own reference and its own hook call.
void Scene::addNow(SceneNode* node)
{
    if (!node) {
        return;
    }
    {
        ScopedLock lock(&m_contents_mutex);
        node->addRef();
        // Read before setScene, which can change the renderer the node reports.
        Renderer* current = node->renderer();
        node->setScene(this);
        if (!current || current != renderer()) {
            node->rendererChanged();
        }
        m_nodes.push_back(node);
        pend(node, true);
    }
    announce();
}

void Scene::removeNow(SceneNode* node)
{
    {
        ScopedLock lock(&m_contents_mutex);
        // Removes every entry of the node, with one hook call for each. The index stays put after
        // a removal because the next entry has moved into its place.
        for (size_t i = 0; i < m_nodes.size();) {
            if (m_nodes[i] != node) {
                ++i;
                continue;
            }
            m_nodes.removeAt(i);
            if (node) {
                pend(node, false);
                node->delRef();
            }
        }
    }
    announce();
}

void Scene::clearNow()
{
    {
        ScopedLock lock(&m_contents_mutex);
        Vector<SceneNode*> nodes;
        nodes.swap(m_nodes);
        for (SceneNode* node : nodes) {
            if (node) {
                pend(node, false);
                node->delRef();
            }
        }
    }
    announce();
}

os::GLQuadBatch* Scene::quadBatch() const
{
    GLHost* host = SceneBase::renderer();
    if (!host || !host->drawsWithShaders()) {
        return nullptr;
    }
    GPUObjects* objects = host->gpuObjects();
    return objects ? objects->quadBatch() : nullptr;
}

int Scene::findLayer(SceneNode* node) const
{
    auto it = std::find(m_nodes.begin(), m_nodes.end(), node);
    return it == m_nodes.end() ? -1 : static_cast<int>(it - m_nodes.begin());
}

// The layer counts positions after the node has been taken out: in A, B, C, moving A to 1 gives B,
// A, C. The entry keeps its reference, and no hooks run.
void Scene::setLayer(SceneNode* node, unsigned int layer)
{
    const int at = findLayer(node);
    if (at < 0) {
        return;
    }
    m_nodes.removeAt(static_cast<size_t>(at));
    m_nodes.insert(node, layer);
}

void Scene::swapLayers(SceneNode* a, SceneNode* b)
{
    const int la = findLayer(a);
    const int lb = findLayer(b);
    if (la < 0 || lb < 0) {
        return;
    }
    // References belong to the entries, so exchanging the pointers needs no change of counts.
    std::swap(m_nodes[static_cast<size_t>(la)], m_nodes[static_cast<size_t>(lb)]);
}

void Scene::setRenderer(GLHost* renderer)
{
    SceneBase::setRenderer(renderer);
    // Stored before the nodes are notified, so that they see the new renderer when they ask the
    // scene. It is null when the host is not a Renderer.
    m_lyr_renderer = dynamic_cast<Renderer*>(renderer);
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i]) {
            m_nodes[i]->rendererChanged();
        }
    }
}

void Scene::clearRenderer()
{
    SceneBase::clearRenderer();
    m_lyr_renderer = nullptr;
}

unsigned int Scene::sceneLayer() const
{
    if (m_lyr_renderer) {
        return static_cast<unsigned int>(m_lyr_renderer->layer(const_cast<Scene*>(this)));
    }
    return m_scene_layer;
}

void Scene::setSceneLayer(unsigned int layer)
{
    if (m_lyr_renderer) {
        m_lyr_renderer->setLayer(this, layer);
    }
    // Also stored when a renderer is set, so that sceneLayer still has this value to report after
    // clearRenderer.
    m_scene_layer = layer;
}

} // namespace lyr
