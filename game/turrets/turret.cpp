/*
 * Runs one turret through a repeating cycle: wait for the shoot interval, start the fire animation
 * and sound, wait for the kind's shoot delay, then spawn the bullets and begin waiting again.
 * init() places the turret and must come before load(), because it clears the carried-over time;
 * start() then sets the shoot timer going. The firing flag tells process() which of the two timers
 * to look at. The switch back to the idle animation follows the end of the fire animation,
 * independently of the volley. The renderer, the player and the bullet registry are looked up
 * through the parent when needed, and a missing one skips the work that depends on it.
 */
#include "game/turrets/turret.h"

#include "game/bullets/bulletregistry.h"
#include "game/countbound.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/progressstatus.h"
#include "game/turrets/turretoptions.h"
#include "game/turrets/turrets.h"

#include "animations/animationsanimation.h"
#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "core/color.h"
#include "custom/customobject.h"
#include "gl/primitiverenderer.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/vectorgeometry.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

namespace game::turrets
{

namespace
{

const lyr::String& turretGroup()
{
    static const lyr::String name("turret");
    return name;
}

lyr::animations::Instance* newInstance(lyr::Sprite2D* sprite)
{
    auto* instance = new lyr::animations::Instance();
    // The turret keeps this reference for its whole life and releases it in the destructor, so
    // removing the instance from the renderer's list does not end it.
    instance->addRef();
    instance->setObject(sprite);
    instance->disableStateRestoringOnFinish();
    return instance;
}

void removeFrom(lyr::animations::Animations* animations, lyr::animations::Instance* instance)
{
    // The lookup makes removal repeatable: an instance that was not added, or has already been
    // taken out, is passed over.
    if (animations && instance && animations->find(instance) >= 0) {
        animations->remove(instance);
    }
}

// Copies a property into the field only when the object has it. Otherwise the field keeps its
// value, so the caller has to set the default first.
template <typename T>
void readProperty(const lyr::db::custom::Object* object, const char* name, T& field)
{
    const lyr::Maybe<T> value = object->getProperty<T>(name);
    if (value.exists()) {
        field = value.value();
    }
}

} // namespace

Turret::Turret() : m_body(new lyr::p2d::Body()), m_sprite(new lyr::Sprite2D()), m_shoot_sound("sounds/turret_fire")
{
    m_body->addRef();
    m_sprite->addRef();
    m_idle = newInstance(m_sprite);
    m_fire = newInstance(m_sprite);
}

Turret::~Turret()
{
    // The renderer is reached through the parent, so a parent that is set must still be alive when
    // the turret is destroyed.
    lyr::animations::Animations* animations = renderer() ? renderer()->animations() : nullptr;
    removeFrom(animations, m_idle);
    removeFrom(animations, m_fire);
    m_idle->delRef();
    m_fire->delRef();
    m_sprite->delRef();
    m_body->delRef();
}

lyr::Renderer* Turret::renderer() const
{
    Game* game = m_parent ? m_parent->game() : nullptr;
    return game ? game->renderer() : nullptr;
}

const lyr::String& Turret::name() const
{
    return m_sprite->objectName();
}

void Turret::leave()
{
    lyr::animations::Animations* animations = renderer() ? renderer()->animations() : nullptr;
    removeFrom(animations, m_idle);
    removeFrom(animations, m_fire);
    lyr::Scene* scene = m_sprite->scene();
    // Having a scene is not the same as being in it: init() sets the scene before it adds the
    // node. The layer lookup tells the two apart.
    if (scene && scene->findLayer(m_sprite) >= 0) {
        scene->removeNode(m_sprite);
    }
    if (m_body->world()) {
        m_body->world()->removeBody(m_body);
    }
    m_current = nullptr;
    m_firing = false;
    // With no kind, process() returns at once, so a turret out of play does not fire until init()
    // places it again.
    m_kind = nullptr;
}

void Turret::init(lyr::db::custom::Object* object, lyr::p2d::World* world, Turrets* parent, lyr::Scene* scene,
                  const lyr::Point2D& position, TurretOptions* kind)
{
    // The parent is set before leave() because leave() finds the renderer's animation list through
    // it.
    m_parent = parent;
    leave();
    m_kind = kind;
    m_firing = false;

    // The scene first: joining a scene with another renderer makes the sprite's links let go of what they hold.
    if (scene) {
        m_sprite->setScene(scene);
    }
    m_sprite->setObjectName(object->objectName());
    lyr::Texture* texture = object->texture();
    Game* game = parent ? parent->game() : nullptr;
    // An object loaded without a renderer names its picture only by its options.
    if (!texture && game && game->renderer()) {
        texture = game->fetchSpriteOptionsByName(object->options()).second;
    }
    m_sprite->setTexture(texture);
    m_sprite->setTextureCoordinates(object->textureCoordinates());
    m_sprite->setArea(object->area());
    m_sprite->setColor(object->color());
    m_sprite->moveTo(position);
    if (scene) {
        scene->addNode(m_sprite);
    }

    // Both instances outlive a placement, so callbacks and the finished mark from the last one are
    // cleared before the new kind's animations go in.
    m_idle->clearCallbacks();
    m_idle->clearFinished();
    m_idle->setAnimation(kind->idleAnimation());
    m_fire->clearCallbacks();
    m_fire->clearFinished();
    m_fire->setAnimation(kind->fireAnimation());
    m_current = m_idle;
    if (lyr::Renderer* r = renderer(); r && r->animations()) {
        // Only the idle instance joins the list here; the fire instance is added by startFiring()
        // for each volley.
        r->animations()->add(m_idle);
    }

    m_body->setShape(new lyr::p2d::Circle(lyr::Point2D(0.0, 0.0), kind->collisionRadius()));
    m_body->setFixed(true);
    m_body->setWeight(lyr::p2d::Weight::infinite());
    // The circle is centred on the body's origin, so this position is its centre. With the
    // sprite's first corner at (100, 50) and a collision offset of (20, 20), the centre is at
    // (120, 70).
    m_body->setCurrentPosition(m_sprite->area()[0] + kind->collisionOffset());
    if (world) {
        world->addBodyToGroup(turretGroup(), m_body);
    }

    // The same turret can be placed more than once, so every firing value goes back to its default
    // before the properties are read. Without this a property missing from the new object would
    // keep the previous object's value.
    m_initial_time = 0.0;
    m_bullet_count = 0;
    m_shoot_interval = 0.0;
    m_bullet_type = 0;
    m_shoot_speed = 0.0;
    m_shoot_spread = 0.0;
    readProperty(object, "shoot_interval", m_shoot_interval);
    readProperty(object, "shoot_speed", m_shoot_speed);
    readProperty(object, "shoot_spread", m_shoot_spread);
    // Each volley spawns every bullet at once: a count beyond the bound leaves the turret silent.
    const lyr::Maybe<unsigned int> count = object->getProperty<unsigned int>("bullet_count");
    if (count.exists() && countWithinBound(fmt::format("Turret {0}, bullet_count", std::string(object->objectName())),
                                           count.value(), MaxBulletCount)) {
        m_bullet_count = count.value();
    }
    const lyr::Maybe<lyr::String> type = object->getProperty<lyr::String>("bullet_type");
    GameplayProcess* process = game ? game->gameplayProcess() : nullptr;
    if (type.exists() && process && process->bulletRegistry()) {
        m_bullet_type = process->bulletRegistry()->bulletHash(type.value());
    }
    m_shoot_sound = kind->shootSound();
    // The schema gives every object the property; its empty default keeps the kind's sound.
    const lyr::Maybe<lyr::String> sound = object->getProperty<lyr::String>("shoot_sound");
    if (sound.exists() && !sound.value().empty()) {
        m_shoot_sound = sound.value();
    }
}

void Turret::start()
{
    // The carried-over time is left alone, so a loaded turret continues its wait. With 400 ms
    // loaded and an interval of 1000, the first firing starts 600 ms from here.
    m_firing = false;
    m_shoot_timer.start();
}

void Turret::pause()
{
    if (m_current) {
        m_current->pause();
    }
    m_shoot_timer.pause();
    // The delay timer matters only between the start of firing and the volley, so it is paused and
    // resumed only in that phase.
    if (m_firing) {
        m_delay_timer.pause();
    }
}

void Turret::resume()
{
    if (m_current) {
        m_current->resume();
    }
    m_shoot_timer.resume();
    if (m_firing) {
        m_delay_timer.resume();
    }
}

void Turret::process()
{
    if (m_bullet_count == 0 || !m_kind) {
        return;
    }
    if (!m_firing) {
        if (m_shoot_timer.elapsed() + m_initial_time >= m_shoot_interval) {
            startFiring();
        }
    } else if (m_delay_timer.elapsed() >= m_kind->shootDelay()) {
        fireVolley();
    }
}

void Turret::backToIdle()
{
    m_current = m_idle;
    // startFiring() paused the idle instance without removing it from the list, so resuming is
    // enough to bring it back.
    m_idle->resume();
}

void Turret::startFiring()
{
    if (m_parent) {
        m_parent->playTurretFireSound(m_shoot_sound, m_kind->soundTime());
    }
    if (m_current) {
        m_current->pause();
    }
    // The end callback is made once and kept while the instance holds it: a volley allocates nothing of its own.
    if (m_fire->endCallbackCount() != 1 || !m_fire->holdsCallbackOnEnd(m_back_to_idle)) {
        m_fire->clearCallbacksOnEnd();
        lyr::animations::Callback* backToIdle = lyr::animations::makeMethodCall(this, &Turret::backToIdle);
        m_back_to_idle = backToIdle;
        m_fire->addCallbackOnEnd(backToIdle);
    }
    m_fire->clearFinished();
    if (lyr::Renderer* r = renderer(); r && r->animations()) {
        // The instance may still be listed from the previous volley, as backToIdle() does not
        // remove it. Taking it out first avoids adding it twice.
        removeFrom(r->animations(), m_fire);
        r->animations()->add(m_fire);
    }
    m_current = m_fire;
    m_firing = true;
    m_delay_timer.start();
    // The carried-over time shortens one wait only; later volleys count the full interval.
    m_initial_time = 0.0;
}

void Turret::fireVolley()
{
    Game* game = m_parent ? m_parent->game() : nullptr;
    GameplayProcess* process = game ? game->gameplayProcess() : nullptr;
    const lyr::Point2D a = m_sprite->middle();
    lyr::Sprite2D* player = process ? process->playerSprite() : nullptr;
    const lyr::Point2D b = player ? player->middle() : a;
    const lyr::Point2D u = lyr::p2d::unit(b - a);
    const double aim = std::atan2(u.y(), u.x());
    double angle = aim + m_shoot_spread * -0.5;
    // The count is not 0 here, since process() returns early for a turret without bullets. The fan
    // starts half the spread before the aim and advances by spread / count: a spread of 0.6 and 3
    // bullets give the aim minus 0.3, minus 0.1 and plus 0.1.
    const double step = m_shoot_spread / static_cast<double>(m_bullet_count);
    // Bullets leave from the first corner plus the kind's fire offset, while the aim was measured
    // from the sprite's middle.
    const lyr::Point2D from = m_sprite->area()[0] + m_kind->fireOffset();
    game::bullets::BulletRegistry* registry = process ? process->bulletRegistry() : nullptr;
    for (uint32_t k = 0; k < m_bullet_count; ++k) {
        if (registry) {
            // Cosine and sine turn the angle into a velocity whose length is the shoot speed, so
            // every bullet of the fan is equally fast. The angle is in radians, as atan2 returns
            // it.
            registry->spawnBullet(m_bullet_type, from,
                                  lyr::Point2D(std::cos(angle) * m_shoot_speed, std::sin(angle) * m_shoot_speed));
        }
        angle += step;
    }
    m_firing = false;
    m_shoot_timer.start();
}

double Turret::save() const
{
    return m_initial_time + m_shoot_timer.elapsed();
}

void Turret::load(const game::TurretState& state)
{
    m_initial_time = state.initial_time;
}

void Turret::reset()
{
    m_sprite->resetTextureAndOptions();
    // Passing null makes the instances drop the kind's animations. They are not taken off the
    // renderer's list here; leave() does that.
    m_idle->setAnimation(nullptr);
    m_fire->setAnimation(nullptr);
}

void Turret::tryRenderDebugOverlay() const
{
    lyr::Scene* scene = m_sprite->scene();
    if (!scene || scene->findLayer(m_sprite) < 0) {
        return;
    }
    lyr::Renderer* r = scene->renderer();
    lyr::PrimitiveRenderer* primitives = r ? r->render() : nullptr;
    // A body without a shape, as before the first init(), or with another kind of shape gives null
    // here, and nothing is drawn.
    const auto* circle = dynamic_cast<const lyr::p2d::Circle*>(m_body->currentShape());
    if (primitives && circle) {
        primitives->circle(scene, circle->center(), circle->radius(), lyr::AColor(255, 0, 0, 0), 8);
    }
}

} // namespace game::turrets
