/*
 * Flies a rocket made of a chain of sprites along a cubic Bezier curve to its target, then flashes
 * its head as an explosion and tells the parent that it is dead. updateSprites builds the parts
 * and the body from the parent's settings and has to run before spawn, which needs the target to
 * be set, places everything and works out the flight time. From then on process computes the
 * position from elapsed time, and the trail of recent positions places the parts behind the head.
 * Flight ends in startExplosion and then die; kill cuts it short at any moment.
 */
#include "game/bombs/bombrocket.h"

#include "game/bombs/bombs.h"

#include "gl/primitiverenderer.h"
#include "log/log.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/vectorgeometry.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game::bombs
{

namespace
{

// One name for both spawn and die, so the body leaves the same group it joined.
const lyr::String& rocketGroup()
{
    static const lyr::String name("rocket");
    return name;
}

const lyr::AColor White(255, 255, 255, 0);

void takeOutOfScene(lyr::Sprite2D* sprite)
{
    lyr::Scene* scene = sprite ? sprite->scene() : nullptr;
    if (scene && scene->findLayer(sprite) >= 0) {
        scene->removeNode(sprite);
    }
}

// Out of the scene first, then the rocket's own reference is dropped, since the call may destroy
// the sprite.
void release(lyr::Sprite2D* sprite)
{
    if (sprite) {
        takeOutOfScene(sprite);
        sprite->delRef();
    }
}

/// Texture, texture rectangle and rectangle (as area) of the look.
void giveLook(lyr::Sprite2D* sprite, lyr::Sprite2D::Options* options, lyr::Texture* texture)
{
    // The texture's name is taken over only along with a texture. Without options the sprite keeps
    // its previous rectangles.
    if (options && texture) {
        sprite->setTexureName(options->Texture);
    }
    sprite->setTexture(texture);
    if (options) {
        sprite->setTextureCoordinates(options->TextureRectangle);
        sprite->setArea(options->Rectangle);
    }
}

/// The extent of the rectangle's four corners.
lyr::Size2D extent(const lyr::Rect2D& rect)
{
    // Taking the smallest and largest of all corners keeps the size from being negative when the
    // rectangle is turned or flipped.
    double x0 = rect[0].x(), x1 = x0, y0 = rect[0].y(), y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, rect[i].x());
        x1 = std::max(x1, rect[i].x());
        y0 = std::min(y0, rect[i].y());
        y1 = std::max(y1, rect[i].y());
    }
    return lyr::Size2D(x1 - x0, y1 - y0);
}

void addToScene(lyr::Scene* scene, lyr::Sprite2D* sprite, const lyr::Point2D& position)
{
    // Sprites of an earlier flight may still be listed; removing them first keeps a sprite from
    // being in a scene twice.
    takeOutOfScene(sprite);
    sprite->setMiddle(position);
    if (scene) {
        sprite->setScene(scene);
        scene->addNode(sprite);
    }
}

