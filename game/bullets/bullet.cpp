/*
 * Flies a bullet as a physics body and shows it with one sprite, or with three for a long bullet
 * made of top, middle and bottom. Settings give it its look and collision shape, init places it in
 * the scene and the world, and start runs its timer. Each call of process computes the velocity
 * for the bullet's age, gives the behaviour its turn, passes the velocity to the body and lays the
 * sprites on the body's position. The body is the source of the position, and the sprites follow
 * it. A killed or reset bullet ignores process, pause and resume until init brings it back.
 */
#include "game/bullets/bullet.h"

#include "game/bullets/bulletbehaviour.h"
#include "game/bullets/bullettypesettings.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/forces.h"
#include "p2d/vectorgeometry.h"
#include "p2d/world.h"
#include "gl/primitiverenderer.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <algorithm>
#include <cmath>

namespace game::bullets
{

namespace
{

/// Gives the sprite a part's texture, texture rectangle and colour. The texture is also named, so that the sprite
/// finds it again in its renderer's default tree when it joins a scene.
void giveLook(lyr::Sprite2D* sprite, lyr::Texture* texture, const lyr::Sprite2D::Options* options,
              const lyr::AColor& colour)
{
    if (options && texture) {
        sprite->setTexureName(options->Texture);
    }
    sprite->setTexture(texture);
    // Without options the sprite keeps the texture rectangle it already had.
    if (options) {
        sprite->setTextureCoordinates(options->TextureRectangle);
    }
    sprite->setColor(colour);
}

double bulletPartHeight(const lyr::Sprite2D* sprite)
{
    return sprite->area().height();
}

void takeOutOfScene(lyr::Sprite2D* sprite)
{
    // A part that addWhenTextured left out has no scene, so there is nothing to remove.
    if (lyr::Scene* scene = sprite->scene()) {
        scene->removeNode(sprite);
    }
}

/// A part whose look was not found is never drawn untextured: it stays out of the scene.
void addWhenTextured(lyr::Scene* scene, lyr::Sprite2D* sprite, const lyr::Texture* texture)
{
    if (scene && texture) {
        scene->addNode(sprite);
    }
}

} // namespace

Bullet::Bullet()
    : m_main(new lyr::Sprite2D()), m_top(new lyr::Sprite2D()), m_bottom(new lyr::Sprite2D()),
      m_body(new lyr::p2d::Body())
{
    // The bullet holds its own reference to each sprite and to the body until its destructor. That
    // keeps them alive when kill takes them out of the scene and the world, so the same bullet can
    // be placed again with init.
    m_main->addRef();
    m_top->addRef();
    m_bottom->addRef();
    m_body->addRef();
}

Bullet::~Bullet()
{
    deleteBehaviour();
    if (m_follower) {
        // The world may keep the body after the bullet is gone: its moves must not reach this bullet.
        m_body->removeMoveListener(m_follower);
    }
    m_body->delRef();
    m_bottom->delRef();
    m_top->delRef();
    m_main->delRef();
}

void Bullet::initFromSettings(BulletTypeSettings* settings)
{
    deleteBehaviour();
    // Null settings only drop the behaviour; look, shape and the earlier settings stay.
    if (!settings) {
        return;
    }
    m_three_part = settings->three_part;
    if (!m_three_part) {
        giveLook(m_main, settings->main_texture, settings->main_options, settings->colour);
        const lyr::Rect2D area = settings->main_options ? settings->main_options->Rectangle : lyr::Rect2D();
        m_main->setArea(area);
        m_main->moveTo(lyr::Point2D(0, 0));
        // The circle fits inside the picture: an area of 20 by 30 gives a radius of 10.
        const double radius = std::min(area.width() / 2, area.height() / 2);
        m_body->setShape(new lyr::p2d::Circle(lyr::Point2D(0, 0), radius));
    } else {
        const double w = settings->width;
        const double l = settings->length;
        giveLook(m_main, settings->main_texture, settings->main_options, settings->colour);
        giveLook(m_top, settings->top_texture, settings->top_options, settings->colour);
        giveLook(m_bottom, settings->bottom_texture, settings->bottom_options, settings->colour);
        const double topHeight = settings->top_options ? settings->top_options->Rectangle.height() : 0.0;
        const double bottomHeight = settings->bottom_options ? settings->bottom_options->Rectangle.height() : 0.0;
        m_top->setArea(lyr::Rect2D(0, 0, w, topHeight));
        m_bottom->setArea(lyr::Rect2D(0, 0, w, bottomHeight));
        // Centred on the origin with the length along y, the same layout that placeParts uses at
        // angle 0.
        m_body->setShape(new lyr::p2d::Rectangle(lyr::Rect2D(-w / 2, -l / 2, w / 2, l / 2)));
    }
    m_body->setCurrentPosition(lyr::Point2D(0, 0));
    // Added once and kept when the bullet gets new settings: a second listener would shift the
    // sprites twice for each move. It reads m_three_part when called, so one listener serves both
    // kinds of bullet.
    if (!m_follower) {
        m_follower = new lyr::p2d::LambdaMovementDeltaListener<lyr::Point2D>([this](const lyr::Point2D& delta) {
            if (m_three_part) {
                m_top->moveBy(delta);
                m_main->moveBy(delta);
                m_bottom->moveBy(delta);
            } else {
                m_main->moveBy(delta);
            }
        });
        m_body->addMoveListener(m_follower);
    }
    // The pointer is kept and not owned: placing, drawing and isDeflectable read it later, so the
    // settings must live as long as the bullet uses them.
    m_settings = settings;
}

// Lays the three parts end to end along the bullet's axis, turned by the angle around the centre.
// With length 100, a top of 20 and a bottom of 10, h is 50: at angle 0 the top's centre lies at
// +40, the bottom's at -45 and the middle's at -5, so the middle spans -40 to 30 and meets both
// ends. The heights come from the sprites, so their areas must be set before this is called.
void Bullet::placeParts(const lyr::Point2D& centre, double angle) const
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double h = m_settings ? m_settings->length / 2 : 0.0;
    const double top = bulletPartHeight(m_top);
    const double bottom = bulletPartHeight(m_bottom);
    const double d = (bottom - top) / 2;
    m_top->moveTo(centre + lyr::Point2D(-s * (h - top / 2), c * (h - top / 2)));
    m_bottom->moveTo(centre + lyr::Point2D(s * (h - bottom / 2), -c * (h - bottom / 2)));
    m_main->moveTo(centre + lyr::Point2D(-s * d, c * d));
}

