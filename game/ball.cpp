#include "game/ball.h"

namespace game
{

Ball::Ball() = default;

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
    return FrameSettings();
}

void Ball::set(lyr::Sprite2D* sprite, lyr::Sprite2D* overlay, lyr::p2d::Body* body)
{
    m_sprite = sprite;
    m_overlay_sprite = overlay;
    m_body = body;
}

void Ball::process(const lyr::Settings&)
{
}

void Ball::limitBallSpeed(const GameplaySettings*)
{
}

void Ball::slowDownBallSpeedIfGreater(double, double)
{
}

void Ball::speedUpBallSpeedIfSlower(double, double)
{
}

bool Ball::canBeTeleported(double) const
{
    return true;
}

void Ball::erase()
{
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

void Ball::deserializeActiveEffects(const picojson::value&, const lyr::Size2D&)
{
}

} // namespace game
