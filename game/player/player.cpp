#include "game/player/player.h"

#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/keymapping.h"

#include "core/color.h"
#include "gl/primitiverenderer.h"
#include "input/events.h"
#include "input/keys.h"
#include "jsglue/compiledfunction.h"
#include "log/log.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/vectorgeometry.h"
#include "p2d/world.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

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
    double gohei_radius = 47.0;
    double gohei_offset = 47.0;
    double hurt_radius = 47.0;
    double hurt_offset = 20.0;
};

ClassSettings& classSettings()
{
    static ClassSettings settings;
    return settings;
}

// The frames of the staged content.
const lyr::String& idleFrame()
{
    static const lyr::String name("player/idle");
    return name;
}

const lyr::String& punchFrame()
{
    static const lyr::String name("player/punch");
    return name;
}

lyr::String walkFrame(int index)
{
    return lyr::String("player/walk_") + lyr::String::number(index + 1);
}

constexpr int WalkFrameCount = 4;
constexpr double WalkFrameTime = 100.0;
// The sprite fades on every other stretch of this length while the hit cool-down runs.
constexpr double HurtBlinkTime = 100.0;
// How far the sprite may pass the window's left and right edges.
constexpr double WallMargin = 5.0;
constexpr lyr::KeyboardKey TabKey = static_cast<lyr::KeyboardKey>(280);

bool isZero(double value)
{
    return std::fabs(value) < 1e-6;
}

} // namespace

/// The per-frame step the player puts into the renderer pipeline. The pipeline owns it; either side tells the other
/// when it goes.
class Player::MovementStep : public lyr::pipeline::AbstractProcess
{
public:
    explicit MovementStep(Player* player) : m_player(player) {}
    ~MovementStep() override
    {
        if (m_player) {
            m_player->m_movement_step = nullptr;
        }
    }
    void detach() { m_player = nullptr; }
    void _process() override
    {
        if (m_player) {
            m_player->tryMove();
        }
    }

private:
    Player* m_player;
};

Player::Player() = default;

Player::~Player()
{
    removeMovementStep();
    dropPausableTasks();
}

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
    m_sprite.reset(sprite);
    m_story_mode = storyMode;
    m_velocity = lyr::Point2D();
    m_striking = false;
    m_invincible = false;
    m_frame = lyr::String();
    m_faded = false;
    // Tasks of an earlier binding still run, no longer paused with the player.
    m_tasks.clear();
    if (!m_game) {
        return;
    }
    lyr::Renderer* renderer = m_game->renderer();
    const double windowHeight = renderer->settings()->height();
    const lyr::Maybe<double> defaultHeight = m_game->evalAndGet<double>("game.GameplayProcess.defaultScreenHeight");
    const lyr::Maybe<double> speed = m_game->evalAndGet<double>("game.GameplayProcess.defaultHorizontalSpeed");
    // A missing or non-positive default height would make the scale infinite: the speed is then taken unscaled.
    const double scale = defaultHeight.exists() && defaultHeight.value() > 0.0 ? windowHeight / defaultHeight.value()
                                                                               : 1.0;
    if (speed.exists()) {
        m_walking_speed = speed.value() * scale;
    }

    removeMovementStep();
    m_movement_step = new MovementStep(this);
    m_movement_step->setSource(lyr::pipeline::SS_User);
    m_movement_pipeline = renderer->pipeline();
    m_movement_pipeline->insertStep(lyr::pipeline::PIT_End, m_movement_step);
    updateLook();
}

void Player::removeMovementStep()
{
    if (!m_movement_step) {
        return;
    }
    // Alive means still owned by the pipeline it went into; a running pass defers the removal.
    MovementStep* step = m_movement_step;
    m_movement_step = nullptr;
    step->detach();
    m_movement_pipeline->removeFromPipeline(step, true);
    m_movement_pipeline = nullptr;
}

void Player::setBodies(lyr::p2d::Body* striking, lyr::p2d::Body* hurt)
{
    m_striking_body.reset(striking);
    m_hurt_body.reset(hurt);
}

void Player::runFields(lyr::Renderer*, lyr::Scene*)
{
}

lyr::Point2D Player::bodyCenter() const
{
    return m_hurt_body ? m_hurt_body->position() : lyr::Point2D();
}

void Player::processState()
{
}

void Player::tryRenderDebugPlayerOverlay()
{
    if (!m_game || !m_sprite) {
        return;
    }
    lyr::Renderer* renderer = m_game->renderer();
    const lyr::Vector<lyr::SceneBase*>& scenes = renderer->scenes();
    if (scenes.empty() || !renderer->render()) {
        return;
    }
    lyr::SceneBase* top = scenes.back();
    const auto drawCircle = [&](lyr::p2d::Body* body, const lyr::AColor& color) {
        const auto* circle = body ? dynamic_cast<const lyr::p2d::Circle*>(body->currentShape()) : nullptr;
        if (circle) {
            renderer->render()->circle(top, circle->center(), circle->radius(), color, 8);
        }
    };
    drawCircle(m_hurt_body.get(), lyr::AColor(255, 192, 192, 0));
    drawCircle(m_striking_body.get(), lyr::AColor(255, 255, 0, 0));
}

