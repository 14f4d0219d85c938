#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/refcountable.h"
#include "core/vector.h"

#include <random>

namespace lyr
{
class Renderer;
class Scene;
class Sprite2D;
namespace animations
{
class Callback;
class Instance;
} // namespace animations
namespace db::custom
{
class Object;
}
namespace p2d
{
class Body;
class World;
} // namespace p2d
} // namespace lyr

namespace game::portals
{

class PortalOptions;
class Portals;

/// A round gate of the level: a portal sprite with a cloud drawn over it, both looping their kind's default
/// animations, a fixed circle body in "portal", the portals a teleport from here may lead to and the name of the
/// speed change a ball leaving such a teleport gets.
class Portal
{
public:
    /// Makes both sprites, the six animation instances and the body.
    Portal();
    Portal(const Portal&) = delete;
    Portal& operator=(const Portal&) = delete;
    /// Takes its instances out of the animations and releases what it made.
    ~Portal();

    /// Places the portal of the level's object at the position with the kind's looks, animations and body, and
    /// reads its links and strategy. The kind's looks must resolve (Portals checks).
    void init(lyr::db::custom::Object* object, lyr::p2d::World* world, Portals* owner, lyr::Scene* scene,
              const lyr::Point2D& position, PortalOptions* kind);
    /// Takes the sprites, the instances and the body out of play, quietly (placing again).
    void leave();
    /// Resolves the link names through the owner; the portal itself when none is found.
    void fetchLinkedPortals();
    /// A destination from the links, drawn uniformly; null without links.
    Portal* getRandomDestination(std::mt19937& generator) const;
    /// The entry's shrink animations, then the expanding ones at the destination (this portal for a self-link).
    void startTeleportAnimations(Portal* destination);

    void pause();
    void resume();
    /// Both sprites let go of their looks and the six instances of their animations.
    void reset();
    /// The body's circle in red, 8 segments, when the portal sprite is in a scene.
    void tryRenderDebugOverlay() const;

    const lyr::String& name() const;
    lyr::p2d::Body* body() const { return m_body.get(); }
    /// The portal sprite's middle.
    lyr::Point2D center() const;
    const lyr::String& speedChangeStrategy() const { return m_strategy; }
    double resizeTime() const;
    double resizeSize() const;
    const lyr::String& teleportStartSound() const;
    const lyr::String& teleportEndSound() const;

    Portals* owner() const { return m_owner; }
    PortalOptions* kind() const { return m_kind; }
    lyr::Sprite2D* portalSprite() const { return m_portal_sprite.get(); }
    lyr::Sprite2D* cloudSprite() const { return m_cloud_sprite.get(); }
    lyr::animations::Instance* defaultPortalInstance() const { return m_default_portal.get(); }
    lyr::animations::Instance* defaultCloudInstance() const { return m_default_cloud.get(); }
    lyr::animations::Instance* expandingPortalInstance() const { return m_expand_portal.get(); }
    lyr::animations::Instance* expandingCloudInstance() const { return m_expand_cloud.get(); }
    lyr::animations::Instance* shrinkPortalInstance() const { return m_shrink_portal.get(); }
    lyr::animations::Instance* shrinkCloudInstance() const { return m_shrink_cloud.get(); }
    lyr::animations::Instance* currentPortalInstance() const { return m_current_portal; }
    lyr::animations::Instance* currentCloudInstance() const { return m_current_cloud; }
    const lyr::Vector<lyr::String>& linkedPortalNames() const { return m_linked_names; }
    const lyr::Vector<Portal*>& linkedPortals() const { return m_linked; }

private:
    /// The end callbacks: each instance keeps one made once, so that a teleport allocates none.
    void onShrinkPortalEnd();
    void onShrinkCloudEnd();
    void onExpandPortalEnd();
    void onExpandCloudEnd();
    /// The destination's expanding instance plays over its paused default one.
    void playExpanding(bool portal);
    lyr::Renderer* renderer() const;

    Portals* m_owner = nullptr;
    lyr::Ref<lyr::Sprite2D> m_portal_sprite;
    lyr::Ref<lyr::Sprite2D> m_cloud_sprite;
    lyr::Ref<lyr::p2d::Body> m_body;
    lyr::Ref<lyr::animations::Instance> m_default_portal;
    lyr::Ref<lyr::animations::Instance> m_default_cloud;
    lyr::Ref<lyr::animations::Instance> m_expand_portal;
    lyr::Ref<lyr::animations::Instance> m_expand_cloud;
    lyr::Ref<lyr::animations::Instance> m_shrink_portal;
    lyr::Ref<lyr::animations::Instance> m_shrink_cloud;
    lyr::animations::Instance* m_current_portal = nullptr;
    lyr::animations::Instance* m_current_cloud = nullptr;
    lyr::Vector<lyr::String> m_linked_names;
    lyr::Vector<Portal*> m_linked;
    lyr::String m_strategy;
    PortalOptions* m_kind = nullptr;
    /// Where the running shrink leads; read by the shrink instances' end callbacks.
    Portal* m_destination = nullptr;
    /// The callbacks each instance holds, owned by the instance; compared only, never dereferenced.
    const lyr::animations::Callback* m_on_shrink_portal_end = nullptr;
    const lyr::animations::Callback* m_on_shrink_cloud_end = nullptr;
    const lyr::animations::Callback* m_on_expand_portal_end = nullptr;
    const lyr::animations::Callback* m_on_expand_cloud_end = nullptr;
};

} // namespace game::portals
