/*
 * Draws one child, flushing the quad batch and then the fixed-function batch beforehand, so that
 * what was queued earlier lands beneath it.
 */
#include "widgets/renderchild.h"

#include "gl/quadbatch.h"
#include "scene/scene.h"
#include "scene/scenenode.h"

namespace widgets
{

void renderChild(lyr::Scene* scene, lyr::SceneNode* child)
{
    if (!child) {
        return;
    }
    if (scene && !child->drawsIntoQuadBatch()) {
        if (lyr::os::GLQuadBatch* batch = scene->quadBatch()) {
            batch->flush();
        }
        scene->fixedFunctionBatch()->flush();
    }
    child->render();
}

} // namespace widgets