uint8_t channel(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

BombRocket::~BombRocket()
{
    for (SpriteWithUnderlay& part : m_parts) {
        release(part.sprite);
        release(part.underlay);
    }
    if (m_body) {
        // The world has to let go of the body before the rocket gives up its reference.
        if (lyr::p2d::World* world = m_body->world()) {
            world->removeBody(m_body);
        }
        m_body->delRef();
    }
}

// Shades the sprites, not the underlays, from the colour at the head to white about a quarter down
// the chain and back toward the colour at the tail. With 8 parts and a channel of 55, d is 2:
// parts 0 and 1 get 55 and 155, parts 3 to 7 fall from 222 to 89. Part d is not written and keeps
// the colour it has, which is white for a new sprite. New parts stay white until the next call.
void BombRocket::setColor(const lyr::AColor& color)
{
    const int n = static_cast<int>(m_parts.size());
    if (n == 0) {
        return;
    }
    const int d = std::max(1, n / 4);
    const int c[3] = {color.r(), color.g(), color.b()};
    for (int i = 0; i < d && i < n; ++i) {
        int v[3];
        for (int k = 0; k < 3; ++k) {
            v[k] = c[k] + i * (255 - c[k]) / d;
        }
        m_parts[i].sprite->setColor(lyr::AColor(channel(v[0]), channel(v[1]), channel(v[2]), 0));
    }
    for (int j = d + 1; j < n; ++j) {
        const int h = j - d;
        int v[3];
        for (int k = 0; k < 3; ++k) {
            v[k] = 255 + h * (c[k] - 255) / (n - d);
        }
        m_parts[j].sprite->setColor(lyr::AColor(channel(v[0]), channel(v[1]), channel(v[2]), 0));
    }
}

void BombRocket::updateSprites()
{
    if (!m_parent) {
        return;
    }
    const lyr::Vector<unsigned int>& counts = m_parent->partCount();
    const unsigned int looks = m_parent->rocketPartOptionCount();
    // Each group uses two neighbouring looks, hence one look more than groups. With too few,
    // everything stays as it was.
    if (looks < counts.size() + 1) {
        lyr::log::Log::ref()->warning(fmt::format("Bomb rockets need {0} part looks for {1} part groups, got {2}",
                                                  counts.size() + 1, counts.size(), looks),
                                      __FILE__, __LINE__);
        return;
    }
    size_t total = 0;
    for (unsigned int count : counts) {
        total += count;
    }
    // Parts are added and removed at the tail only, so the remaining sprites are reused along with
    // their colour.
    while (m_parts.size() > total) {
        release(m_parts.back().sprite);
        release(m_parts.back().underlay);
        m_parts.pop_back();
    }
    while (m_parts.size() < total) {
        SpriteWithUnderlay part;
        part.sprite = new lyr::Sprite2D();
        part.sprite->addRef();
        part.sprite->setColor(White);
        part.underlay = new lyr::Sprite2D();
        part.underlay->addRef();
        part.underlay->setColor(White);
        m_parts.push_back(part);
    }
    size_t index = 0;
    for (unsigned int group = 0; group < counts.size(); ++group) {
        for (unsigned int i = 0; i < counts[group]; ++i, ++index) {
            // The underlay wears the look before the sprite's own. With groups of 1 and 3 parts,
            // part 0 gets look 1 over look 0, and parts 1 to 3 get look 2 over look 1.
            giveLook(m_parts[index].sprite, m_parent->rocketPartOption(group + 1),
                     m_parent->rocketPartTexture(group + 1));
            giveLook(m_parts[index].underlay, m_parent->rocketPartOption(group), m_parent->rocketPartTexture(group));
        }
    }
    m_head_rect = m_parent->rocketPartOption(1)->Rectangle;
    // One place more than there are parts, because process inserts the new point before it drops
    // the oldest.
    m_trail.reserve(total + 1);
    if (!m_body) {
        m_body = new lyr::p2d::Body();
        m_body->addRef();
    }
    const lyr::Size2D size = extent(m_parent->rocketPartOption(0)->Rectangle);
    // The circle takes the larger side of the head's underlay as its diameter: a look of 20 by 30
    // gives a radius of 15.
    m_body->setShape(new lyr::p2d::Circle(lyr::Point2D(0, 0), std::max(size.width, size.height) / 2));
}

void BombRocket::spawn(lyr::Scene* scene, lyr::p2d::World* world, const lyr::Point2D& position,
                       const lyr::Point2D& direction)
{
    m_alive = true;
    m_exploding = false;
    m_flight_timer.start();
    m_p0 = position;
    if (m_body) {
        m_body->setCurrentPosition(position);
        m_body->setCurrentTangentialVelocity(lyr::Point2D(0, 0));
        if (world) {
            m_body->setWorld(world);
            world->addBodyToGroup(rocketGroup(), m_body);
        }
    }
    m_trail.clear();
    m_trail.push_back(position);
    if (!m_parts.empty()) {
        // An explosion may have left the head with its underlay's area.
        m_parts[0].sprite->setArea(m_head_rect);
        m_parts[0].underlay->setAngle(0);
    }
    // All underlays go in before the first sprite, and both from tail to head, which makes the
    // head's sprite the last one added.
    for (size_t i = m_parts.size(); i-- > 0;) {
        addToScene(scene, m_parts[i].underlay, position);
    }
    for (size_t i = m_parts.size(); i-- > 0;) {
        addToScene(scene, m_parts[i].sprite, position);
    }
    buildBezierCurve(direction);
    double length = getBezierLength();
    const double speed = m_parent ? m_parent->defaultRocketSpeed() : 0.0;
    // Speed is in units per second and the flight time in milliseconds: a length of 600 at speed
    // 300 takes 2000 ms. A speed of 1 or less does not divide, so the length itself counts as
    // seconds.
    if (speed > 1) {
        length /= speed;
    }
    m_flight_time = length * 1000.0;
    // A curve of huge or undefined points lands at once.
    if (!(m_flight_time >= 0.001) || !std::isfinite(m_flight_time)) {
        m_flight_time = 0.001;
    }
}

void BombRocket::process()
{
    if (!m_alive || !m_parent || m_parent->isPaused()) {
        return;
    }
    // Position and angle follow from elapsed time, not from steps added up, so a skipped frame
    // does not alter the path or the moment of arrival.
    const double e = m_flight_timer.elapsed();
    const double period = m_parent->rocketHeadRotationPeriod();
    if (!m_parts.empty()) {
        const double angle = period > 0 ? e / period * 2 * M_PI : 0.0;
        m_parts[0].underlay->setAngle(std::isfinite(angle) ? angle : 0.0);
    }
    if (m_exploding) {
        const double x = m_explosion_timer.elapsed();
        const double time = m_parent->explosionTime();
        // An undefined time ends the explosion too: the volley must end.
        if (!(x <= time)) {
            die(false);
            return;
        }
        if (m_parts.empty()) {
            return;
        }
        const unsigned int transitions = m_parent->explosionTransitionCount();
        // Counts the half-periods of the flash. With 1000 ms and 4 transitions a step is 250 ms;
        // rounding puts the first change at 125 ms and the next at 375. On even counts the head
        // takes the area of its underlay, on odd ones its own.
        const double k = transitions > 0 && time > 0 ? std::round(x / (time / transitions)) : 0.0;
        lyr::Sprite2D* head = m_parts[0].sprite;
        if (std::fmod(k, 2.0) != 0.0) {
            head->setArea(m_head_rect);
        } else {
            head->setArea(m_parts[0].underlay->area());
        }
        head->setMiddle(m_trail.empty() ? m_target : m_trail[0]);
        return;
    }
    const lyr::Point2D p = e >= m_flight_time ? m_target : bezierPoint(e / m_flight_time);
    if (m_body) {
        m_body->setCurrentPosition(p);
    }
    // Arrived counts as near: with a proximity of 0 (or undefined) the rocket would wait at its target for ever.
    if (lyr::p2d::modulo(p - m_target) < m_parent->hitProximity() || e >= m_flight_time) {
        // Comes before the trail is updated, so the impact point still becomes its first entry;
        // the explosion is centred there. The changed flag also makes the last line place the head
        // alone.
        startExplosion();
    }
    // The newest point is in front, one for each call, so part i stands where the head was i calls
    // ago.
    m_trail.insert(m_trail.begin(), p);
    if (m_trail.size() > m_parts.size()) {
        m_trail.pop_back();
    }
    placeParts(m_exploding ? std::min<size_t>(1, m_parts.size()) : m_parts.size());
}

void BombRocket::startExplosion()
{
    m_exploding = true;
    m_explosion_timer.start();
    m_parent->playImpactSound();
    if (m_body) {
        m_body->setCurrentTangentialVelocity(lyr::Point2D(0, 0));
    }
    // Only the head is shown exploding, so the rest leave the scene now and die(false) has just
    // part 0 to remove.
    for (size_t i = 1; i < m_parts.size(); ++i) {
        takeOutOfScene(m_parts[i].sprite);
        takeOutOfScene(m_parts[i].underlay);
    }
}

void BombRocket::placeParts(size_t count)
{
    if (m_trail.empty()) {
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        // Early in the flight the trail is shorter than the chain, and the parts without a point
        // of their own wait at the oldest one. count must not exceed the number of parts.
        const lyr::Point2D& point = i < m_trail.size() ? m_trail[i] : m_trail.back();
        m_parts[i].sprite->setMiddle(point);
        m_parts[i].underlay->setMiddle(point);
    }
}

void BombRocket::die(bool allParts)
{
    // The flags drop before the parent is told, so it finds a dead rocket if it asks, and a kill
    // from within that call does nothing.
    m_alive = false;
    m_exploding = false;
    if (m_parent) {
        m_parent->onRocketDeath();
    }
    if (m_body) {
        if (lyr::p2d::World* world = m_body->world()) {
            world->removeBodyFromGroup(rocketGroup(), m_body);
        }
    }
    const size_t count = allParts ? m_parts.size() : std::min<size_t>(1, m_parts.size());
    for (size_t i = 0; i < count; ++i) {
        takeOutOfScene(m_parts[i].sprite);
        takeOutOfScene(m_parts[i].underlay);
    }
}

void BombRocket::kill()
{
    // The check keeps the parent from being told twice about one flight. All parts are removed,
    // since in flight they are all still in the scene.
    if (m_alive) {
        die(true);
    }
}

// Changes the flags alone: the parent is not told, and the sprites and the body stay where they
// are.
void BombRocket::markAsDead()
{
    m_alive = false;
    m_exploding = false;
}

void BombRocket::pause()
{
    if (m_exploding) {
        m_explosion_timer.pause();
    }
    m_flight_timer.pause();
}

void BombRocket::resume()
{
    if (m_exploding) {
        m_explosion_timer.resume();
    }
    // A rocket that has not flown yet has no running clock to take up again.
    if (m_flight_timer.started()) {
        m_flight_timer.resume();
    }
}

void BombRocket::renderDebugShape()
{
    if (!m_alive || !m_body || m_parts.empty()) {
        return;
    }
    lyr::Scene* scene = m_parts[0].sprite->scene();
    lyr::Renderer* renderer = scene ? scene->renderer() : nullptr;
    // Any other shape is not drawn.
    const auto* circle = dynamic_cast<const lyr::p2d::Circle*>(m_body->currentShape());
    if (renderer && renderer->render() && circle) {
        renderer->render()->circle(scene, circle->center(), circle->radius(), lyr::AColor(0, 255, 0, 0), 8);
    }
}

// The cubic Bezier formula: t = 0 gives the start, t = 1 the target, and at 0.5 the four points
// weigh 1/8, 3/8, 3/8 and 1/8.
lyr::Point2D BombRocket::bezierPoint(double t) const
{
    const double s = 1 - t;
    return m_p0 * (s * s * s) + m_p1 * (3 * s * s * t) + m_p2 * (3 * s * t * t) + m_target * (t * t * t);
}

lyr::Point2D BombRocket::bezierDerivativePoint(double t) const
{
    const double s = 1 - t;
    return ((m_p1 - m_p0) * (s * s) + (m_p2 - m_p1) * (2 * t * s) + (m_target - m_p2) * (t * t)) * 3.0;
}

// Turns the parent's pivot vectors into the inner control points. A pivot's x runs sideways from
// the line to the target, on a side chosen by the sign of direction.x; its y runs along that line,
// forward if direction.x is positive, backward if not. From (0, 0) to (100, 0) with a positive
// direction.x, a start pivot of (30, 20) gives (20, -30).
void BombRocket::buildBezierCurve(const lyr::Point2D& direction)
{
    const lyr::Point2D u = lyr::p2d::unit(m_target - m_p0);
    const lyr::Point2D n = direction.x() > 0 ? lyr::Point2D(u.y(), -u.x()) : lyr::Point2D(-u.y(), u.x());
    const auto rotated = [&n](const lyr::Point2D& v) {
        return lyr::Point2D(v.x() * n.x() - v.y() * n.y(), v.x() * n.y() + v.y() * n.x());
    };
    const lyr::Point2D start = m_parent ? m_parent->bezierStartPivotVector() : lyr::Point2D(0, 0);
    const lyr::Point2D end = m_parent ? m_parent->bezierEndPivotVector() : lyr::Point2D(0, 0);
    m_p1 = m_p0 + rotated(start);
    m_p2 = m_target + rotated(end);
    // Keeps the control point that lies less far along the line first, so the curve does not
    // double back between them.
    if (lyr::p2d::scalar(m_p1 - m_p0, u) > lyr::p2d::scalar(m_p2 - m_p0, u)) {
        std::swap(m_p1, m_p2);
    }
}

// Integrates the length of the derivative by Simpson's rule over 8 intervals, weighting start,
// middle and end 1, 4, 1. For a constant 600 the sum is 28800, and divided by 48 that gives 600
// again.
double BombRocket::getBezierLength() const
{
    constexpr int Intervals = 8;
    constexpr double Step = 1.0 / Intervals;
    double sum = 0.0;
    for (int i = 0; i < Intervals; ++i) {
        const double a = i * Step;
        sum += lyr::p2d::modulo(bezierDerivativePoint(a)) + 4 * lyr::p2d::modulo(bezierDerivativePoint(a + Step / 2)) +
               lyr::p2d::modulo(bezierDerivativePoint(a + Step));
    }
    return sum / (6 * Intervals);
}

// Sets the four points and nothing else: the flight time is not recomputed, and a later spawn
// keeps only the target.
void BombRocket::setCurve(const lyr::Point2D& p0, const lyr::Point2D& p1, const lyr::Point2D& p2,
                          const lyr::Point2D& p3)
{
    m_p0 = p0;
    m_p1 = p1;
    m_p2 = p2;
    m_target = p3;
}

} // namespace game::bombs
