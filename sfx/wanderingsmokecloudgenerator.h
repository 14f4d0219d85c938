#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"
#include "scene/sprite2d.h"
#include "threads/timer.h"

#include <cstdint>
#include <random>

namespace lyr
{
class Renderer;
class Scene;
class Texture;
namespace animations
{
class Animation;
class Instance;
} // namespace animations
} // namespace lyr

namespace sfx
{

/// Animated clouds wandering across the window: each waits off-screen for a random delay, glides to the other side
/// at a random height over a random time, waits again and comes back the other way. The clouds are not in the
/// scene's list: the node hands them its scene and draws them. Their animations play once `run` adds them to the
/// renderer's animations process. Plain timers: the clouds keep moving during a pause.
class WanderingSmokeCloudGenerator : public lyr::SceneNode
{
public:
    struct State
    {
        lyr::Sprite2D* sprite = nullptr;
        lyr::animations::Instance* instance = nullptr;
        lyr::Point2D start;
        lyr::Point2D end;
        lyr::Timer timer;
        bool waiting = true;
        double movementTime = 0.0;
        double delay = 0.0;
    };

    /// Every range is stored ordered. The engine is seeded once from the game's random device.
    WanderingSmokeCloudGenerator(lyr::Scene* scene, lyr::Renderer* renderer, unsigned int count,
                                 const lyr::Pair<lyr::Sprite2D::Options*, lyr::Texture*>& options,
                                 const lyr::AColor& color, lyr::animations::Animation* animation,
                                 const lyr::Pair<double, double>& spawnLimits,
                                 const lyr::Pair<double, double>& movementTimes,
                                 const lyr::Pair<double, double>& delayTimes);
    ~WanderingSmokeCloudGenerator() override;
    WanderingSmokeCloudGenerator(const WanderingSmokeCloudGenerator&) = delete;
    WanderingSmokeCloudGenerator& operator=(const WanderingSmokeCloudGenerator&) = delete;

    LYR_CLASS_METADATA("sfx::WanderingSmokeCloudGenerator", lyr::SceneNode)

    void render() override;
    void rendererChanged() override;
    /// Handed to the clouds; the node itself keeps no scene.
    void setScene(lyr::Scene* scene) override;
    void onAddedToScene() override;

    /// Sets every cloud up afresh at rounded heights and starts the animations.
    void run();
    void setColor(const lyr::AColor& color);
    void setSpawnLimits(double a, double b);

    const lyr::Vector<State>& clouds() const { return m_clouds; }
    const lyr::Pair<double, double>& spawnLimits() const { return m_spawn_limits; }
    const lyr::Pair<double, double>& movementTimeRange() const { return m_movement_time_range; }
    const lyr::Pair<double, double>& delayRange() const { return m_delay_range; }
    /// Tests compare the draws with an engine seeded alike.
    void seed(std::uint32_t value) { m_engine.seed(value); }

    /// The off-screen centres' x for a cloud w wide: floor(-w / 2 - 1) and ceil(S + w / 2 + 1).
    lyr::Point2D offScreenX(double width) const;

private:
    double screenWidth() const;
    /// Draws the movement time and the delay, in that order.
    void drawTimes(State& state);

    lyr::Renderer* m_renderer;
    lyr::Vector<State> m_clouds;
    lyr::Pair<double, double> m_movement_time_range;
    lyr::Pair<double, double> m_delay_range;
    std::mt19937 m_engine;
    lyr::Pair<double, double> m_spawn_limits;
};

} // namespace sfx

LYR_DB_TYPENAME("sfx::WanderingSmokeCloudGenerator", true, sfx::WanderingSmokeCloudGenerator);
