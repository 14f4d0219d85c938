#include "game/gameplayprocess.h"

#include "game/artifacts/artifactrockets.h"
#include "game/bombs/bombs.h"
#include "game/bonus/bonuses.h"
#include "game/bosses/bosslist.h"
#include "game/bullets/bulletregistry.h"
#include "game/cards/cards.h"
#include "game/game.h"
#include "game/pads/pads.h"
#include "game/player/player.h"
#include "game/portals/portals.h"

#include "log/log.h"
#include "p2d/body.h"
#include "p2d/bouncesolver.h"
#include "p2d/collisionevent.h"
#include "p2d/collisionshapes.h"
#include "p2d/findcontactpoints.h"
#include "p2d/vectorgeometry.h"
#include "p2d/walls.h"
#include "p2d/world.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <algorithm>
#include <memory>

// The handlers run inside the level world's step: every body removal they ask for waits until the step ends, so a
// later event of the same step may still name a shot that an earlier one took back. A shot's sprite is active from
// its firing until a handler takes the shot back; that mark keeps a shot from being returned to the stack twice.

namespace
{

const lyr::String& omamoriGroup()
{
    static const lyr::String name("omamori");
    return name;
}

lyr::p2d::Bound* boundOf(lyr::p2d::Body* wall)
{
    return dynamic_cast<lyr::p2d::Bound*>(wall->currentShape());
}

lyr::Sprite2D* shotSprite(lyr::p2d::Body* shot)
{
    return dynamic_cast<lyr::Sprite2D*>(shot->userObject());
}

/// A burst shot still waiting to go back to the stack: listed as live and no longer active. Once all shots were
/// removed, or a level's set-up freed the stack, it is no longer listed; fired again, it is active.
bool awaitsReturn(const game::player::OmamoriSpriteStack* stack, const lyr::Sprite2D* shot)
{
    const lyr::Vector<game::player::OmamoriStackEntry>& live = stack->activeEntries();
    const auto isShot = [shot](const game::player::OmamoriStackEntry& entry) { return entry.shot_sprite == shot; };
    return !shot->active() && std::any_of(live.begin(), live.end(), isShot);
}

/// The scene that lists the sprite, or null.
lyr::Scene* listingScene(lyr::Sprite2D* sprite)
{
    lyr::Scene* scene = sprite->scene();
    return scene != nullptr && scene->findLayer(sprite) >= 0 ? scene : nullptr;
}

/// Sets the coefficients of this bounce, plays the sound and bounces first off second; false when the contact points
/// could not be found (logged). A bounce the solver refuses on its own counts as done.
bool bounceBall(Game* game, lyr::p2d::BounceSolver* solver, double restitution, double rotationFriction,
                const char* sound, lyr::p2d::Body* first, lyr::p2d::Body* second)
{
    // The solver goes back to restitution 1 and no friction after every bounce.
    solver->pushRestitutionCoefficient(restitution);
    solver->pushRotationFriction(rotationFriction, 1);
    game->playSound(sound, false, false);
    try {
        solver->bounce(first, second);
    } catch (const lyr::p2d::CannotDetermineContactPoints&) {
        lyr::log::Log::ref()->warning("Failed to properly bounce ball from wall: unable to find contact points");
        return false;
    }
    return true;
}

/// After a bounce of the ball: the ball ends the step with its edge on the field's side of every wall, moving into the
/// field from each wall it would have crossed. Another bounce of the same step (the other wall of a corner, a boss body
/// reaching over the wall, whose bounce comes after the wall's) may schedule a place beyond a wall, which that wall's
/// own bounce does not move; a body's bounce in a long step may send the ball back past the wall behind it; and the
/// bounce of a ball already beyond a wall and moving further out is refused. Each would let the ball leave the field.
void keepBallInside(const lyr::p2d::Walls* walls, lyr::p2d::Body* ball, double restitution)
{
    const auto* circle = dynamic_cast<const lyr::p2d::Circle*>(ball->currentShape());
    if (walls == nullptr || circle == nullptr) {
        return;
    }
    // A long step may carry the ball past one wall by more than the field is wide: mirrored off one wall, it lies
    // beyond the opposite one. A few passes fold it back; the last one sets it on the line it would still cross.
    constexpr int Passes = 8;
    for (int pass = 0; pass < Passes; ++pass) {
        bool crossed = false;
        for (lyr::p2d::Body* wall : walls->bodies()) {
            const lyr::p2d::Bound* bound = boundOf(wall);
            if (bound == nullptr) {
                continue;
            }
            // Into the field.
            const lyr::Point2D inward = bound->normal();
            const bool vertical = bound->type() == lyr::p2d::BT_LEFT || bound->type() == lyr::p2d::BT_RIGHT;
            const lyr::Point2D onLine =
                vertical ? lyr::Point2D(bound->position(), 0) : lyr::Point2D(0, bound->position());
            const lyr::Point2D end = ball->willPositionChange() ? ball->nextPosition() : ball->position();
            const double beyond = circle->radius() - lyr::p2d::scalar(end - onLine, inward);
            if (beyond <= 0) {
                continue;
            }
            crossed = true;
            // Mirrored off the line its edge must not cross.
            ball->shedulePosition(end + inward * (pass + 1 < Passes ? 2 * beyond : beyond));
            const lyr::Point2D velocity =
                ball->willTangentialVelocityChange() ? ball->nextTangentialVelocity() : ball->tangentialVelocity();
            const double along = lyr::p2d::scalar(velocity, inward);
            if (along < 0) {
                ball->sheduleTangentialVelocity(velocity - inward * ((1 + restitution) * along));
            }
        }
        if (!crossed) {
            return;
        }
    }
}

} // namespace

