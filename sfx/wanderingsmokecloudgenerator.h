// Stand-in until subsystem 20: a scene node keeping the settings it is made with; it makes no cloud.
#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "core/tuples.h"
#include "scene/sprite2d.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"

namespace lyr
{
class Renderer;
class Scene;
class Sprite2D;
class Texture;
namespace animations
{
class Animation;
}
} // namespace lyr

namespace sfx
{

/// Smoke clouds wandering across a scene.
class WanderingSmokeCloudGenerator : public lyr::SceneNode
{
public:
    WanderingSmokeCloudGenerator(lyr::Scene* scene, lyr::Renderer* renderer, unsigned int count,
                                 const lyr::Pair<lyr::Sprite2D::Options*, lyr::Texture*>& options,
                                 const lyr::AColor& color, lyr::animations::Animation* animation,
                                 const lyr::Pair<double, double>& limits,
                                 const lyr::Pair<double, double>& movementTimes,
                                 const lyr::Pair<double, double>& delayTimes);
    ~WanderingSmokeCloudGenerator() override;

    LYR_CLASS_METADATA("sfx::WanderingSmokeCloudGenerator", lyr::SceneNode)

    void render() override;
    void setScene(lyr::Scene* scene) override;

    void run();
    void setColor(const lyr::AColor& color) { m_color = color; }
    const lyr::AColor& color() const { return m_color; }
    void setSpawnLimits(double minimum, double maximum)
    {
        m_spawn_limits = lyr::Pair<double, double>{minimum, maximum};
    }
    unsigned int count() const { return m_count; }
    const lyr::Pair<lyr::Sprite2D::Options*, lyr::Texture*>& options() const { return m_options; }
    const lyr::Pair<double, double>& limits() const { return m_limits; }
    const lyr::Pair<double, double>& movementTimes() const { return m_movement_times; }
    const lyr::Pair<double, double>& delayTimes() const { return m_delay_times; }
    const lyr::Pair<double, double>& spawnLimits() const { return m_spawn_limits; }

private:
    unsigned int m_count;
    lyr::Pair<lyr::Sprite2D::Options*, lyr::Texture*> m_options;
    lyr::AColor m_color;
    lyr::Pair<double, double> m_limits;
    lyr::Pair<double, double> m_movement_times;
    lyr::Pair<double, double> m_delay_times;
    lyr::Pair<double, double> m_spawn_limits;
};

} // namespace sfx

LYR_DB_TYPENAME("sfx::WanderingSmokeCloudGenerator", true, sfx::WanderingSmokeCloudGenerator);