void Bullet::init(GameplayProcess* parent, const lyr::Point2D& position, const BulletSpeed& speed, double angle)
{
    m_parent = parent;
    m_body->setCurrentPosition(position);
    m_body->setCurrentAngle(angle);
    lyr::Sprite2D* player = parent ? parent->playerSprite() : nullptr;
    lyr::Scene* scene = player ? player->scene() : nullptr;
    if (!m_three_part) {
        m_main->moveTo(position);
        // A single sprite is never turned; the angle goes to the body alone.
        m_main->setAngle(0);
        addWhenTextured(scene, m_main, m_settings ? m_settings->main_texture : nullptr);
    } else {
        const double w = m_settings ? m_settings->width : 0.0;
        const double h = m_settings ? m_settings->length / 2 : 0.0;
        const double top = bulletPartHeight(m_top);
        const double bottom = bulletPartHeight(m_bottom);
        // A reused bullet still has the angle of its last flight, so the parts are laid out
        // unturned and get the new angle once they are in place.
        m_top->setAngle(0);
        m_main->setAngle(0);
        m_bottom->setAngle(0);
        // The middle fills what the ends leave of the length: 100 with ends of 20 and 10 leaves
        // 70.
        m_main->setArea(lyr::Rect2D(position.x() - w / 2, position.y() - h + bottom, position.x() + w / 2,
                                    position.y() + h - top));
        placeParts(position, angle);
        m_top->setAngle(angle);
        m_bottom->setAngle(angle);
        m_main->setAngle(angle);
        m_body->setCurrentAngle(angle);
        addWhenTextured(scene, m_top, m_settings ? m_settings->top_texture : nullptr);
        addWhenTextured(scene, m_main, m_settings ? m_settings->main_texture : nullptr);
        addWhenTextured(scene, m_bottom, m_settings ? m_settings->bottom_texture : nullptr);
    }
    if (parent && parent->world()) {
        parent->addBodyToWorldGroup("bullet", m_body);
    }
    m_speed = speed;
    m_dead = false;
    m_graze.reset();
    // Any behaviour from before is dropped here, so setBehaviour and restoreInnerState have to
    // come after init.
    deleteBehaviour();
}

