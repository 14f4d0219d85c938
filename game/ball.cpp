/*
 * Keeps a ball's two sprites in step with its physics body and runs the timed effects acting on
 * it. Sprites and body are bound by set() and dropped by erase(); between those calls, process()
 * advances the effects, then brings back a ball that has left the window, then places the sprites.
 * The effect table owns the effects through reference counts, while the active list only borrows
 * pointers from it, so an effect must leave that list before its table entry is released. The
 * rolling picture comes from a frame cache that buildCache() has to fill beforehand.
 */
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
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace game
{

namespace
{

constexpr double FullTurn = 6.283185307179586;
constexpr double HalfTurn = 3.141592653589793;
// Where the ball's warnings are logged from.
constexpr const char* LogSource = "game\\ball";

// A factor this close to 0 counts as 1.
double usableFactor(double factor)
{
    // Slowing divides by the factor, so a value near 0 would make the speed explode, and speeding
    // up multiplies by it, which would all but stop the ball.
    return std::fabs(factor) < 1e-6 ? 1.0 : factor;
}

void leaveScene(lyr::SceneNode* node)
{
    lyr::Scene* scene = node ? node->scene() : nullptr;
    // A node may still name a scene that does not list it, so the layer lookup decides whether
    // there is anything to remove.
    if (scene && scene->findLayer(node) >= 0) {
        scene->removeNode(node);
    }
}

/// The scene the sprite is listed in, or null.
lyr::Scene* listingScene(lyr::Sprite2D* sprite)
{
    lyr::Scene* scene = sprite ? sprite->scene() : nullptr;
    return scene && scene->findLayer(sprite) >= 0 ? scene : nullptr;
}

} // namespace

Ball::Ball()
{
    registerEffect(new balleffects::HomingBallEffect());
    // Room for every effect class: the frame step never allocates.
    m_active.reserve(8);
    m_finished.reserve(8);
}

Ball::~Ball()
{
    // These are borrowed pointers, so they go before the references that keep the effects alive
    // are released.
    m_active.clear();
    for (auto& [name, effect] : m_effects) {
        effect->delRef();
    }
    m_effects.clear();
}

void Ball::registerEffect(balleffects::BallEffect* effect)
{
    if (effect == nullptr) {
        return;
    }
    // Taken before the old entry is released: registering the same object again then cannot drop
    // its last reference halfway through.
    effect->addRef();
    const lyr::String& name = effect->metaData()->name();
    auto found = m_effects.find(name);
    if (found != m_effects.end()) {
        balleffects::BallEffect* old = found->second;
        // The replaced effect may be running, and its pointer would dangle in the active list once
        // the table's reference is gone.
        m_active.erase(std::remove(m_active.begin(), m_active.end(), old), m_active.end());
        old->delRef();
    }
    m_effects.insert(name, effect);
}

balleffects::BallEffect* Ball::effect(const lyr::String& className) const
{
    auto found = m_effects.find(className);
    return found != m_effects.end() ? found->second : nullptr;
}

balleffects::HomingBallEffect* Ball::homingEffect() const
{
    return dynamic_cast<balleffects::HomingBallEffect*>(
        effect(balleffects::HomingBallEffect::globalMetaData()->name()));
}

void Ball::setParameters(double width, double height, const lyr::String& texture, const lyr::String& overlay)
{
    m_size = lyr::Size2D(width, height);
    m_texture = texture;
    m_overlay = overlay;
}

void Ball::buildCache(const lyr::String& folderPath, const lyr::String& prefix)
{
    // An inverted range lets the first matching frame become both bounds. If nothing matches it
    // stays inverted, and settingsForAngle() then clamps every angle to INT_MIN, a key without a
    // frame.
    m_lowest_frame = INT_MAX;
    m_highest_frame = INT_MIN;
    Game* game = m_process ? m_process->game() : nullptr;
    lyr::resource::Tree* tree = game ? game->renderer()->tree("") : nullptr;
    lyr::resource::Folder* folder = tree ? tree->root()->folder(folderPath) : nullptr;
    if (folder == nullptr) {
        return;
    }
    for (auto it = folder->resourceListBegin(); it != folder->resourceListEnd(); ++it) {
        const lyr::String& name = it->first;
        const auto* options = dynamic_cast<const lyr::Sprite2D::Options*>(it->second);
        if (options == nullptr || name.size() < prefix.size() ||
            name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        // The rest of the name is the frame's degree: with the prefix "ball", the name "ball45" is
        // stored under 45.
        const int frame = lyr::String::toInt(lyr::String(name.substr(prefix.size()).c_str()));
        m_frames.insert(frame, options->TextureRectangle);
        m_lowest_frame = std::min(m_lowest_frame, frame);
        m_highest_frame = std::max(m_highest_frame, frame);
    }
}

Ball::FrameSettings Ball::settingsForAngle(double angle) const
{
    // Subtracting whole turns also brings negative angles into range: -1 radian becomes about
    // 5.283, which is 302 whole degrees, and so shows frame 122 flipped on both axes.
    const double turned = std::isfinite(angle) ? angle - std::floor(angle / FullTurn) * FullTurn : 0.0;
    // Rounding may leave a hair above a full turn: at most 360 whole degrees.
    int degrees = static_cast<int>(std::min(360.0, std::floor(turned / HalfTurn * 180.0)));
    bool flipped = false;
    if (degrees > 179) {
        flipped = true;
        degrees -= 180;
    }
    // Clamping covers only the ends of the range: with frames 0 to 170 cached, 175 degrees shows
    // frame 170, but a number missing in between still has no rectangle.
    degrees = std::max(m_lowest_frame, degrees);
    degrees = std::min(m_highest_frame, degrees);
    return FrameSettings{m_frames[degrees], flipped, flipped};
}

void Ball::synchronizeBodyWithSprite()
{
    if (!m_sprite || !m_overlay_sprite || !m_body) {
        return;
    }
    const lyr::Point2D centre = m_body->currentShape()->center();
    m_sprite->moveTo(centre);
    m_overlay_sprite->moveTo(centre);
    const FrameSettings frame = settingsForAngle(m_body->angle());
    // Each flip renormalises the texture coordinates: the rectangle goes last.
    m_sprite->setFlipX(frame.second);
    m_sprite->setFlipY(frame.third);
    m_sprite->setTextureCoordinates(frame.first);
}

void Ball::set(lyr::Sprite2D* sprite, lyr::Sprite2D* overlay, lyr::p2d::Body* body)
{
    m_sprite.reset(sprite);
    m_overlay_sprite.reset(overlay);
    m_body.reset(body);
    m_teleported = false;
}

void Ball::process(const lyr::Settings& settings)
{
    m_finished.clear();
    // By index: an effect may start another.
    for (size_t i = 0; i < m_active.size(); ++i) {
        balleffects::BallEffect* running = m_active[i];
        // The size is read again on each pass, so an effect appended during this call is processed
        // in the same frame.
        running->process(m_process, this);
        if (running->isFinished()) {
            running->clear();
            m_finished.push_back(running);
        }
    }
    // Removal waits until the pass is over, because erasing inside the indexed loop would shift
    // the next effect into the current slot and skip it. Each one is searched for again, since the
    // list may have changed in the meantime.
    for (balleffects::BallEffect* finished : m_finished) {
        auto at = std::find(m_active.begin(), m_active.end(), finished);
        if (at != m_active.end()) {
            m_active.erase(at);
        }
    }
    m_finished.clear();
    // Comes before the sync, so a ball that was brought back is drawn at its new place in the same
    // frame.
    checkOutOfBounds(m_process ? m_process->gameplaySettings() : nullptr, settings);
    synchronizeBodyWithSprite();
}

void Ball::checkOutOfBounds(const GameplaySettings* gameplaySettings, const lyr::Settings& settings)
{
    if (!m_body) {
        return;
    }
    const lyr::p2d::CollisionShape* shape = m_body->currentShape();
    const lyr::Point2D centre = shape->center();
    const auto* circle = dynamic_cast<const lyr::p2d::Circle*>(shape);
    // A shape that is not a circle has no radius to ask for, so half the larger configured side
    // stands in for it.
    const double radius = circle ? circle->radius() : std::max(m_size.width, m_size.height) / 2.0;
    const double width = settings.width();
    const double height = settings.height();
    // In an 800 by 600 window a ball of radius 15 has a margin of 30: its centre may reach x = 830
    // or x = -30 and is returned only beyond that.
    const double margin = 2.0 * radius;
    if (!(centre.x() < -margin || centre.y() < -margin || centre.x() > width + margin ||
          centre.y() > height + margin)) {
        return;
    }
    lyr::log::Log::ref()->warning("Ball is out of bounds, returning it to center...", LogSource, __LINE__);
    const lyr::Point2D middle(width / 2.0, height / 2.0);
    m_body->setCurrentPosition(middle);
    if (m_sprite) {
        m_sprite->moveTo(middle);
    }
    // Only the speed cap needs the settings, so the ball is moved back even without them.
    if (gameplaySettings == nullptr) {
        return;
    }
    const double maximum = gameplaySettings->max_ball_speed;
    const lyr::Point2D velocity = m_body->tangentialVelocity();
    if (lyr::p2d::modulo(velocity) > maximum) {
        m_body->sheduleTangentialVelocity(lyr::p2d::unit(velocity) * maximum);
    }
}

void Ball::limitBallSpeed(const GameplaySettings* settings)
{
    // Only a velocity that is about to change is examined; the current one is left alone. With a
    // maximum of 25, a scheduled (30, 40) has speed 50 and is rescheduled as (15, 20).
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
        // The limit is a trigger, not a floor: speed 300 with limit 200 and factor 2 becomes 150.
        setSpeedIfFinite(velocity, speed / usableFactor(factor), "slow_down_ball_if_speed_greater");
    }
}

void Ball::speedUpBallSpeedIfSlower(double limit, double factor)
{
    if (!m_body) {
        return;
    }
    const lyr::Point2D velocity = m_body->tangentialVelocity();
    const double speed = lyr::p2d::modulo(velocity);
    // Includes equality, unlike the slowing test, so a ball moving exactly at the limit can be
    // sped up but not slowed down. The result may pass the limit: 100 with limit 200 and factor 3
    // becomes 300.
    if (speed <= limit) {
        setSpeedIfFinite(velocity, speed * usableFactor(factor), "speed_up_ball_if_speed_slower");
    }
}

void Ball::setSpeedIfFinite(const lyr::Point2D& velocity, double speed, const char* what)
{
    const lyr::Point2D next = lyr::p2d::unit(velocity) * speed;
    // A product that overflows would take the ball out of the world for good.
    if (!std::isfinite(next.x()) || !std::isfinite(next.y())) {
        lyr::log::Log::ref()->warning(
            fmt::format("{0}: the ball's speed would not be a finite number: left as it is", what));
        return;
    }
    // Takes effect as the current velocity, not as a scheduled one, so limitBallSpeed() does not
    // cap it by itself.
    m_body->setCurrentTangentialVelocity(next);
}

double Ball::diameterSize() const
{
    if (!m_sprite) {
        return 0.0;
    }
    const lyr::Rect2D area = m_sprite->area();
    // Measures the upright box around all four corners, so a turned area counts as larger than its
    // side: a square of side 10 turned by 45 degrees gives about 14.1.
    double left = area[0].x(), right = area[0].x(), bottom = area[0].y(), top = area[0].y();
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, area[i].x());
        right = std::max(right, area[i].x());
        bottom = std::min(bottom, area[i].y());
        top = std::max(top, area[i].y());
    }
    return std::max(right - left, top - bottom);
}

