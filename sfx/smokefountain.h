#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"
#include "scene/sprite2d.h"
#include "threads/timer.h"

#include <cstddef>

namespace lyr
{
class Renderer;
class Scene;
namespace animations
{
class Animation;
class Instance;
} // namespace animations
} // namespace lyr

namespace sfx
{

/// A column of animated smoke puffs above a point: each slot's puff is larger than the one below, all rise one
/// slot per period, and the puff that leaves the top comes back at the bottom. The puffs are not in the scene's
/// list: the node hands them its scene and draws them, lowest first. Their animations play once `run` adds them to
/// the renderer's animations process. Plain timers: the smoke keeps rising during a pause.
class SmokeFountain : public lyr::SceneNode
{
public:
    /// One puff: its sprite and the instance that plays the animation on it, each held.
    struct State
    {
        lyr::Sprite2D* sprite = nullptr;
        lyr::animations::Instance* instance = nullptr;
    };

    /// Throws std::logic_error "Unable to find options: <name>" before anything is made when no tree holds the
    /// options.
    SmokeFountain(lyr::Scene* scene, lyr::Renderer* renderer, unsigned int count, const lyr::String& options,
                  const lyr::AColor& color, lyr::animations::Animation* animation, const lyr::Point2D& point,
                  double height, double period, double minimumScale);
    ~SmokeFountain() override;
    SmokeFountain(const SmokeFountain&) = delete;
    SmokeFountain& operator=(const SmokeFountain&) = delete;

    LYR_CLASS_METADATA("sfx::SmokeFountain", lyr::SceneNode)

    void render() override;
    void rendererChanged() override;
    /// Handed to the puffs; the node itself keeps no scene.
    void setScene(lyr::Scene* scene) override;
    void onAddedToScene() override;

    /// Puts every puff back on its own slot and starts the animations.
    void run();
    void setColor(const lyr::AColor& color);
    void setPoint(const lyr::Point2D& point) { m_point = point; }
    void setHeight(double height) { m_height = height; }

    const lyr::Vector<State>& puffs() const { return m_puffs; }
    const lyr::Point2D& point() const { return m_point; }
    double height() const { return m_height; }
    double period() const { return m_period; }
    double minimumScale() const { return m_minimum_scale; }

private:
    /// The area and centre of fractional slot d of a column of that many puffs.
    void place(lyr::Sprite2D* sprite, double slot, std::size_t puffs) const;

    lyr::Renderer* m_renderer;
    lyr::Vector<State> m_puffs;
    lyr::Timer m_timer;
    lyr::Point2D m_point;
    double m_height;
    double m_period;
    double m_minimum_scale;
    double m_carried_time = 0.0;
    lyr::Sprite2D::Options* m_options = nullptr;
};

} // namespace sfx

LYR_DB_TYPENAME("sfx::SmokeFountain", true, sfx::SmokeFountain);