void GameplayProcess::onCollisionWallsBall(const lyr::p2d::BasicCollisionEvent& event)
{
    if (bounceBall(m_game, m_bounce_solver, m_settings.wall_restitution, m_settings.wall_rotation_friction,
                   "sounds/ball_hit", event.m_object_1, event.m_object_2)) {
        keepBallInside(m_walls, event.m_object_2, m_settings.wall_restitution);
        m_ball.limitBallSpeed(&m_settings);
    }
}

void GameplayProcess::onCollisionGoheiBall(const lyr::p2d::BasicCollisionEvent&)
{
    m_game->player()->tryDeflectBall();
    m_ball.limitBallSpeed(&m_settings);
}

void GameplayProcess::onCollisionPlayerDamageBall(const lyr::p2d::BasicCollisionEvent&)
{
    m_game->player()->tryTakeDamageFromBall();
}

void GameplayProcess::onCollisionWallsOmamori(const lyr::p2d::BasicCollisionEvent& event)
{
    const lyr::p2d::Bound* bound = boundOf(event.m_object_1);
    if (bound == nullptr || bound->type() == lyr::p2d::BT_LEFT || bound->type() == lyr::p2d::BT_RIGHT) {
        return;
    }
    lyr::p2d::Body* body = event.m_object_2;
    lyr::Sprite2D* shot = shotSprite(body);
    if (shot != nullptr && !shot->active()) {
        return;
    }
    if (shot != nullptr) {
        if (lyr::Scene* scene = listingScene(shot)) {
            scene->removeNode(shot);
        }
        shot->setActive(false);
    }
    m_world->removeBodyFromGroup(omamoriGroup(), body);
    m_world->removeBody(body);
    if (shot != nullptr) {
        m_game->player()->omamoriSpriteStack()->placeIntoStack(shot);
    }
}

