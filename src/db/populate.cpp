/*
 * Fills a renderer with the scenes and nodes held in two database tables, working through function
 * hooks instead of calling the scene classes directly. Scenes are collected with their layers,
 * sorted and added first. Nodes are then grouped by the scene id they report, and each group is
 * sorted and added to its scene. The checks that can end the call early come before the optional
 * clear, so an early return leaves the renderer as it was.
 */
#include "db/populate.h"

#include "core/hash.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/dbdatabase.h"
#include "db/dbobject.h"
#include "db/dbtable.h"
#include "db/enginehooks.h"

#include <algorithm>

namespace lyr::db
{

namespace
{

using Layered = lyr::Pair<unsigned int, lyr::db::Object*>;

// Layers are read once, before anything is added: adding changes what they report.
void sortByLayer(lyr::Vector<Layered>& objects)
{
    // Stable, so equal layers keep the order they were collected in: layers 2, 1, 2 for A, B, C
    // give B, A, C.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const Layered& a, const Layered& b) { return a.first < b.first; });
}

} // namespace

void populateScenesFromDatabase(lyr::Renderer* renderer, lyr::db::Database* database, bool clear)
{
    if (!database) {
        return;
    }
    Table* scenes = database->table("scenes");
    Table* nodes = database->table("scenenodes");
    if (!scenes || !nodes) {
        return;
    }
    const RendererHooks rendererSide = rendererHooks();
    const SceneGraphHooks sceneSide = sceneGraphHooks();
    if (!rendererSide.addScene || !sceneSide.sceneLayer || !sceneSide.nodeLayer || !sceneSide.nodeSceneId ||
        !sceneSide.addNode) {
        return;
    }
    if (!renderer) {
        renderer = database->renderer();
    }
    // This hook is optional: without it only the clearing is left out.
    if (clear && rendererSide.clearScenes) {
        rendererSide.clearScenes(renderer);
    }

    static const lyr::String sceneClass("lyr::Scene");
    static const lyr::String nodeClass("lyr::SceneNode");

    lyr::Vector<Layered> sceneList;
    for (lyr::db::Object* scene : scenes->objectList()) {
        if (scene->isInstanceOf(sceneClass)) {
            sceneList.push_back({sceneSide.sceneLayer(scene), scene});
        }
    }
    sortByLayer(sceneList);
    for (const Layered& scene : sceneList) {
        rendererSide.addScene(renderer, scene.second);
    }

    lyr::Hash<unsigned long long, lyr::Vector<Layered>> byScene;
    lyr::Vector<unsigned long long> sceneIds; // in the order first met
    for (lyr::db::Object* node : nodes->objectList()) {
        if (!node->isInstanceOf(nodeClass)) {
            continue;
        }
        const unsigned long long id = sceneSide.nodeSceneId(node);
        auto it = byScene.find(id);
        if (it == byScene.end()) {
            byScene.insert(id, lyr::Vector<Layered>());
            it = byScene.find(id);
            sceneIds.push_back(id);
        }
        it->second.push_back({sceneSide.nodeLayer(node), node});
    }
    for (unsigned long long id : sceneIds) {
        lyr::db::Object* scene = scenes->queryByMinorId(id);
        // An object found under the id counts only if the class filter above let it into
        // sceneList, so addNode is never given another kind of object as its scene.
        const bool kept = scene && std::any_of(sceneList.begin(), sceneList.end(),
                                               [scene](const Layered& s) { return s.second == scene; });
        if (!kept) {
            continue;
        }
        lyr::Vector<Layered>& list = byScene.find(id)->second;
        sortByLayer(list);
        for (const Layered& node : list) {
            sceneSide.addNode(scene, node.second);
        }
    }
}

} // namespace lyr::db
