#include "game/player/player.h"

namespace game::player
{

namespace
{

struct ClassSettings
{
    lyr::Rect2D idle_offset;
    lyr::Rect2D moving_offset;
    lyr::Rect2D striking_offset;
    lyr::Rect2D gameplay_offset;
    double gohei_radius = 0.0;
    double gohei_offset = 0.0;
    double hurt_radius = 0.0;
    double hurt_offset = 0.0;
};

ClassSettings& classSettings()
{
    static ClassSettings settings;
    return settings;
}

} // namespace

Player::Player() = default;

Player::~Player() = default;

void Player::initAnimations()
{
}

void Player::setPlayerBoundingBoxOffsets(const lyr::Rect2D& idle, const lyr::Rect2D& moving,
                                         const lyr::Rect2D& striking)
{
    classSettings().idle_offset = idle;
    classSettings().moving_offset = moving;
    classSettings().striking_offset = striking;
}

void Player::setGameplayBoundingBoxOffset(const lyr::Rect2D& offset)
{
    classSettings().gameplay_offset = offset;
}

void Player::setGameplayBodyProperties(double goheiRadius, double goheiOffset, double hurtRadius, double hurtOffset)
{
    classSettings().gohei_radius = goheiRadius;
    classSettings().gohei_offset = goheiOffset;
    classSettings().hurt_radius = hurtRadius;
    classSettings().hurt_offset = hurtOffset;
}

double Player::getGoheiCollisionBodyRadius()
{
    return classSettings().gohei_radius;
}

double Player::getGoheiCollisionBodyOffset()
{
    return classSettings().gohei_offset;
}

double Player::getHurtCollisionBodyRadius()
{
    return classSettings().hurt_radius;
}

double Player::getHurtCollisionBodyOffset()
{
    return classSettings().hurt_offset;
}

lyr::Rect2D Player::gameplayIdleBoundingBoxOffset()
{
    return classSettings().gameplay_offset;
}

void Player::init(lyr::Sprite2D* sprite, bool storyMode)
{
    m_sprite = sprite;
    m_story_mode = storyMode;
}

void Player::setBodies(lyr::p2d::Body* striking, lyr::p2d::Body* hurt)
{
    m_striking_body = striking;
    m_hurt_body = hurt;
}

void Player::runFields(lyr::Renderer*, lyr::Scene*)
{
}

lyr::Point2D Player::bodyCenter() const
{
    return lyr::Point2D();
}

void Player::processState()
{
}

void Player::tryRenderDebugPlayerOverlay()
{
}

void Player::keyPressed(const lyr::input::KeyPressEvent&)
{
}

void Player::keyReleased(const lyr::input::KeyReleaseEvent&)
{
}

bool Player::tryPerformPunch(bool)
{
    return false;
}

void Player::tryShoot()
{
}

void Player::pause()
{
    m_paused = true;
}

void Player::resume()
{
    m_paused = false;
}

void Player::stop(bool)
{
}

bool Player::isMoving() const
{
    return false;
}

bool Player::isMovingOnlyHorizontally() const
{
    return false;
}

bool Player::isSlideKicking() const
{
    return false;
}

void Player::stopPlayerSound()
{
}

void Player::clearPipelineTasks()
{
}

void Player::tryTakeDamageFromBody(lyr::p2d::Body*)
{
}

void Player::tryTakeDamageFromBall()
{
}

void Player::enterAnimatedHurtState(bool)
{
}

void Player::tryDeflectBall() const
{
}

void Player::tryDeflectBullet(lyr::p2d::Body*, game::bullets::BulletRegistry*)
{
}

double Player::omamoriForcePower() const
{
    return 0.0;
}

void Player::startPausableTask(const std::function<void()>&, double)
{
}

void Player::killAllOmamories(lyr::p2d::World*)
{
}

void Player::shootArtifactRocket(const lyr::String&)
{
}

void Player::forceReachPoint(double, const jsglue::CompiledFunction&)
{
}

void Player::playFrontKickAnimation()
{
}

void Player::playFlyUpAnimation(bool)
{
}

void Player::toggleHasRepelBallField(bool value)
{
    m_has_repel_field = value;
}

void Player::setBallRepelFieldAnimation(const lyr::String&, const lyr::Vector<lyr::String>&, double)
{
}

} // namespace game::player
