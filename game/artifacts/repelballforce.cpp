/*
 * Computes a push that drives the ball away from the player's sprite while the player's status has
 * the repel field. Each call to value() recalculates from the live process state and stores the
 * result in the mutable m_current, so currentValue() returns whatever the last calculation left
 * there.
 */
#include "game/artifacts/repelballforce.h"

#include "game/gameplayprocess.h"

#include "p2d/body.h"
#include "p2d/vectorgeometry.h"
#include "scene/sprite2d.h"

#include <cmath>

namespace game::artifacts
{

RepelBallForce::RepelBallForce(GameplayProcess* process) : m_process(process)
{
}

RepelBallForce::~RepelBallForce() = default;

lyr::Point2D RepelBallForce::value(lyr::p2d::Body*) const
{
    recomputeValue();
    return m_current;
}

void RepelBallForce::recomputeValue() const
{
    // Cleared first, so each early return below leaves a zero push instead of the previous one.
    m_current = lyr::Point2D(0, 0);
    if (m_process == nullptr || !m_process->getPlayerStatus()->has_repel_field) {
        return;
    }
    lyr::p2d::Body* ball = m_process->ballBody();
    lyr::Sprite2D* player = m_process->playerSprite();
    const RepelBallForceParameters* parameters = m_process->repelBallForceParameters();
    if (ball == nullptr || player == nullptr || parameters == nullptr) {
        return;
    }
    lyr::Point2D away = ball->position() - player->middle();
    const double distance = lyr::p2d::modulo(away);
    if (distance < parameters->min_distance || distance > parameters->max_distance) {
        return;
    }
    const double speed = lyr::p2d::modulo(ball->tangentialVelocity());
    lyr::p2d::mutableUnit(away);
    // Never down.
    if (away.y() <= 0) {
        // Mirrored, not zeroed: a ball 3 right of and 4 below the middle gives the unit direction
        // (0.6, -0.8), which becomes (0.6, 0.8); at speed 10 and coefficient 2 the push is (12,
        // 16).
        away.setY(std::fabs(away.y()));
    }
    m_current = away * (speed * parameters->coefficient);
}

} // namespace game::artifacts