void Player::keyPressed(const lyr::input::KeyPressEvent& event)
{
    if (!m_game) {
        return;
    }
    const game::KeyMappingConfig& keys = m_game->config().m_key_mapping;
    const int key = event.key();
    // Every binding the key matches acts.
    if (key == keys.value(game::KMCE_Left)) {
        walk(-1.0);
    }
    if (key == keys.value(game::KMCE_Right)) {
        walk(1.0);
    }
    if (key == TabKey) {
        m_game->flipDebugOverlay();
    }
}

void Player::keyReleased(const lyr::input::KeyReleaseEvent& event)
{
    if (!m_game || !isMovingOnlyHorizontally()) {
        return;
    }
    const game::KeyMappingConfig& keys = m_game->config().m_key_mapping;
    const int key = event.key();
    if ((key == keys.value(game::KMCE_Left) && m_velocity.x() < 0.0) ||
        (key == keys.value(game::KMCE_Right) && m_velocity.x() > 0.0)) {
        stop(false);
    }
}

void Player::walk(double direction)
{
    if (isMovingOnlyHorizontally() && m_velocity.x() * direction > 0.0) {
        return;
    }
    m_velocity = lyr::Point2D(direction * m_walking_speed, m_velocity.y());
    m_walk_timer.start();
    if (m_paused) {
        m_walk_timer.pause();
    }
    updateLook();
}

void Player::tryMove()
{
    if (!m_game || m_game->isPaused()) {
        return;
    }
    updateLook();
    if (!isMoving() || !m_sprite) {
        return;
    }
    const double fps = m_game->renderer()->fps();
    const double divisor = fps < 30.0 ? 31.0 : fps + 1.0;
    double dx = m_velocity.x() / divisor;
    const double dy = m_velocity.y() / divisor;
    const lyr::Rect2D area = m_sprite->area();
    double left = area[0].x();
    double right = area[0].x();
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, area[i].x());
        right = std::max(right, area[i].x());
    }
    const double wallLeft = -WallMargin;
    const double wallRight = m_game->renderer()->settings()->width() + WallMargin;
    if (m_velocity.x() < 0.0 && left + dx <= wallLeft) {
        dx = std::min(0.0, wallLeft - left);
    }
    if (m_velocity.x() > 0.0 && right + dx >= wallRight) {
        dx = std::max(0.0, wallRight - right);
    }
    const lyr::Point2D delta(dx, dy);
    m_sprite->moveTo(m_sprite->middle() + delta);
    for (lyr::p2d::Body* body : {m_hurt_body.get(), m_striking_body.get()}) {
        if (body) {
            body->setCurrentPosition(body->position() + delta);
        }
    }
}

void Player::updateLook()
{
    if (!m_sprite) {
        return;
    }
    if (isPunching()) {
        showFrame(punchFrame());
    } else if (isMoving()) {
        const int index = static_cast<int>(m_walk_timer.elapsed() / WalkFrameTime) % WalkFrameCount;
        showFrame(walkFrame(index));
    } else {
        showFrame(idleFrame());
    }
    if (!isZero(m_velocity.x()) && m_sprite->flipX() != (m_velocity.x() < 0.0)) {
        m_sprite->setFlipX(m_velocity.x() < 0.0);
    }
    const bool faded = isInvincible() && static_cast<int>(m_hurt_timer.elapsed() / HurtBlinkTime) % 2 == 1;
    if (faded != m_faded) {
        m_faded = faded;
        m_sprite->setColor(lyr::AColor(255, 255, 255, faded ? 160 : 0));
    }
}

void Player::showFrame(const lyr::String& name)
{
    if (m_frame != name) {
        m_frame = name;
        m_sprite->set(name);
    }
}

bool Player::tryPerformPunch(bool force)
{
    if (force && isPunching()) {
        return false;
    }
    m_striking = true;
    m_strike_timer.start();
    if (m_paused) {
        m_strike_timer.pause();
    }
    updateLook();
    return true;
}

bool Player::isPunching() const
{
    return m_striking && m_strike_timer.elapsed() <= StrikeWindowTime;
}

bool Player::isInvincible() const
{
    return m_invincible && m_hurt_timer.elapsed() < HurtCooldownTime;
}

void Player::tryShoot()
{
}

void Player::pause()
{
    m_paused = true;
    for (lyr::PausableTimer* timer : {&m_strike_timer, &m_hurt_timer, &m_walk_timer}) {
        if (timer->started()) {
            timer->pause();
        }
    }
    m_tasks.pause();
}

