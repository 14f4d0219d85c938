/*
 * Takes an effect out of its scene, but only while the scene lists it.
 */
#include "game/balleffects/balleffect.h"

#include "scene/scene.h"

namespace game::balleffects
{

void BallEffect::leaveScene()
{
    lyr::Scene* owner = scene();
    if (owner != nullptr && owner->findLayer(this) >= 0) {
        owner->removeNode(this);
    }
}

} // namespace game::balleffects
