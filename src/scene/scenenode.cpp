/*
 * Implements what scene nodes share: the link to their scene, a cached layer and scene id, a
 * counted shader function and empty default handlers. A node does not own its scene, so access
 * goes through scene(), which checks a liveness token before handing out the raw pointer. The
 * layer and id getters ask a living scene first and otherwise answer from the cache, which keeps
 * loaded values readable before the node has a scene.
 */
#include "scene/scenenode.h"

#include "db/dbproperty.h"
#include "db/schema.h"
#include "gl/shaderfunction.h"
#include "scene/scene.h"

#include <deque>
#include <stdexcept>

namespace lyr
{

SceneNode::SceneNode() = default;

SceneNode::~SceneNode()
{
    if (m_shader_function) {
        m_shader_function->delRef();
    }
}

db::schema::Schema* SceneNode::basicSchema()
{
    static db::schema::Schema* const schema = db::schema::makeClassSchema(
        db::Object::basicSchema(),
        {{"visible", new db::MethodPair<SceneNode, bool>(&SceneNode::visible, &SceneNode::setVisible)},
         {"scene", new db::MethodPair<SceneNode, unsigned long long>(&SceneNode::sceneId, &SceneNode::setCachedSceneId)},
         {"layer", new db::MethodPair<SceneNode, unsigned int>(&SceneNode::cachedLayer, &SceneNode::setCachedLayer)}});
    return schema;
}

db::schema::Schema* SceneNode::schema() const
{
    return basicSchema();
}

void SceneNode::reset()
{
    // The liveness token can stay: scene() now returns null whether or not it has expired.
    m_scene = nullptr;
}

void SceneNode::regions(Vector<Rect2D>&) {}

void SceneNode::rendererChanged() {}

void SceneNode::setScene(Scene* scene)
{
    m_scene = scene;
    m_scene_alive = scene ? scene->liveness() : std::weak_ptr<const void>();
}

Scene* SceneNode::scene() const
{
    return m_scene_alive.expired() ? nullptr : m_scene;
}

Renderer* SceneNode::renderer() const
{
    Scene* s = scene();
    return s ? s->renderer() : nullptr;
}

void SceneNode::moveBy(const Point2D&) {}

bool SceneNode::canBeRotated() const
{
    return false;
}

void SceneNode::rotate(double)
{
    throw std::logic_error("this node cannot be rotated");
}

void SceneNode::setShaderFunction(ShaderFunction* function)
{
    // The new function gains its reference before the old one loses one, so setting the same
    // function again cannot release it in between.
    if (function) {
        function->addRef();
    }
    if (m_shader_function) {
        m_shader_function->delRef();
    }
    m_shader_function = function;
}

ShaderFunction* SceneNode::shaderFunction() const
{
    return m_shader_function;
}

void SceneNode::onAddedToScene() {}

void SceneNode::onRemovedFromScene() {}

Vector<Rect2D> SceneNode::getRegions()
{
    Vector<Rect2D> result;
    regions(result);
    return result;
}

Rect2D SceneNode::region0()
{
    // Asked every frame by widgets: the lists are kept per thread with their capacity, one per nesting level
    // (a node's regions may ask another node's first region).
    thread_local std::deque<Vector<Rect2D>> lists;
    thread_local size_t depth = 0;
    if (lists.size() <= depth) {
        // Growing a deque at its end leaves references to its elements valid, so the list an outer
        // call is filling survives this.
        lists.emplace_back();
    }
    Vector<Rect2D>& all = lists[depth];
    all.clear();
    struct Nested {
        size_t& depth;
        ~Nested() { --depth; }
    } nested{++depth};
    // Nested lowers the depth again even when this call throws.
    regions(all);
    return all.empty() ? Rect2D() : all[0];
}

unsigned int SceneNode::cachedLayer() const
{
    if (Scene* s = scene()) {
        // Each query refreshes the cache, so the last index found stays readable after the scene
        // is destroyed.
        m_cached_layer = static_cast<unsigned int>(s->findLayer(const_cast<SceneNode*>(this)));
    }
    return m_cached_layer;
}

void SceneNode::setCachedLayer(unsigned int layer)
{
    m_cached_layer = layer;
    if (Scene* s = scene()) {
        s->setLayer(this, layer);
    }
}

unsigned long long SceneNode::sceneId() const
{
    if (Scene* s = scene()) {
        return s->minorId();
    }
    return m_cached_scene_id;
}

} // namespace lyr