void Ball::setDiameterSize(double diameter)
{
    if (!m_sprite) {
        return;
    }
    // Only the sprites change size here; the body's shape, and with it the radius used by
    // checkOutOfBounds(), stays as it is.
    const lyr::Point2D middle = m_sprite->middle();
    const double half = diameter / 2.0;
    const lyr::Rect2D square(middle.x() - half, middle.y() - half, middle.x() + half, middle.y() + half);
    m_sprite->setArea(square);
    if (m_overlay_sprite) {
        m_overlay_sprite->setArea(square);
    }
}

void Ball::moveTo(const lyr::Point2D& point)
{
    if (!m_body) {
        return;
    }
    m_body->setCurrentPosition(point);
    // The scheduled position is set as well, so that one scheduled earlier does not carry the ball
    // away from the point again.
    m_body->shedulePosition(point);
    synchronizeBodyWithSprite();
}

void Ball::markAsTeleported()
{
    m_teleported = true;
    m_teleport_timer.start();
}

bool Ball::canBeTeleported(double milliseconds) const
{
    // The flag is tested first because the timer means nothing until markAsTeleported() has
    // started it. Time spent paused does not count, since pause() stops this timer too.
    return !m_teleported || m_teleport_timer.elapsed() >= milliseconds;
}

void Ball::erase()
{
    // Each sprite leaves its scene while the reference is still held, as the pointer is needed for
    // the lookup and is gone after the assignment.
    leaveScene(m_sprite.get());
    m_sprite = nullptr;
    leaveScene(m_overlay_sprite.get());
    m_overlay_sprite = nullptr;
    if (m_body && m_body->world()) {
        // Queued while the world steps.
        m_body->world()->removeBody(m_body.get());
    }
    m_body = nullptr;
    // Copied: clearing an effect may reach the ball.
    const lyr::Vector<balleffects::BallEffect*> active = m_active;
    m_active.clear();
    // By now the sprites, the body and the active list are all gone, so an effect that asks the
    // ball for them while clearing gets null or an empty list.
    for (balleffects::BallEffect* running : active) {
        running->clear();
    }
}

