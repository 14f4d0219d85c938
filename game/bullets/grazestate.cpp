/*
 * Decides each frame whether one bullet grazes the player, and rewards a graze with score, sound
 * and an effect. The tests run in order: grazes left, time since the last one, then distance.
 * Count and timer are updated before the effect is looked for, so a missing renderer costs only
 * the picture.
 */
#include "game/bullets/grazestate.h"

#include "game/bullets/bulletsettings.h"
#include "game/bullets/grazeanimationstack.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <cmath>

namespace game::bullets
{

void GrazeState::reset()
{
    // Clearing the flag is enough to disarm the old timer: process() reads it only after a graze,
    // and the next graze starts it again.
    m_grazed = false;
    m_count = 0;
}

void GrazeState::pause()
{
    if (m_grazed) {
        m_timer.pause();
    }
}

void GrazeState::resume()
{
    if (m_grazed) {
        m_timer.resume();
    }
}

void GrazeState::process(GameplayProcess* process, const lyr::Point2D& bulletPosition,
                         const lyr::Point2D& playerPosition)
{
    if (!process) {
        return;
    }
    const BulletSettings* settings = process->bulletSettings();
    if (m_count >= settings->maxCount()) {
        return;
    }
    // The first graze has no interval to wait for, hence the flag before the timer.
    if (m_grazed && m_timer.elapsed() < settings->interval()) {
        return;
    }
    const double radius = settings->maxRadius();
    const double dx = playerPosition.x() - bulletPosition.x();
    const double dy = playerPosition.y() - bulletPosition.y();
    // The axis tests only spare the square root of the common case.
    if (std::fabs(dy) > radius || std::fabs(dx) > radius || std::sqrt(dx * dx + dy * dy) > radius) {
        return;
    }
    ++m_count;
    m_grazed = true;
    m_timer.start();
    process->incrementScore(settings->scorePerGraze());
    process->tryPlayGrazeSound();

    lyr::Renderer* renderer = process->game() ? process->game()->renderer() : nullptr;
    if (!renderer) {
        return;
    }
    // Taken only once a renderer is known, because the pair goes back to the pool when its
    // animation ends.
    const GrazeAnimationStack::Effect effect = process->grazeAnimationStack()->take();
    effect.first->moveTo(bulletPosition);
    const lyr::Vector<lyr::SceneBase*>& scenes = renderer->scenes();
    if (!scenes.empty()) {
        if (auto* scene = dynamic_cast<lyr::Scene*>(scenes.back())) {
            scene->addNode(effect.first);
        }
    }
    renderer->animations()->add(effect.second);
}

} // namespace game::bullets