void Player::resume()
{
    m_paused = false;
    // A timer that never started must not start now.
    for (lyr::PausableTimer* timer : {&m_strike_timer, &m_hurt_timer, &m_walk_timer}) {
        if (timer->started()) {
            timer->resume();
        }
    }
    m_tasks.resume();
}

void Player::stop(bool)
{
    if (!isMovingOnlyHorizontally()) {
        return;
    }
    m_velocity = lyr::Point2D();
    stopPlayerSound();
    updateLook();
}

bool Player::isMoving() const
{
    return !isZero(m_velocity.x()) || !isZero(m_velocity.y());
}

bool Player::isMovingOnlyHorizontally() const
{
    return !isZero(m_velocity.x()) && isZero(m_velocity.y());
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
    dropPausableTasks();
}

void Player::dropPausableTasks()
{
    ++*m_task_generation;
    // Copied first: deleting a task takes it out of the list.
    const lyr::Vector<lyr::pipeline::PausableDelayedTask*> pending = m_tasks.tasks();
    m_tasks.clear();
    for (lyr::pipeline::PausableDelayedTask* task : pending) {
        m_task_pipeline->removeFromPipeline(task, true);
    }
}

void Player::tryTakeDamageFromBody(lyr::p2d::Body*)
{
    if (!m_game || isInvincible()) {
        return;
    }
    GameplayProcess* process = m_game->gameplayProcess();
    if (process->doesPlayerHaveNoLifeLeft()) {
        startHurtCooldown();
        m_velocity = lyr::Point2D();
        process->decrementLife(1);
        return;
    }
    enterAnimatedHurtState(true);
}

void Player::tryTakeDamageFromBall()
{
    if (m_game) {
        tryTakeDamageFromBody(m_game->gameplayProcess()->ballBody());
    }
}

void Player::startHurtCooldown()
{
    m_invincible = true;
    m_hurt_timer.start();
    if (m_paused) {
        m_hurt_timer.pause();
    }
}

void Player::enterAnimatedHurtState(bool takeLife)
{
    startHurtCooldown();
    m_velocity = lyr::Point2D();
    updateLook();
    if (!m_game) {
        return;
    }
    GameplayProcess* process = m_game->gameplayProcess();
    if (takeLife) {
        process->decrementLife(1);
    }
    process->resetTimeToFinish();
}

void Player::tryDeflectBall() const
{
    if (!m_game || !m_striking_body || !isPunching()) {
        return;
    }
    GameplayProcess* process = m_game->gameplayProcess();
    lyr::p2d::Body* ball = process->ballBody();
    if (!ball) {
        return;
    }
    lyr::Point2D direction = ball->currentShape()->center() - m_striking_body->currentShape()->center();
    if (isZero(direction.x()) && isZero(direction.y())) {
        direction = lyr::Point2D(0.0, 1.0);
    }
    direction.setY(std::fabs(direction.y()));
    ball->sheduleTangentialVelocity(lyr::p2d::unit(direction) * process->gameplaySettings()->max_ball_speed);
    m_game->playSound("sounds/ball_hit", false, false);
}

void Player::tryDeflectBullet(lyr::p2d::Body*, game::bullets::BulletRegistry*)
{
}

double Player::omamoriForcePower() const
{
    return 0.0;
}

void Player::startPausableTask(const std::function<void()>& task, double milliseconds)
{
    if (!m_game) {
        return;
    }
    const std::shared_ptr<uint64_t> generation = m_task_generation;
    const uint64_t made = *generation;
    auto* step = new lyr::pipeline::PausableDelayedTask(lyr::pipeline::makeFunction([generation, made, task]() {
                                                            if (*generation == made && task) {
                                                                task();
                                                            }
                                                        }),
                                                        milliseconds);
    m_tasks.add(step);
    if (m_paused) {
        step->pause();
    }
    m_task_pipeline = m_game->renderer()->pipeline();
    m_task_pipeline->insertStep(lyr::pipeline::PIT_End, step);
}

void Player::killAllOmamories(lyr::p2d::World* world)
{
    // Copied: returning a shot changes the active list.
    const lyr::Vector<OmamoriSpriteStack::Entry> shots = m_omamories.activeEntries();
    for (const OmamoriSpriteStack::Entry& shot : shots) {
        if (lyr::Scene* scene = shot.first->scene()) {
            scene->removeNode(shot.first);
        }
        if (world) {
            world->removeBodyFromGroup("omamori", shot.second);
            world->removeBody(shot.second);
        }
        m_omamories.placeIntoStack(shot.first);
    }
}

void Player::shootArtifactRocket(const lyr::String&)
{
}

void Player::forceReachPoint(double x, const jsglue::CompiledFunction& function)
{
    if (!m_game || !m_sprite) {
        return;
    }
    lyr::log::Log::ref()->debug(fmt::format("game::player::Player::forceReachPoint: the stand-in does not walk to "
                                            "{0}; the function runs at once",
                                            x));
    jsglue::CallbackCall call(m_game->context());
    call.call(function, __FILE__, __LINE__);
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
