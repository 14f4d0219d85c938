/*
 * Places a portal in the level and plays the teleport between two of them. init() gives the
 * sprites, the circle body and six reusable animation instances their content;
 * fetchLinkedPortals() has to follow once the other portals can be found by name. A teleport
 * shrinks the entry, and the end of each shrink starts the expansion at the destination, whose end
 * returns it to its default loop. Portal and cloud go through these steps separately. The two
 * current instance pointers follow them, so that pausing and resuming reach the instance in charge
 * of each sprite.
 */
#include "game/portals/portal.h"

#include "game/game.h"
#include "game/portals/portaloptions.h"
#include "game/portals/portals.h"
#include "game/randomdraws.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "animations/callback.h"
#include "core/color.h"
#include "custom/customobject.h"
#include "gl/primitiverenderer.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

namespace game::portals
{

namespace
{

const lyr::String& portalGroup()
{
    static const lyr::String name("portal");
    return name;
}

lyr::Ref<lyr::animations::Instance> newInstance(lyr::Sprite2D* sprite)
{
    lyr::Ref<lyr::animations::Instance> instance = lyr::makeRef<lyr::animations::Instance>();
    instance->setObject(sprite);
    instance->disableStateRestoringOnFinish();
    return instance;
}

void removeFrom(lyr::animations::Animations* animations, lyr::animations::Instance* instance)
{
    // The instance is looked up first, so leave() can run over all six though just some of them
    // are playing.
    if (animations && instance && animations->find(instance) >= 0) {
        animations->remove(instance);
    }
}

void addTo(lyr::animations::Animations* animations, lyr::animations::Instance* instance)
{
    if (animations) {
        animations->add(instance);
    }
}

// The instance ends by calling only this portal's method: the callback is made once and kept while it holds it.
void holdOnlyEndCallback(lyr::animations::Instance* instance, const lyr::animations::Callback*& kept, Portal* portal,
                         void (Portal::*method)())
{
    // Both tests are needed: a count of one alone could be a foreign callback, and a match alone
    // could hide a second one. Otherwise the list is rebuilt with a new callback.
    if (instance->endCallbackCount() == 1 && instance->holdsCallbackOnEnd(kept)) {
        return;
    }
    instance->clearCallbacksOnEnd();
    lyr::animations::Callback* callback = lyr::animations::makeMethodCall(portal, method);
    kept = callback;
    instance->addCallbackOnEnd(callback);
}

// The sprite shows the look at the position: texture, then the options' texture rectangle and area.
void setUpSprite(lyr::Sprite2D* sprite, lyr::Scene* scene, lyr::Texture* texture, const lyr::Sprite2D::Options* options,
                 const lyr::Point2D& position)
{
    // The scene first: joining a scene with another renderer makes the sprite's links let go of what they hold.
    if (scene) {
        sprite->setScene(scene);
    }
    sprite->setTexture(texture);
    if (options) {
        sprite->setTextureCoordinates(options->TextureRectangle);
        sprite->setArea(options->Rectangle);
    }
    // Moved last, since setArea() has just given the sprite the rectangle of the options, not its
    // place in the level.
    sprite->moveTo(position);
}

} // namespace

Portal::Portal()
    : m_portal_sprite(lyr::makeRef<lyr::Sprite2D>()), m_cloud_sprite(lyr::makeRef<lyr::Sprite2D>()),
      m_body(lyr::makeRef<lyr::p2d::Body>())
{
    // Three instances drive each sprite, so the default one has to be paused while a shrink or an
    // expansion plays, or both would work on the same sprite.
    m_default_portal = newInstance(m_portal_sprite.get());
    m_default_cloud = newInstance(m_cloud_sprite.get());
    m_expand_portal = newInstance(m_portal_sprite.get());
    m_expand_cloud = newInstance(m_cloud_sprite.get());
    m_shrink_portal = newInstance(m_portal_sprite.get());
    m_shrink_cloud = newInstance(m_cloud_sprite.get());
}

Portal::~Portal()
{
    leave();
    // The callbacks name this portal: none may outlive it in an instance someone else still holds.
    for (lyr::animations::Instance* instance : {m_default_portal.get(), m_default_cloud.get(), m_expand_portal.get(),
                                                m_expand_cloud.get(), m_shrink_portal.get(), m_shrink_cloud.get()}) {
        instance->clearCallbacks();
    }
}

lyr::Renderer* Portal::renderer() const
{
    // Null as soon as the owner, its game or the renderer is missing; the callers then skip the
    // animations.
    Game* game = m_owner ? m_owner->game() : nullptr;
    return game ? game->renderer() : nullptr;
}

const lyr::String& Portal::name() const
{
    return m_portal_sprite->objectName();
}

lyr::Point2D Portal::center() const
{
    return m_portal_sprite->middle();
}

double Portal::resizeTime() const
{
    return m_kind ? m_kind->resizeTime() : 0.0;
}

double Portal::resizeSize() const
{
    return m_kind ? m_kind->resizeSize() : 0.0;
}

const lyr::String& Portal::teleportStartSound() const
{
    // Static, because a reference is returned and has to stay valid after the call.
    static const lyr::String none;
    return m_kind ? m_kind->teleportStartSound() : none;
}

const lyr::String& Portal::teleportEndSound() const
{
    static const lyr::String none;
    return m_kind ? m_kind->teleportEndSound() : none;
}

// Each removal is guarded, so this may run on a portal that was not placed or has already left.
// The sprites, the instances and the body stay alive for the next init().
void Portal::leave()
{
    lyr::animations::Animations* animations = renderer() ? renderer()->animations() : nullptr;
    for (lyr::animations::Instance* instance : {m_default_portal.get(), m_default_cloud.get(), m_expand_portal.get(),
                                                m_expand_cloud.get(), m_shrink_portal.get(), m_shrink_cloud.get()}) {
        removeFrom(animations, instance);
    }
    for (lyr::Sprite2D* sprite : {m_portal_sprite.get(), m_cloud_sprite.get()}) {
        lyr::Scene* scene = sprite->scene();
        if (scene && scene->findLayer(sprite) >= 0) {
            scene->removeNode(sprite);
        }
    }
    if (m_body->world()) {
        m_body->world()->removeBody(m_body.get());
    }
    m_current_portal = nullptr;
    m_current_cloud = nullptr;
    m_destination = nullptr;
    m_linked.clear();
    m_kind = nullptr;
}

void Portal::init(lyr::db::custom::Object* object, lyr::p2d::World* world, Portals* owner, lyr::Scene* scene,
                  const lyr::Point2D& position, PortalOptions* kind)
{
    m_owner = owner;
    leave();
    // Set after leave(), which clears it.
    m_kind = kind;

    m_portal_sprite->setObjectName(object->objectName());
    setUpSprite(m_portal_sprite.get(), scene, kind->portalTexture(), kind->portalOptions(), position);
    setUpSprite(m_cloud_sprite.get(), scene, kind->cloudTexture(), kind->cloudOptions(), position);
    if (scene) {
        scene->addNode(m_portal_sprite.get());
        // The cloud joins the scene second, so that it is drawn over the portal.
        scene->addNode(m_cloud_sprite.get());
    }

    const struct
    {
        lyr::animations::Instance* instance;
        lyr::animations::OptionList* animation;
    } plays[] = {
        {m_default_portal.get(), kind->defaultPortalAnimation()},
        {m_default_cloud.get(), kind->defaultCloudAnimation()},
        {m_expand_portal.get(), kind->expandingPortalAnimation()},
        {m_expand_cloud.get(), kind->expandingCloudAnimation()},
        {m_shrink_portal.get(), kind->shrinkPortalAnimation()},
        {m_shrink_cloud.get(), kind->shrinkCloudAnimation()},
    };
    for (const auto& play : plays) {
        // What an earlier placement left behind goes first, so that a replay starts without old
        // callbacks or a finished mark.
        play.instance->clearCallbacks();
        play.instance->clearFinished();
        play.instance->setAnimation(play.animation);
    }
    // The callbacks these pointed to have just been cleared; an old address must not be compared
    // with a later callback.
    m_on_shrink_portal_end = m_on_shrink_cloud_end = m_on_expand_portal_end = m_on_expand_cloud_end = nullptr;
    m_current_portal = m_default_portal.get();
    m_current_cloud = m_default_cloud.get();
    lyr::animations::Animations* animations = renderer() ? renderer()->animations() : nullptr;
    addTo(animations, m_default_portal.get());
    addTo(animations, m_default_cloud.get());

    // The circle is centred on its own origin and placed through the body's position: at (100,
    // 200) with an offset of (0, 5) its centre is (100, 205).
    m_body->setShape(new lyr::p2d::Circle(lyr::Point2D(0.0, 0.0), kind->radius()));
    m_body->setFixed(true);
    m_body->setWeight(lyr::p2d::Weight::infinite());
    m_body->setCurrentPosition(position + kind->centerOffset());
    if (world) {
        world->addBodyToGroup(portalGroup(), m_body.get());
    }

    m_linked_names.clear();
    m_linked.clear();
    const lyr::Maybe<bool> self = object->getProperty<bool>("can_target_self");
    if (self.exists() && self.value()) {
        // The portal itself becomes one link among the others: together with two resolved names,
        // each is drawn one time in three.
        m_linked.push_back(this);
    }
    const lyr::Maybe<lyr::String> links = object->getProperty<lyr::String>("linked_portals");
    if (links.exists()) {
        // Each part is a copy because trim() changes it. "a, ,b" gives the names a and b.
        for (lyr::String part : links.value().split(',', lyr::String::SkipEmpty)) {
            // A part of blanks alone names no portal.
            if (!part.trim()) {
                m_linked_names.push_back(part);
            }
        }
    }
    // Cleared first, so that an object without the property does not keep the strategy of the
    // previous placement.
    m_strategy.clear();
    const lyr::Maybe<lyr::String> strategy = object->getProperty<lyr::String>("speed_change_strategy");
    if (strategy.exists()) {
        m_strategy = strategy.value();
        m_strategy.trim();
    }
}

// Appends to the links, so call it once after each init(); a second call would list the named
// portals twice. A name the owner does not know is skipped. A name given twice counts twice in the
// draw.
void Portal::fetchLinkedPortals()
{
    if (m_owner) {
        for (const lyr::String& name : m_linked_names) {
            if (Portal* portal = m_owner->portalByName(name)) {
                m_linked.push_back(portal);
            }
        }
    }
    if (m_linked.empty()) {
        m_linked.push_back(this);
    }
}

Portal* Portal::getRandomDestination(std::mt19937& generator) const
{
    if (m_linked.empty()) {
        return nullptr;
    }
    // A single link is returned without a draw, so the generator does not advance.
    if (m_linked.size() == 1) {
        return m_linked[0];
    }
    return m_linked[pickUniform(generator, static_cast<uint32_t>(m_linked.size()))];
}

void Portal::startTeleportAnimations(Portal* destination)
{
    // Stored for the end callbacks, which run later and take no arguments. Without a destination
    // the portal leads back to itself.
    m_destination = destination ? destination : this;
    m_default_portal->pause();
    m_default_cloud->pause();
    m_current_portal = m_shrink_portal.get();
    m_current_cloud = m_shrink_cloud.get();
    holdOnlyEndCallback(m_shrink_portal.get(), m_on_shrink_portal_end, this, &Portal::onShrinkPortalEnd);
    holdOnlyEndCallback(m_shrink_cloud.get(), m_on_shrink_cloud_end, this, &Portal::onShrinkCloudEnd);
    lyr::animations::Animations* animations = renderer() ? renderer()->animations() : nullptr;
    addTo(animations, m_shrink_portal.get());
    addTo(animations, m_shrink_cloud.get());
}

void Portal::onShrinkPortalEnd()
{
    Portal* destination = m_destination ? m_destination : this;
    // With another destination the entry goes back to its default loop. With a self-link it stays
    // paused, since the expansion takes over the same sprite next.
    if (destination != this) {
        m_current_portal = m_default_portal.get();
        m_default_portal->resume();
    }
    destination->playExpanding(true);
}

// Separate from the portal's handler because the two shrinks may differ in length: if they take
// 300 and 400, the destination's portal starts to expand 100 before its cloud.
void Portal::onShrinkCloudEnd()
{
    Portal* destination = m_destination ? m_destination : this;
    if (destination != this) {
        m_current_cloud = m_default_cloud.get();
        m_default_cloud->resume();
    }
    destination->playExpanding(false);
}

// Runs on the destination, so the instances and end callbacks used here are its own, not those of
// the entry.
void Portal::playExpanding(bool portal)
{
    lyr::animations::Instance* expanding = portal ? m_expand_portal.get() : m_expand_cloud.get();
    lyr::animations::Instance* idle = portal ? m_default_portal.get() : m_default_cloud.get();
    if (portal) {
        holdOnlyEndCallback(expanding, m_on_expand_portal_end, this, &Portal::onExpandPortalEnd);
        m_current_portal = expanding;
    } else {
        holdOnlyEndCallback(expanding, m_on_expand_cloud_end, this, &Portal::onExpandCloudEnd);
        m_current_cloud = expanding;
    }
    idle->pause();
    addTo(renderer() ? renderer()->animations() : nullptr, expanding);
}

void Portal::onExpandPortalEnd()
{
    m_current_portal = m_default_portal.get();
    m_default_portal->resume();
}

void Portal::onExpandCloudEnd()
{
    m_current_cloud = m_default_cloud.get();
    m_default_cloud->resume();
}

// Pauses just the instance in charge of each sprite. The default one under a shrink or an
// expansion is already paused, and resume() must not wake it, which it would if all six were
// handled.
void Portal::pause()
{
    if (m_current_portal) {
        m_current_portal->pause();
    }
    if (m_current_cloud) {
        m_current_cloud->pause();
    }
}

void Portal::resume()
{
    if (m_current_portal) {
        m_current_portal->resume();
    }
    if (m_current_cloud) {
        m_current_cloud->resume();
    }
}

// Drops the looks and animations but leaves the scene, the body and the links alone; init() has to
// give the portal new looks before it can be shown again.
void Portal::reset()
{
    m_portal_sprite->resetTextureAndOptions();
    m_cloud_sprite->resetTextureAndOptions();
    for (lyr::animations::Instance* instance : {m_default_portal.get(), m_default_cloud.get(), m_expand_portal.get(),
                                                m_expand_cloud.get(), m_shrink_portal.get(), m_shrink_cloud.get()}) {
        instance->setAnimation(nullptr);
    }
}

void Portal::tryRenderDebugOverlay() const
{
    lyr::Scene* scene = m_portal_sprite->scene();
    if (!scene || scene->findLayer(m_portal_sprite.get()) < 0) {
        return;
    }
    lyr::Renderer* r = scene->renderer();
    lyr::PrimitiveRenderer* primitives = r ? r->render() : nullptr;
    // The current shape carries the body's position, so the outline lies where collisions are
    // tested. A shape other than a circle is not drawn.
    const auto* circle = dynamic_cast<const lyr::p2d::Circle*>(m_body->currentShape());
    if (primitives && circle) {
        primitives->circle(scene, circle->center(), circle->radius(), lyr::AColor(255, 0, 0, 0), 8);
    }
}

} // namespace game::portals