void GameplayProcess::onCollisionBallOmamori(const lyr::p2d::BasicCollisionEvent& event)
{
    lyr::p2d::Body* ball = event.m_object_1;
    lyr::p2d::Body* body = event.m_object_2;
    lyr::Sprite2D* shot = shotSprite(body);
    // Taken back earlier in this step: no push, no burst, no second return.
    lyr::Scene* scene = shot != nullptr && shot->active() ? listingScene(shot) : nullptr;
    if (scene == nullptr) {
        return;
    }
    game::player::Player* player = m_game->player();
    m_game->playSound("sounds/ball_hit", false, false);

    lyr::Point2D velocity = ball->willTangentialVelocityChange() ? ball->nextTangentialVelocity()
                                                                  : ball->tangentialVelocity();
    velocity.setY(velocity.y() + player->omamoriForcePower() / ball->weight().value());
    ball->sheduleTangentialVelocity(velocity);
    m_ball.limitBallSpeed(&m_settings);

    shot->setActive(false);
    scene->removeNode(shot);
    m_world->removeBodyFromGroup(omamoriGroup(), body);
    m_world->removeBody(body);

    game::player::OmamoriSpriteStack* stack = player->omamoriSpriteStack();
    lyr::Ref<lyr::Sprite2D> hit(stack->hitSpriteFor(shot));
    if (hit) {
        // The middle of the shot's right edge.
        const lyr::Rect2D area = shot->area();
        hit->moveTo(lyr::Point2D((area.p1().x() + area.p2().x()) / 2.0, (area.p1().y() + area.p2().y()) / 2.0));
        scene->addNode(hit.get());
    }
    // The player's tasks go with the player, and with them the stack they point at.
    const lyr::Ref<lyr::Sprite2D> returned(shot);
    const std::weak_ptr<const void> sceneAlive = scene->liveness();
    player->startPausableTask(
        [stack, returned, hit, scene, sceneAlive]() {
            if (hit && !sceneAlive.expired()) {
                scene->removeNode(hit.get());
            }
            if (awaitsReturn(stack, returned.get())) {
                stack->placeIntoStack(returned.get());
            }
        },
        100.0);
}

void GameplayProcess::onCollisionBallCards(const lyr::p2d::BasicCollisionEvent& event)
{
    if (game::cards::Card* card = m_cards->cardByBody(event.m_object_2)) {
        card->takeDamage(1);
    }
}

void GameplayProcess::onCollisionArtifactRocketCards(const lyr::p2d::BasicCollisionEvent& event)
{
    game::cards::Card* card = m_cards->cardByBody(event.m_object_2);
    if (card != nullptr && !card->isDying() && !card->isDead()) {
        card->takeDamage(1);
        m_artifact_rockets->onDealtDamageByBody(event.m_object_1);
    }
}

void GameplayProcess::onCollisionBallBoss(const lyr::p2d::BasicCollisionEvent& event)
{
    if (!m_boss_list->onBossHit(event.m_object_2) || m_ball.body() == nullptr) {
        return;
    }
    if (bounceBall(m_game, m_bounce_solver, m_settings.boss_restitution, m_settings.boss_rotation_friction,
                   "sounds/ball_hit", event.m_object_2, event.m_object_1)) {
        keepBallInside(m_walls, event.m_object_1, m_settings.wall_restitution);
        m_ball.limitBallSpeed(&m_settings);
    }
}

void GameplayProcess::onCollisionArtifactRocketBoss(const lyr::p2d::BasicCollisionEvent& event)
{
    if (m_boss_list->onBossHit(event.m_object_2)) {
        m_artifact_rockets->onDealtDamageByBody(event.m_object_1);
    }
}

void GameplayProcess::onCollisionRocketBoss(const lyr::p2d::BasicCollisionEvent& event)
{
    if (m_boss_list->onBossHit(event.m_object_2)) {
        m_bombs->killByBody(event.m_object_1);
    }
}

void GameplayProcess::onCollisionBonusWalls(const lyr::p2d::BasicCollisionEvent& event)
{
    if (lyr::p2d::Bound* bound = boundOf(event.m_object_2)) {
        m_bonuses->onWallHit(event.m_object_1, bound);
    }
}

void GameplayProcess::onCollisionBonusGohei(const lyr::p2d::BasicCollisionEvent& event)
{
    m_bonuses->onPlayerHit(event.m_object_1);
}

