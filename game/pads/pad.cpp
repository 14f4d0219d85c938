/*
 * Takes a bumper from its placement through its hits to its removal. init undoes an earlier
 * placement, picks a rectangular, radial or default setup from the owner's settings, and joins a
 * sprite, an animation instance and a fixed body to the scene, renderer and world. onHit may start
 * a shake, which process then plays out, and may count one damage, which moves the pad to its next
 * stage on the animation instance not in use. Once damage reaches life, the end of that stage's
 * animation calls die, which removes sprite and body and tells the owner.
 */
#include "game/pads/pad.h"

#include "game/game.h"
#include "game/pads/pads.h"
#include "game/progressstatus.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "animations/callback.h"
#include "core/color.h"
#include "gl/primitiverenderer.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/vectorgeometry.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <algorithm>
#include <cmath>

namespace game::pads
{

namespace
{

const lyr::String& padGroup()
{
    static const lyr::String name("pad");
    return name;
}

constexpr double pi = 3.14159265358979323846;

// The caller owns the one reference added here; the pad gives it back in its destructor.
lyr::animations::Instance* newInstance(lyr::Sprite2D* sprite)
{
    auto* instance = new lyr::animations::Instance();
    instance->addRef();
    instance->setStartTime(0);
    instance->setObject(sprite);
    return instance;
}

lyr::animations::Animations* animationsOf(lyr::Renderer* renderer)
{
    return renderer ? renderer->animations() : nullptr;
}

// Null arguments and an instance that is not listed are accepted and do nothing, so callers need
// no checks of their own.
void removeFrom(lyr::animations::Animations* animations, lyr::animations::Instance* instance)
{
    if (animations && instance && animations->find(instance) >= 0) {
        animations->remove(instance);
    }
}

} // namespace

Pad::Pad()
    : m_sprite(new lyr::Sprite2D()), m_first(nullptr), m_second(nullptr), m_body(new lyr::p2d::Body())
{
    m_sprite->addRef();
    // The pad keeps the level's area; the frames only change the picture.
    m_sprite->setChangeSizeWhenOptionsAreChanged(false);
    m_first = newInstance(m_sprite);
    m_second = newInstance(m_sprite);
    m_body->addRef();
}

// The instances leave the renderer's animations before their references are dropped, so a renderer
// given to init must still be alive here. Sprite and body are taken out of scene and world by
// leave or die, not here.
Pad::~Pad()
{
    lyr::animations::Animations* animations = animationsOf(m_renderer);
    removeFrom(animations, m_first);
    removeFrom(animations, m_second);
    m_first->delRef();
    m_second->delRef();
    m_sprite->delRef();
    m_body->delRef();
}

const lyr::String& Pad::name() const
{
    return m_sprite->objectName();
}

// A scene link alone is not enough: init sets the link before it adds the node, so the sprite must
// also be found among the scene's layers.
bool Pad::inScene() const
{
    lyr::Scene* scene = m_sprite->scene();
    return scene && scene->findLayer(m_sprite) >= 0;
}

// Each removal is guarded, so this works on a pad never placed and when called twice. Unlike die
// it does not tell the owner.
void Pad::leave()
{
    lyr::animations::Animations* animations = animationsOf(m_renderer);
    removeFrom(animations, m_first);
    removeFrom(animations, m_second);
    if (inScene()) {
        m_sprite->scene()->removeNode(m_sprite);
    }
    if (m_body->world()) {
        m_body->world()->removeBody(m_body);
    }
    m_vibrating = false;
    m_current = nullptr;
}

void Pad::init(lyr::Sprite2D* levelSprite, lyr::p2d::World* world, Pads* owner, lyr::Scene* scene,
               const lyr::Point2D& position, const game::PadState* record, lyr::Renderer* renderer)
{
    // Must run before m_renderer is replaced, because the instances have to be removed from the
    // old renderer's animations.
    leave();
    m_owner = owner;
    m_renderer = renderer;
    m_position = position;
    m_vibrating = false;
    m_dying = false;
    m_cooldown_running = false;
    // Defaults for a pad without a kind: being invincible, it can shake but takes no damage.
    m_invincible = true;
    m_life = 1;
    m_damage_taken = 0;
    m_rectangular = false;
    m_stages = nullptr;
    m_direction = lyr::Point2D(0.0, 0.0);

    const lyr::String& optionsName = levelSprite->optionsName();
    const Pads::RectangularPadSettings* rectangular = owner ? owner->settingsForRectangularPads(optionsName) : nullptr;
    const Pads::RadialPadSettings* radial =
        owner && !rectangular ? owner->settingsForRadialPads(optionsName) : nullptr;
    if (rectangular) {
        // Points into the owner's settings without copying, so those must stay in place while the
        // pad uses them.
        m_stages = &rectangular->stages;
        m_invincible = rectangular->invincible;
        m_life = rectangular->life;
        m_rectangular = true;
    } else if (radial) {
        m_stages = &radial->stages;
        m_invincible = radial->invincible;
        m_life = radial->life;
    }
    // A saved record replaces the kind's values. With 3 lives and 2 damage taken, the pad starts
    // on stage 2 and one more counted hit is its last.
    if (m_stages && record) {
        m_invincible = record->is_invincible;
        m_life = record->lives;
        m_damage_taken = record->damage_taken;
    }

    // The scene first: joining a scene with another renderer makes the sprite's links let go of what they hold.
    if (scene) {
        m_sprite->setScene(scene);
    }
    Game* game = owner ? owner->game() : nullptr;
    lyr::Texture* texture = nullptr;
    lyr::Rect2D textureRectangle = levelSprite->textureCoordinates();
    if (rectangular) {
        texture = m_sprite->texture();
        const Game::SpriteOptionsAndTexture found =
            game && game->renderer() ? game->fetchSpriteOptionsByName(rectangular->options_name)
                                     : Game::SpriteOptionsAndTexture();
        if (found.first && found.second) {
            texture = found.second;
            textureRectangle = found.first->TextureRectangle;
        }
    } else {
        texture = levelSprite->texture();
        // A level sprite loaded without a renderer names its picture only by its options.
        if (!texture && game && game->renderer()) {
            texture = game->fetchSpriteOptionsByName(optionsName).second;
        }
    }
    m_sprite->setTexture(texture);
    m_sprite->setTextureCoordinates(textureRectangle);
    lyr::Rect2D area = levelSprite->area();
    // The area is shifted so that its middle lands on position. For a round pad with corners 0 and
    // 2 at (10, 10) and (50, 30), the middle is (30, 20); a position of (100, 100) moves them to
    // (80, 90) and (120, 110).
    const lyr::Point2D middle = rectangular ? levelSprite->middle() : (area[0] + area[2]) * 0.5;
    lyr::moveBy(position - middle, area);
    m_sprite->setArea(area);
    m_sprite->setObjectName(levelSprite->objectName());
    if (scene) {
        scene->addNode(m_sprite);
    }

    // The instance is reused, so a die callback from an earlier placement must go before the new
    // animation is set.
    m_first->clearCallbacks();
    m_first->clearFinished();
    m_first->setAnimation(getAnimationForDamageTaken(m_damage_taken));
    // A record can arrive with its life already used up; such a pad plays its stage once more and
    // then dies.
    if (m_life <= m_damage_taken && !m_invincible) {
        m_first->addCallbackOnEnd(lyr::animations::makeMethodCall(this, &Pad::die));
    }
    if (lyr::animations::Animations* animations = animationsOf(m_renderer); animations && m_first->animation()) {
        animations->add(m_first);
    }
    m_current = m_first;

    lyr::Point2D bodyPosition;
    if (rectangular) {
        const lyr::Rect2D& r = rectangular->rectangle;
        // Minimum and maximum over the four corners give the size. If r[0] is (2, 3) and the
        // opposite corner (12, 9), w is 10 and h is 6: the shape runs from (-5, -3) to (5, 3)
        // around the body, which sits at the sprite's first corner plus (7, 6).
        double minX = r[0].x(), maxX = r[0].x(), minY = r[0].y(), maxY = r[0].y();
        for (int i = 1; i < 4; ++i) {
            minX = std::min(minX, r[i].x());
            maxX = std::max(maxX, r[i].x());
            minY = std::min(minY, r[i].y());
            maxY = std::max(maxY, r[i].y());
        }
        const double w = maxX - minX;
        const double h = maxY - minY;
        m_body->setShape(new lyr::p2d::Rectangle(lyr::Rect2D(-w / 2, -h / 2, w / 2, h / 2)));
        bodyPosition = m_sprite->area()[0] + r[0] + lyr::Point2D(w / 2, h / 2);
    } else {
        const double radius = radial ? radial->radius : (owner ? owner->defaultRadius() : 0.0);
        const lyr::Point2D offset = radial ? radial->center_offset
                                           : (owner ? owner->defaultCenterOffset() : lyr::Point2D(0.0, 0.0));
        m_body->setShape(new lyr::p2d::Circle(lyr::Point2D(0.0, 0.0), radius));
        bodyPosition = position + offset;
    }
    m_body->setFixed(true);
    m_body->setWeight(lyr::p2d::Weight::infinite());
    m_body->setCurrentPosition(bodyPosition);
    if (world) {
        // The body joins the world last, with its shape, weight and position already set.
        world->addBodyToGroup(padGroup(), m_body);
    }
}

// Only the direction of the push is kept, so its strength does not change the size of the shake. A
// new hit during a shake starts it over.
void Pad::startVibrationWithVector(const lyr::Point2D& push)
{
    m_vibrating = true;
    m_vibration_timer.start();
    m_direction = lyr::p2d::unit(push);
}

// The shake comes before the damage checks, so an invincible or cooling round pad still shakes.
void Pad::onHit(const lyr::Point2D& push)
{
    if (!m_rectangular) {
        startVibrationWithVector(push);
    }
    if (m_invincible) {
        return;
    }
    const double cooldown = m_owner ? m_owner->damageCooldown() : 0.0;
    // The flag lets the first hit through before the timer has ever run. A hit exactly at the end
    // of the cool-down counts.
    if (m_cooldown_running && cooldown > m_cooldown_timer.elapsed()) {
        return;
    }
    if (!inScene() || !m_sprite->scene()->renderer()) {
        return;
    }
    if (Game* game = m_owner ? m_owner->game() : nullptr) {
        game->playSound("sounds/broken_glass", false, false);
    }
    m_cooldown_running = true;
    m_cooldown_timer.start();

    // Counted before the stage is chosen. With a life of 3, the first hit plays stage 1 and the
    // third reaches 3 and hooks up die.
    ++m_damage_taken;
    lyr::Renderer* renderer = m_renderer ? m_renderer : m_sprite->scene()->renderer();
    lyr::animations::Animations* animations = animationsOf(renderer);
    removeFrom(animations, m_current);
    // m_current still names the old instance here, so this yields the other one; setting m_current
    // earlier would pick the wrong instance.
    lyr::animations::Instance* next = getNewInstance();
    next->clearCallbacks();
    next->clearFinished();
    next->setAnimation(getAnimationForDamageTaken(m_damage_taken));
    if (m_damage_taken >= m_life) {
        m_dying = true;
        next->addCallbackOnEnd(lyr::animations::makeMethodCall(this, &Pad::die));
    }
    if (animations && next->animation()) {
        animations->add(next);
    }
    m_current = next;
}

void Pad::process()
{
    if (!m_vibrating) {
        return;
    }
    const double t = m_vibration_timer.elapsed();
    const double T = m_owner ? m_owner->vibrationTime() : 0.0;
    // Written as a negation so that a NaN also ends the shake. Without an owner T is 0, which ends
    // it too, so m_owner is not null below.
    if (!(t < T)) {
        m_sprite->setMiddle(m_position);
        m_vibrating = false;
        return;
    }
    // The offset is 0 at both ends and largest halfway. With A = 10, N = 2, T = 100 and t = 50 it
    // is about 7.85, so a pad at (200, 100) pushed along (1, 0) is drawn at (207, 100) after
    // rounding down.
    const double A = m_owner->vibrationAmplitude();
    const double N = m_owner->vibrationCount();
    // A count of 0 would divide by zero: the pad stays where it is.
    double d = N != 0.0 ? A * (T - t) / T * 2.0 * pi * t / (N * T) : 0.0;
    if (!std::isfinite(d)) {
        d = 0.0;
    }
    m_sprite->setMiddle(lyr::Point2D(std::floor(m_position.x() + d * m_direction.x()),
                                     std::floor(m_position.y() + d * m_direction.y())));
}

// Touches only the timers whose flags are set; resume tests the same flags.
void Pad::pause()
{
    if (m_vibrating) {
        m_vibration_timer.pause();
    }
    if (m_current) {
        m_current->pause();
    }
    if (m_cooldown_running) {
        m_cooldown_timer.pause();
    }
}

void Pad::resume()
{
    if (m_vibrating) {
        m_vibration_timer.resume();
    }
    if (m_current) {
        m_current->resume();
    }
    if (m_cooldown_running) {
        m_cooldown_timer.resume();
    }
}

// Runs as the end callback of the final animation. Telling the owner comes last, and nothing
// touches the pad after that call.
void Pad::die()
{
    m_dying = true;
    if (inScene()) {
        lyr::Scene* scene = m_sprite->scene();
        if (scene->renderer()) {
            removeFrom(animationsOf(scene->renderer()), m_current);
        }
        scene->removeNode(m_sprite);
    }
    if (m_body->world()) {
        m_body->world()->removeBody(m_body);
    }
    if (m_owner) {
        m_owner->remove(this);
    }
}

void Pad::reset()
{
    m_sprite->resetTextureAndOptions();
}

// With 3 stages, a damage of 5 gives the stage at index 2. A null result is allowed: callers then
// add no animation.
lyr::animations::OptionList* Pad::getAnimationForDamageTaken(unsigned int k) const
{
    if (!m_stages) {
        return m_owner ? m_owner->idleAnimation() : nullptr;
    }
    if (m_stages->empty()) {
        return nullptr;
    }
    return k < m_stages->size() ? (*m_stages)[k] : m_stages->back();
}

lyr::animations::Instance* Pad::getNewInstance() const
{
    return m_current != m_first ? m_first : m_second;
}

void Pad::tryRenderDebugOverlay() const
{
    if (!inScene()) {
        return;
    }
    lyr::Scene* scene = m_sprite->scene();
    lyr::Renderer* renderer = scene->renderer();
    lyr::PrimitiveRenderer* primitives = renderer ? renderer->render() : nullptr;
    if (!primitives) {
        return;
    }
    const lyr::AColor red(255, 0, 0, 0);
    const lyr::p2d::CollisionShape* shape = m_body->currentShape();
    // The casts choose by the shape's real type; a null or other shape draws nothing.
    if (const auto* rectangle = dynamic_cast<const lyr::p2d::Rectangle*>(shape)) {
        primitives->rectangle(scene, rectangle->rect(), red);
    } else if (const auto* circle = dynamic_cast<const lyr::p2d::Circle*>(shape)) {
        primitives->circle(scene, circle->center(), circle->radius(), red, 8);
    }
}

} // namespace game::pads
