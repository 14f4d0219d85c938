// Stand-in until subsystem 12: the artifact rockets' settings and script callables, paused and resumed with the level; it fires no rocket and saves an empty list.
#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "db/json.h"
#include "jsglue/callables.h"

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

/// Where restored rockets go: the scene, the world and a point.
struct ArtifactRocketSettings
{
    lyr::Scene* scene = nullptr;
    lyr::p2d::World* world = nullptr;
    lyr::Point2D point;
};

/// The rockets that artifacts fire at cards and bosses.
class ArtifactRockets
{
public:
    ArtifactRockets();
    ArtifactRockets(const ArtifactRockets&) = delete;
    ArtifactRockets& operator=(const ArtifactRockets&) = delete;
    /// Releases the ball-lightning animation.
    ~ArtifactRockets();

    void setParent(GameplayProcess* process) { m_parent = process; }
    void init();
    void reset();
    void process();
    void start();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    void renderDebugShapes();
    /// A rocket of the named class (its class metadata name) leaving from the settings' point into their scene and
    /// world; an unknown class fires nothing.
    void spawn(const lyr::String& className, const ArtifactRocketSettings& settings);
    /// The rocket with that body reacts to having dealt damage; nothing when no rocket has it.
    void onDealtDamageByBody(lyr::p2d::Body* body);
    /// The "artifact_rockets" array of the saved game.
    picojson::value serialize() const;
    void deserialize(const picojson::value& value, const lyr::Size2D& savedScreenSize,
                     const ArtifactRocketSettings& settings);

    /// The ball-lightning rocket's look and speed; the animation is kept with a reference.
    void setBallLightningProperties(lyr::animations::Animation* animation, const lyr::String& spriteOptions,
                                    const lyr::Rect2D& rect, const lyr::Point2D& point, const lyr::String& name,
                                    const lyr::Point2D& speed);
    lyr::animations::Animation* ballLightningAnimation() const { return m_ball_lightning_animation; }
    const lyr::String& ballLightningOptions() const { return m_ball_lightning_options; }
    const lyr::Rect2D& ballLightningRect() const { return m_ball_lightning_rect; }
    const lyr::Point2D& ballLightningPoint() const { return m_ball_lightning_point; }
    const lyr::String& ballLightningName() const { return m_ball_lightning_name; }
    const lyr::Point2D& ballLightningSpeed() const { return m_ball_lightning_speed; }

    /// A script callable bound to this object that calls the method with the script's arguments.
    template <typename... A>
    jsglue::Callable* makeCallable(void (ArtifactRockets::*method)(A...))
    {
        return new jsglue::VoidLambda<A...>([this, method](A... arguments) { (this->*method)(arguments...); });
    }

private:
    GameplayProcess* m_parent = nullptr;
    bool m_paused = false;
    lyr::animations::Animation* m_ball_lightning_animation = nullptr;
    lyr::String m_ball_lightning_options;
    lyr::Rect2D m_ball_lightning_rect;
    lyr::Point2D m_ball_lightning_point;
    lyr::String m_ball_lightning_name;
    lyr::Point2D m_ball_lightning_speed;
};

} // namespace game::artifacts
