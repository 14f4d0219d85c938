#pragma once

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "db/json.h"
#include "jsglue/callables.h"

#include <functional>

class GameplayProcess;

namespace lyr
{
class Scene;
namespace animations
{
class Animation;
}
namespace p2d
{
class Body;
class World;
} // namespace p2d
} // namespace lyr

namespace game::artifacts
{

class ArtifactRockets;

/// Where a new or restored rocket goes: the scene, the world and a point.
struct ArtifactRocketSettings
{
    lyr::Scene* scene = nullptr;
    lyr::p2d::World* world = nullptr;
    lyr::Point2D point;
};

/// One kind of rocket an artifact fires. Its class name (metaData()'s) is what the manager pools, spawns and
/// restores it by.
class ArtifactRocket : public lyr::Object
{
public:
    ArtifactRocket() = default;
    ArtifactRocket(const ArtifactRocket&) = delete;
    ArtifactRocket& operator=(const ArtifactRocket&) = delete;
    ~ArtifactRocket() override = default;
    LYR_CLASS_METADATA("game::artifacts::ArtifactRocket", lyr::Object)

    /// Once, when made for a pool: builds the look and the body from the manager's settings.
    virtual void construct(ArtifactRockets* manager) = 0;
    /// Placement when spawned.
    virtual void init(ArtifactRockets* manager, const ArtifactRocketSettings& settings) = 0;
    /// Begins the sound and the animation.
    virtual void start() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void process() = 0;
    /// The rocket has hurt a card or a boss.
    virtual void onDamageDealt() = 0;
    virtual void renderDebugShape() = 0;
    /// The rocket's saved record, an object.
    virtual picojson::value serialize() = 0;
    virtual void deserialize(const picojson::value& record, ArtifactRockets* manager,
                             const lyr::Size2D& savedScreenSize, const ArtifactRocketSettings& settings) = 0;
    virtual lyr::p2d::Body* body() = 0;
    /// Cleans up when the rocket goes back to its pool.
    virtual void resetState() = 0;
};

/// The rockets that artifacts fire at cards and bosses: the kinds by class name with a pool of ready rockets each,
/// the live rockets in spawn order, and the ball lightning's look and speed. It owns every rocket, live or pooled,
/// and deletes them only when it goes.
class ArtifactRockets
{
public:
    /// Makes a new rocket of one kind, already constructed with this manager.
    using Factory = std::function<ArtifactRocket*()>;

    /// Registers the ball lightning; the pools are built by init.
    ArtifactRockets();
    ArtifactRockets(const ArtifactRockets&) = delete;
    ArtifactRockets& operator=(const ArtifactRockets&) = delete;
    /// Deletes every rocket and releases the ball-lightning animation.
    virtual ~ArtifactRockets();

    /// Registers kind T under its class name; a factory of that name is replaced.
    template <typename T>
    void registerRocketType()
    {
        m_factories.insert(T::globalMetaData()->name(), [this]() -> ArtifactRocket* {
            ArtifactRocket* rocket = new T();
            rocket->construct(this);
            return rocket;
        });
    }

    void setParent(GameplayProcess* process) { m_parent = process; }
    GameplayProcess* parent() const { return m_parent; }

    /// Builds a pool of PoolSize rockets per kind; nothing once built.
    void init();
    /// A pooled or new rocket of the class made live; null for a class with no pool or no factory.
    ArtifactRocket* take(const lyr::String& className);
    /// take, then the rocket's init with the settings and its start; nothing for an unknown class.
    void spawn(const lyr::String& className, const ArtifactRocketSettings& settings);
    /// Takes every occurrence of the rocket out of the live list and pools it; nothing for null.
    void removeArtifactRocket(ArtifactRocket* rocket);
    void process();
    void start();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    void renderDebugShapes();
    /// The first live rocket with that body reacts to having dealt damage; nothing when no rocket has it.
    void onDealtDamageByBody(lyr::p2d::Body* body);
    /// Every live rocket is reset and pooled.
    void reset();
    /// The "artifact_rockets" array of the saved game: each live rocket's record with its class under "name".
    picojson::value serialize() const;
    /// Resets and takes a rocket of each element's "name" that reads the element; an element of no registered name
    /// is skipped; a value that is not an array changes nothing. The rockets wait for start.
    virtual void deserialize(const picojson::value& value, const lyr::Size2D& savedScreenSize,
                             const ArtifactRocketSettings& settings);

    const lyr::Vector<ArtifactRocket*>& liveRockets() const { return m_live; }
    /// The idle rockets of the class; empty for a class with no pool.
    const lyr::Vector<ArtifactRocket*>& pool(const lyr::String& className) const;

    /// The ball lightning's look, body, sound and speed; the animation is kept with a reference.
    void setBallLightningProperties(lyr::animations::Animation* animation, const lyr::String& options,
                                    const lyr::Rect2D& bodyRect, const lyr::Point2D& bodyOffset,
                                    const lyr::String& sound, const lyr::Point2D& speed);
    lyr::animations::Animation* ballLightningAnimation() const { return m_ball_lightning_animation; }
    const lyr::String& ballLightningOptions() const { return m_ball_lightning_options; }
    const lyr::Rect2D& ballLightningBodyRect() const { return m_ball_lightning_body_rect; }
    const lyr::Point2D& ballLightningBodyOffset() const { return m_ball_lightning_body_offset; }
    const lyr::String& ballLightningSound() const { return m_ball_lightning_sound; }
    /// The body's velocity, pixels per second.
    const lyr::Point2D& ballLightningSpeed() const { return m_ball_lightning_speed; }

    /// A script callable bound to this object that calls the method with the script's arguments.
    template <typename... A>
    jsglue::Callable* makeCallable(void (ArtifactRockets::*method)(A...))
    {
        return new jsglue::VoidLambda<A...>([this, method](A... arguments) { (this->*method)(arguments...); });
    }

    static constexpr unsigned int PoolSize = 10;

private:
    /// The pool of the class, made empty when missing.
    lyr::Vector<ArtifactRocket*>& poolOf(const lyr::String& className);

    lyr::animations::Animation* m_ball_lightning_animation = nullptr;
    lyr::String m_ball_lightning_options;
    lyr::Rect2D m_ball_lightning_body_rect;
    lyr::Point2D m_ball_lightning_body_offset;
    lyr::String m_ball_lightning_sound;
    lyr::Point2D m_ball_lightning_speed;
    GameplayProcess* m_parent = nullptr;
    lyr::Hash<lyr::String, Factory> m_factories;
    lyr::Hash<lyr::String, lyr::Vector<ArtifactRocket*>> m_pools;
    lyr::Vector<ArtifactRocket*> m_live;
    bool m_paused = false;
};

} // namespace game::artifacts

LYR_DB_TYPENAME("game::artifacts::ArtifactRocket", true, game::artifacts::ArtifactRocket);