void Bullet::start(GameplayProcess* parent)
{
    m_parent = parent;
    m_timer.start();
    if (m_behaviour) {
        m_behaviour->resume();
    }
    Game* game = parent ? parent->game() : nullptr;
    // A bullet started during a pause must not age: everything is started and then paused at once,
    // so that the next resume finds it in the same state as the other bullets.
    if (game && game->isPaused()) {
        m_timer.pause();
        m_graze.pause();
        if (m_behaviour) {
            m_behaviour->pause();
        }
    }
}

void Bullet::process()
{
    if (m_dead) {
        return;
    }
    // The start offset lets a restored bullet go on at the age it had, so a periodic speed
    // continues from the same point of its cycle.
    const double t = m_timer.elapsed() + m_start_time;
    lyr::Point2D v = m_speed.compute(t);
    if (m_behaviour) {
        m_behaviour->process(v, this);
    }
    // The body's collision samples are built again at the start of every step: a bullet whose speed stays (most
    // do) does not rebuild them a frame ahead for nothing.
    if (!(v == m_body->tangentialVelocity())) {
        m_body->setCurrentTangentialVelocity(v);
    }
    const lyr::Point2D position = m_body->position();
    if (m_parent) {
        m_graze.process(m_parent, position, m_parent->playerBodyPosition());
    }
    if (!m_three_part) {
        // The listener has already shifted the sprite by the body's moves; the absolute move keeps
        // small errors from adding up.
        m_main->moveTo(position);
        return;
    }
    const lyr::Point2D u = lyr::p2d::unit(v);
    // When findAngle has no result, the parts are laid out at angle 0 and do not keep the last
    // one.
    const double theta = lyr::findAngle(u.x(), -u.y()).valueOr(0.0);
    placeParts(position, theta);
    // A bullet flying straight keeps its angle: its parts are not turned again, nor its body.
    if (theta != m_main->angle() || theta != m_top->angle() || theta != m_bottom->angle()) {
        m_top->setAngle(theta);
        m_bottom->setAngle(theta);
        m_main->setAngle(theta);
    }
    // Compared apart from the sprites, as the two can differ. Exact comparison is enough, because
    // an unchanged velocity computes to the same angle.
    if (theta != m_body->angle()) {
        m_body->setCurrentAngle(theta);
    }
}

void Bullet::pause()
{
    if (m_dead) {
        return;
    }
    m_timer.pause();
    m_graze.pause();
    if (m_behaviour) {
        m_behaviour->pause();
    }
}

void Bullet::resume()
{
    if (m_dead) {
        return;
    }
    m_timer.resume();
    m_graze.resume();
    if (m_behaviour) {
        m_behaviour->resume();
    }
}

// Takes the bullet out of the scene and the world but keeps the objects for reuse. The behaviour
// is deleted as well, so one that kills its own bullet must not touch its members afterwards.
void Bullet::kill()
{
    if (m_dead) {
        return;
    }
    takeOutOfScene(m_main);
    if (m_three_part) {
        takeOutOfScene(m_top);
        takeOutOfScene(m_bottom);
    }
    if (lyr::p2d::World* world = m_body->world()) {
        world->removeBody(m_body);
    }
    m_dead = true;
    deleteBehaviour();
}

// Clears only the bullet's own state. Unlike kill, it leaves the sprites in their scene and the
// body in its world, so the caller has to deal with those.
void Bullet::reset()
{
    m_dead = true;
    m_graze.reset();
    deleteBehaviour();
}

lyr::Point2D Bullet::position() const
{
    return m_body->position();
}

// For a single sprite this stays at the 0 set by init, since process returns before it turns
// anything.
double Bullet::angle() const
{
    return m_main->angle();
}

bool Bullet::isDeflectable() const
{
    return m_settings != nullptr && m_settings->deflectable;
}

