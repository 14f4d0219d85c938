/*
 * Connects the scene classes to the database layer, which reaches them only as db::Object pointers
 * through a table of hooks. One registration call provides each class together with its schema and
 * then installs the hooks. The hooks recover the concrete type by dynamic_cast, so an object of
 * another type yields 0 or is left alone.
 */
#include "scene/scenegraph.h"

#include "db/defaultclasses.h"
#include "db/enginehooks.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/scenenode.h"
#include "dialogue/dialogue.h"
#include "scene/sprite2d.h"
#include "scene/sprite3d.h"
#include "scene/way.h"

#include <mutex>

namespace lyr
{

namespace
{

db::SceneGraphHooks hooks()
{
    db::SceneGraphHooks h;
    h.sceneLayer = [](db::Object* object) -> unsigned int {
        auto* scene = dynamic_cast<Scene*>(object);
        return scene ? scene->sceneLayer() : 0;
    };
    h.nodeLayer = [](db::Object* object) -> unsigned int {
        auto* node = dynamic_cast<SceneNode*>(object);
        // 0 is also the index of the lowest node, so the result alone does not tell that node from
        // a foreign object.
        return node ? node->cachedLayer() : 0;
    };
    h.nodeSceneId = [](db::Object* object) -> unsigned long long {
        auto* node = dynamic_cast<SceneNode*>(object);
        return node ? node->sceneId() : 0;
    };
    h.addNode = [](db::Object* scene, db::Object* node) {
        auto* s = dynamic_cast<Scene*>(scene);
        auto* n = dynamic_cast<SceneNode*>(node);
        if (s && n) {
            s->add(n);
        }
    };
    return h;
}

} // namespace

void registerSceneGraphClasses()
{
    static std::once_flag once;
    // A second thread arriving during the first call waits here until the classes and hooks are in
    // place.
    std::call_once(once, [] {
        db::provideDefaultClass<Scene>("lyr::Scene", &Scene::basicSchema);
        db::provideDefaultClass<Sprite2D>("lyr::Sprite2D", &Sprite2D::basicSchema);
        db::provideDefaultClass<Sprite3D>("lyr::Sprite3D", &Sprite3D::basicSchema);
        db::provideDefaultClass<Way>("lyr::Way", &Way::basicSchema);
        db::provideDefaultClass<dialogue::Dialogue>("lyr::dialogue::Dialogue", &dialogue::Dialogue::basicSchema);
        db::provideDefaultClass<Label>("lyr::Label", &Label::basicSchema);
        db::setSceneGraphHooks(hooks());
    });
}

} // namespace lyr
