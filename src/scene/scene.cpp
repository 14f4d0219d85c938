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

Scene::~Scene()
{
    detachNodes();
}

void Scene::detachNodes()
{
    Vector<SceneNode*> nodes;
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
        Ref<Camera> camera;
        os::GLQuadBatch* batch;
        bool locked = false;
        ~Walk()
        {
            if (locked) {
                scene->unlockChanges();
            }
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
    performQueuedActions();
    lockChanges();
    walk.locked = true;
    os::GLQuadBatch* batch = walk.batch;
    if (batch) {
        batch->begin(this);
    }
    m_fixed_batch.begin();
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        SceneNode* node = m_nodes[i];
        if (node && node->db::Object::active() && node->visible()) {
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

void Scene::addNow(SceneNode* node)
{
    if (!node) {
        return;
    }
    node->addRef();
    Renderer* current = node->renderer();
    node->setScene(this);
    if (!current || current != renderer()) {
        node->rendererChanged();
    }
    m_nodes.push_back(node);
    node->onAddedToScene();
}

void Scene::removeNow(SceneNode* node)
{
    for (size_t i = 0; i < m_nodes.size();) {
        if (m_nodes[i] != node) {
            ++i;
            continue;
        }
        m_nodes.removeAt(i);
        if (node) {
            node->onRemovedFromScene();
            node->delRef();
        }
    }
}

void Scene::clearNow()
{
    Vector<SceneNode*> nodes;
    nodes.swap(m_nodes);
    for (SceneNode* node : nodes) {
        if (node) {
            node->onRemovedFromScene();
            node->delRef();
        }
    }
}

void Scene::clear()
{
    TemporarilyImmutableContainer<SceneNode>::clear();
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
    std::swap(m_nodes[static_cast<size_t>(la)], m_nodes[static_cast<size_t>(lb)]);
}

void Scene::setRenderer(GLHost* renderer)
{
    SceneBase::setRenderer(renderer);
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
    m_scene_layer = layer;
}

} // namespace lyr
