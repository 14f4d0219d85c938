#include "game/ball.h"

#include "game/game.h"
#include "game/gameplayprocess.h"

#include "log/log.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/vectorgeometry.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "texture/texture.h"

#include <cmath>

namespace game
{

namespace
{

// A factor this close to 0 counts as 1.
double usableFactor(double factor)
{
    return std::fabs(factor) < 1e-6 ? 1.0 : factor;
}

void leaveScene(lyr::Sprite2D* sprite)
{
    lyr::Scene* scene = sprite ? sprite->scene() : nullptr;
    if (scene && scene->findLayer(sprite) >= 0) {
        scene->removeNode(sprite);
    }
}

} // namespace

Ball::Ball()
{
    m_effects.insert(balleffects::HomingBallEffect::className(), &m_homing);
}

Ball::~Ball() = default;

void Ball::setParameters(double width, double height, const lyr::String& texture, const lyr::String& overlay)
{
    m_size = lyr::Size2D(width, height);
    m_texture = texture;
    m_overlay = overlay;
}

void Ball::buildCache(const lyr::String&, const lyr::String&)
{
}

Ball::FrameSettings Ball::settingsForAngle(double) const
{
    lyr::Rect2D whole(0.0, 0.0, 0.0, 0.0);
    Game* game = m_process ? m_process->game() : nullptr;
    if (game && !m_texture.empty()) {
        if (lyr::Texture* texture = game->renderer()->texture(m_texture, "")) {
            whole = lyr::Rect2D(0.0, 0.0, texture->m_width, texture->m_height);
        }
    }
    return FrameSettings(whole, false, false);
}

void Ball::set(lyr::Sprite2D* sprite, lyr::Sprite2D* overlay, lyr::p2d::Body* body)
{
    m_sprite.reset(sprite);
    m_overlay_sprite.reset(overlay);
    m_body.reset(body);
}

void Ball::process(const lyr::Settings& settings)
{
    if (!m_body) {
        return;
    }
    lyr::p2d::CollisionShape* shape = m_body->currentShape();
    const lyr::Point2D centre = shape->center();
    const auto* circle = dynamic_cast<const lyr::p2d::Circle*>(shape);
    const double radius = circle ? circle->radius() : std::max(m_size.width, m_size.height) / 2.0;
    const double width = settings.width();
    const double height = settings.height();
    const double margin = 2.0 * radius;
    if (centre.x() < -margin || centre.y() < -margin || centre.x() > width + margin || centre.y() > height + margin) {
        lyr::log::Log::ref()->warning("Ball is out of bounds, returning it to center...", __FILE__, __LINE__);
        m_body->setCurrentPosition(lyr::Point2D(width / 2.0, height / 2.0));
        const double maximum = m_process ? m_process->gameplaySettings()->max_ball_speed : 0.0;
        const lyr::Point2D velocity = m_body->tangentialVelocity();
        if (m_process && lyr::p2d::modulo(velocity) > maximum) {
            m_body->sheduleTangentialVelocity(lyr::p2d::unit(velocity) * maximum);
        }
    }
    const lyr::Point2D at = m_body->currentShape()->center();
    const FrameSettings frame = settingsForAngle(m_body->angle());
    for (lyr::Sprite2D* sprite : {m_sprite.get(), m_overlay_sprite.get()}) {
        if (sprite) {
            sprite->moveTo(at);
        }
    }
    if (m_sprite && !(m_sprite->textureCoordinates() == frame.first)) {
        m_sprite->setTextureCoordinates(frame.first);
    }
}

void Ball::limitBallSpeed(const GameplaySettings* settings)
{
    if (!m_body || !settings || !m_body->willTangentialVelocityChange()) {
        return;
    }
    const lyr::Point2D next = m_body->nextTangentialVelocity();
    if (lyr::p2d::modulo(next) > settings->max_ball_speed) {
        m_body->sheduleTangentialVelocity(lyr::p2d::unit(next) * settings->max_ball_speed);
    }
}

void Ball::slowDownBallSpeedIfGreater(double limit, double factor)
{
    if (!m_body) {
        return;
    }
    const lyr::Point2D velocity = m_body->tangentialVelocity();
    const double speed = lyr::p2d::modulo(velocity);
    if (speed > limit) {
        m_body->setCurrentTangentialVelocity(lyr::p2d::unit(velocity) * (speed / usableFactor(factor)));
    }
}

void Ball::speedUpBallSpeedIfSlower(double limit, double factor)
{
    if (!m_body) {
        return;
    }
    const lyr::Point2D velocity = m_body->tangentialVelocity();
    const double speed = lyr::p2d::modulo(velocity);
    if (speed <= limit) {
        m_body->setCurrentTangentialVelocity(lyr::p2d::unit(velocity) * (speed * usableFactor(factor)));
    }
}

bool Ball::canBeTeleported(double) const
{
    return true;
}

void Ball::erase()
{
    leaveScene(m_sprite.get());
    leaveScene(m_overlay_sprite.get());
    if (m_body && m_body->world()) {
        // Queued while the world steps.
        m_body->world()->removeBody(m_body.get());
    }
    m_sprite = nullptr;
    m_overlay_sprite = nullptr;
    m_body = nullptr;
}

void Ball::reset()
{
}

void Ball::start()
{
}

void Ball::pause()
{
    m_paused = true;
}

void Ball::resume()
{
    m_paused = false;
}

void Ball::playEffect(const lyr::String&)
{
}

picojson::value Ball::serializeActiveEffects() const
{
    return picojson::value(picojson::array());
}

void Ball::deserializeActiveEffects(const picojson::value& effects, const lyr::Size2D&)
{
    const bool empty = effects.is<picojson::null>() ||
                       (effects.is<picojson::array>() && effects.get<picojson::array>().empty());
    if (!empty) {
        lyr::log::Log::ref()->debug("game::Ball: the ball effects are not built yet; the saved ones are not restored",
                                    __FILE__, __LINE__);
    }
}

} // namespace game