void GameplayProcess::onCollisionBulletWalls(const lyr::p2d::BasicCollisionEvent& event)
{
    const lyr::p2d::Bound* bound = boundOf(event.m_object_2);
    if (bound == nullptr) {
        return;
    }
    const lyr::p2d::BoundType type = bound->type();
    const bool vertical = type == lyr::p2d::BT_LEFT || type == lyr::p2d::BT_RIGHT;
    const lyr::p2d::Interval projection =
        event.m_object_1->currentShape()->project(vertical ? lyr::Point2D(1, 0) : lyr::Point2D(0, 1));
    const double lowest = std::min(projection.first, projection.second);
    const double highest = std::max(projection.first, projection.second);
    // Walls never bounce bullets: one dies once it lies wholly beyond the wall.
    const bool beyond = type == lyr::p2d::BT_LEFT || type == lyr::p2d::BT_DOWN ? bound->position() > highest
                                                                                : lowest > bound->position();
    if (beyond) {
        m_bullet_registry->killByBody(event.m_object_1);
    }
}

void GameplayProcess::onCollisionBulletBall(const lyr::p2d::BasicCollisionEvent& event)
{
    game::bullets::Bullet* bullet = m_bullet_registry->bulletByBody(event.m_object_1);
    if (bullet != nullptr && bullet->isDeflectable()) {
        m_bullet_registry->killByBody(event.m_object_1);
    }
}

void GameplayProcess::onCollisionGoheiBullet(const lyr::p2d::BasicCollisionEvent& event)
{
    m_game->player()->tryDeflectBullet(event.m_object_2, m_bullet_registry);
}

void GameplayProcess::onCollisionPlayerDamageBullet(const lyr::p2d::BasicCollisionEvent& event)
{
    m_game->player()->tryTakeDamageFromBody(event.m_object_2);
}

void GameplayProcess::onCollisionPlayerDamageBoss(const lyr::p2d::BasicCollisionEvent& event)
{
    m_game->player()->tryTakeDamageFromBody(event.m_object_2);
}

void GameplayProcess::onCollisionRocketCards(const lyr::p2d::BasicCollisionEvent& event)
{
    if (game::cards::Card* card = m_cards->cardByBody(event.m_object_2)) {
        card->takeDamage(1);
    }
}

void GameplayProcess::onCollisionBallPad(const lyr::p2d::BasicCollisionEvent& event)
{
    lyr::p2d::Body* ball = event.m_object_1;
    lyr::p2d::Body* padBody = event.m_object_2;
    game::pads::Pad* pad = m_pads->getByBody(padBody);
    if (pad == nullptr || pad->isDying()) {
        return;
    }
    const lyr::Point2D p0 = ball->position();
    if (!bounceBall(m_game, m_bounce_solver, m_pads->restitutionCoefficient(), 0.0, "sounds/pad_hit", ball,
                    padBody)) {
        return;
    }
    // From the ball towards the pad. A refused bounce may leave the pad without a scheduled position while the ball
    // has one from an earlier event of the step: the pad's own position stands in.
    lyr::Point2D push;
    if (ball->willPositionChange()) {
        const lyr::Point2D target = padBody->willPositionChange() ? padBody->nextPosition() : padBody->position();
        push = target - p0;
    }
    pad->onHit(push);
    keepBallInside(m_walls, ball, m_settings.wall_restitution);
    m_ball.limitBallSpeed(&m_settings);
}

void GameplayProcess::onCollisionBallPortal(const lyr::p2d::BasicCollisionEvent& event)
{
    game::portals::Portal* portal = m_portals->portalByBody(event.m_object_2);
    if (portal == nullptr || event.m_object_1 != m_ball.body()) {
        return;
    }
    if (m_ball.canBeTeleported(m_portals->unteleportabilityTime())) {
        m_portals->tryStartTeleporting(portal, &m_ball);
    }
}