void Ball::reset()
{
    m_active.clear();
}

void Ball::start()
{
    for (size_t i = 0; i < m_active.size(); ++i) {
        m_active[i]->start();
    }
}

void Ball::pause()
{
    m_paused = true;
    m_teleport_timer.pause();
    for (size_t i = 0; i < m_active.size(); ++i) {
        m_active[i]->pause();
    }
}

void Ball::resume()
{
    m_paused = false;
    m_teleport_timer.resume();
    for (size_t i = 0; i < m_active.size(); ++i) {
        m_active[i]->resume();
    }
}

void Ball::logUnbound(const char* what)
{
    lyr::log::Log::ref()->debug(fmt::format("game::Ball::{0}: no ball in play; nothing is started", what));
}

void Ball::activate(balleffects::BallEffect* effect)
{
    // Keeps the active list free of duplicates: replaying a running effect restarts it but neither
    // processes it twice per frame nor adds it to the scene again.
    if (std::find(m_active.begin(), m_active.end(), effect) != m_active.end()) {
        return;
    }
    m_active.push_back(effect);
    // Without a scene that lists the ball's sprite, the effect is still active and processed by
    // the frame step, but it is not added as a node.
    if (lyr::Scene* scene = listingScene(m_sprite.get())) {
        // Queued while the scene draws.
        scene->addNode(effect);
    }
}