// Moves the body only; for a live bullet, process lays the sprites on the new position at its next
// call.
void Bullet::setCurrentPosition(const lyr::Point2D& position) const
{
    m_body->setCurrentPosition(position);
}

void Bullet::setConstantSpeed(const lyr::Point2D& velocity)
{
    m_speed.constant_part = velocity;
    // With no amplitude the periodic part adds nothing, so period and phase just get plain values.
    m_speed.amplitude = lyr::Point2D(0, 0);
    m_speed.period_part = lyr::Point2D(1, 1);
    m_speed.initial_phase_part = lyr::Point2D(0, 0);
}

// Takes ownership: the behaviour must come from new, because deleteBehaviour frees it. Null leaves
// the bullet without one.
void Bullet::setBehaviour(BulletBehaviour* behaviour)
{
    // Without this check, setting the current behaviour again would delete it and then store the
    // dangling pointer.
    if (behaviour == m_behaviour) {
        return;
    }
    deleteBehaviour();
    m_behaviour = behaviour;
}

void Bullet::deleteBehaviour()
{
    delete m_behaviour;
    // Cleared so that repeated calls, such as kill followed by the destructor, do not delete
    // twice.
    m_behaviour = nullptr;
}

game::BulletState Bullet::currentState() const
{
    game::BulletState state;
    // The age includes the offset: a bullet restored at 1500 whose timer shows 200 reports 1700,
    // which can be given to setStartTime of a new bullet.
    state.initial_time = m_timer.elapsed() + m_start_time;
    state.position = m_body->position();
    state.constant_part = m_speed.constant_part;
    state.amplitude = m_speed.amplitude;
    state.period_part = m_speed.period_part;
    state.initial_phase_part = m_speed.initial_phase_part;
    return state;
}

picojson::value Bullet::serializeInnerState() const
{
    if (!m_behaviour) {
        return picojson::value();
    }
    picojson::value state = m_behaviour->serialize();
    // A behaviour may have nothing to save; it still gets an object, because restoreInnerState
    // needs the name to build it again. A name the behaviour wrote itself is kept.
    if (!state.is<picojson::object>()) {
        state = picojson::value(picojson::object());
    }
    picojson::object& object = state.get<picojson::object>();
    if (object.find("name") == object.end()) {
        object["name"] = picojson::value(std::string(m_behaviour->name()));
    }
    return state;
}

void Bullet::restoreInnerState(GameplayProcess* parent, const picojson::value& state,
                               const lyr::Size2D& savedScreenSize)
{
    // The null saved for a bullet without a behaviour ends here. This and a missing, non-string or
    // empty name leave the current behaviour alone.
    if (!state.is<picojson::object>()) {
        return;
    }
    const picojson::object& object = state.get<picojson::object>();
    const auto name = object.find("name");
    const std::string kind =
        name != object.end() && name->second.is<std::string>() ? name->second.get<std::string>() : std::string();
    if (kind.empty()) {
        return;
    }
    deleteBehaviour();
    m_behaviour = makeBulletBehaviour(kind, parent);
    // When nothing could be made for the name, the old behaviour is already gone and the bullet
    // flies by its speed alone.
    if (m_behaviour) {
        m_behaviour->restore(state, savedScreenSize);
    }
}

void Bullet::tryRenderDebugOverlay() const
{
    // Draws the collision shape, not the picture, and only while the main sprite is in a scene.
    lyr::Scene* scene = m_dead ? nullptr : m_main->scene();
    lyr::Renderer* renderer = scene ? scene->renderer() : nullptr;
    lyr::PrimitiveRenderer* primitives = renderer ? renderer->render() : nullptr;
    if (!primitives) {
        return;
    }
    const lyr::AColor red(255, 0, 0, 0);
    if (m_three_part) {
        if (const auto* shape = dynamic_cast<const lyr::p2d::Rectangle*>(m_body->currentShape())) {
            primitives->rectangle(scene, shape->rect(), red);
        }
    } else if (const auto* shape = dynamic_cast<const lyr::p2d::Circle*>(m_body->currentShape())) {
        primitives->circle(scene, shape->center(), shape->radius(), red, 8);
    }
}

} // namespace game::bullets