void Ball::playEffect(const lyr::String& name)
{
    balleffects::BallEffect* found = effect(name);
    if (found == nullptr) {
        return;
    }
    if (!m_sprite) {
        logUnbound("playEffect");
        return;
    }
    found->resetEffect();
    found->start();
    activate(found);
}

picojson::value Ball::serializeActiveEffects() const
{
    picojson::array saved;
    for (const balleffects::BallEffect* running : m_active) {
        picojson::value record = running->serialize();
        // The name can only be inserted into an object, so anything else an effect returns is
        // replaced by an empty one and just its class name is saved.
        if (!record.is<picojson::object>()) {
            record = picojson::value(picojson::object());
        }
        // insert keeps a "name" the effect wrote itself.
        record.get<picojson::object>().insert({"name", picojson::value(running->metaData()->name())});
        saved.push_back(record);
    }
    return picojson::value(saved);
}

void Ball::deserializeActiveEffects(const picojson::value& effects, const lyr::Size2D& savedScreenSize)
{
    if (!effects.is<picojson::array>()) {
        return;
    }
    if (!m_sprite) {
        logUnbound("deserializeActiveEffects");
        return;
    }
    m_active.clear();
    for (const picojson::value& element : effects.get<picojson::array>()) {
        lyr::String name;
        if (element.is<picojson::object>()) {
            const picojson::object& record = element.get<picojson::object>();
            auto found = record.find("name");
            if (found != record.end() && found->second.is<std::string>()) {
                name = found->second.get<std::string>().c_str();
            }
        }
        // The lookup returns the table's single instance for the class, so two records with the
        // same name configure the same object: the later one is applied last and the effect is
        // active once.
        balleffects::BallEffect* restored = effect(name);
        if (restored == nullptr) {
            continue;
        }
        // Resetting comes before reading the record, so the saved state is applied to a reset
        // effect and is not wiped afterwards.
        restored->resetEffect();
        restored->deserialize(element, m_process, savedScreenSize);
        activate(restored);
    }
}

} // namespace game
