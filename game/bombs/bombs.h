#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "scene/sprite2d.h"
#include "threads/timer.h"

#include <random>

class Game;

namespace lyr
{
class Texture;
namespace animations
{
class Color;
class Instance;
class Parallel;
class Resize;
class SimpleMovement;
} // namespace animations
namespace p2d
{
class Body;
}
} // namespace lyr

namespace game::bombs
{

class BombRocket;

/// The player's bomb. Using one shows a big bomb picture that grows in the middle of the screen, slides sideways while
/// shrinking back and fades; every enemy bullet goes at once, and after the slide a volley of rockets leaves the
/// player one per launch interval, each on its own curve to a card (or the boss on a boss level). The bomb counts as
/// used when the last rocket of the volley has died. The rockets are owned here and reused from bomb to bomb.
class Bombs
{
public:
    using Look = lyr::Pair<lyr::Sprite2D::Options*, lyr::Texture*>;

    /// Builds the picture's four animations and their three instances.
    Bombs();
    Bombs(const Bombs&) = delete;
    Bombs& operator=(const Bombs&) = delete;
    /// Deletes every rocket, then releases the picture, the animations and their instances.
    ~Bombs();

    void setGame(Game* game) { m_game = game; }
    Game* game() const { return m_game; }
    /// Clears the pending flag and allows launching (every level build).
    void reset();
    /// Launches the next rocket when due and moves the launched ones.
    void process();
    /// Holds (frees) the picture's running stage and, while a bomb is pending, the launch timer and every rocket.
    void pause();
    void resume();
    /// Game::isPaused.
    bool isPaused() const;
    /// The rockets' debug shapes while a bomb is pending.
    void renderDebugShapes();
    void setIsTracingMode(bool value) { m_tracing = value; }
    bool isTracingMode() const { return m_tracing; }
    /// True from a used bomb until the last rocket of its volley has died (or reset).
    bool isPendingBomb() const;
    /// Uses a bomb: nothing while one is pending, with no bomb left, or while a rocket has no parts.
    void tryInvokeBomb();
    /// The rocket with that body dies.
    void killByBody(lyr::p2d::Body* body);
    /// Every rocket stops; the pending flag and the counts stay.
    void markAllRocketsAsDead();
    /// A rocket died; the last of the volley ends the bomb.
    void onRocketDeath();
    /// "sounds/bomb_impact", once.
    void playImpactSound();
    /// Every rocket rebuilds its sprites.
    void updateRocketSprites();

    /// The frames per interface language, the slide's end x, the grow scale and the three stages' times (ms). Nothing
    /// of the frames or times changes unless every name resolves.
    void setSpriteParameters(const lyr::Vector<lyr::String>& frames, double slideEndX, double growScale,
                             double growTime, double slideTime, double fadeTime);
    /// Speed (pixels per second along the curve) and launch interval (ms).
    void setRocketEmitProperties(double speed, double interval);
    void setRocketCount(unsigned int count);
    void setRocketPartOptions(const lyr::Vector<lyr::String>& options);
    void setRocketPartsCount(const lyr::Vector<unsigned int>& counts);
    void setRocketColors(const lyr::Vector<lyr::AColor>& colors) { m_colors = colors; }
    void setRocketHeadRotationPeriod(double period) { m_head_rotation_period = period; }
    void setRocketHitProximity(double distance) { m_hit_proximity = distance; }
    void setRocketExplosionProperties(double time, unsigned int transitions);
    void setBezierPivotVectors(const lyr::Point2D& start, const lyr::Point2D& end);

    // Read by the rockets.
    double defaultRocketSpeed() const { return m_speed; }
    double rocketHeadRotationPeriod() const { return m_head_rotation_period; }
    double hitProximity() const { return m_hit_proximity; }
    double explosionTime() const { return m_explosion_time; }
    unsigned int explosionTransitionCount() const { return m_explosion_transitions; }
    unsigned int rocketPartOptionCount() const { return static_cast<unsigned int>(m_part_looks.size()); }
    /// No bound check: the index must be below rocketPartOptionCount().
    lyr::Sprite2D::Options* rocketPartOption(unsigned int index) const { return m_part_looks[index].first; }
    lyr::Texture* rocketPartTexture(unsigned int index) const { return m_part_looks[index].second; }
    const lyr::Vector<unsigned int>& partCount() const { return m_part_counts; }
    const lyr::Point2D& bezierStartPivotVector() const { return m_start_pivot; }
    const lyr::Point2D& bezierEndPivotVector() const { return m_end_pivot; }

    double launchInterval() const { return m_interval; }
    const lyr::Vector<lyr::AColor>& rocketColors() const { return m_colors; }
    double slideEndX() const { return m_slide_end_x; }
    double growScale() const { return m_grow_scale; }
    /// The resolved bomb frames, one per language.
    const lyr::Vector<lyr::Sprite2D::Options*>& frames() const { return m_frames; }
    const lyr::Vector<BombRocket*>& rockets() const { return m_rockets; }
    unsigned int launchedCount() const { return m_launched; }
    unsigned int deadCount() const { return m_dead; }
    bool isLaunchingAllowed() const { return m_launching_allowed; }
    lyr::Sprite2D* bombSprite() const { return m_sprite; }
    lyr::animations::Instance* growInstance() const { return m_grow_instance; }
    lyr::animations::Instance* slideInstance() const { return m_slide_instance; }
    lyr::animations::Instance* fadeInstance() const { return m_fade_instance; }
    /// The picture's running stage, or null.
    lyr::animations::Instance* currentInstance() const { return m_current; }
    lyr::animations::Resize* growAnimation() const { return m_grow; }
    lyr::animations::Resize* shrinkAnimation() const { return m_shrink; }
    lyr::animations::SimpleMovement* slideMovement() const { return m_slide_movement; }
    lyr::animations::Parallel* slideAnimation() const { return m_slide; }
    lyr::animations::Color* fadeAnimation() const { return m_fade; }
    std::mt19937& generator() { return m_generator; }

private:
    /// The frame of the current language (frame 0 for a language without one) on the picture, and the animations'
    /// sizes and points; false when there is no frame.
    bool updateSpriteAndAnimations();
    /// Adds the instance to the renderer's animations and makes it the current one.
    void runStage(lyr::animations::Instance* instance);
    /// Every rocket has at least one part.
    bool rocketsHaveParts() const;
    lyr::Scene* playerScene() const;

    lyr::Vector<lyr::Sprite2D::Options*> m_frames;
    lyr::Vector<lyr::Texture*> m_frame_textures;
    bool m_pending = false;
    Game* m_game = nullptr;
    lyr::Sprite2D* m_sprite = nullptr;
    lyr::animations::Resize* m_grow = nullptr;
    lyr::animations::SimpleMovement* m_slide_movement = nullptr;
    lyr::animations::Resize* m_shrink = nullptr;
    lyr::animations::Parallel* m_slide = nullptr;
    lyr::animations::Color* m_fade = nullptr;
    lyr::animations::Instance* m_grow_instance = nullptr;
    lyr::animations::Instance* m_slide_instance = nullptr;
    lyr::animations::Instance* m_fade_instance = nullptr;
    lyr::animations::Instance* m_current = nullptr;
    lyr::Vector<Look> m_part_looks;
    double m_slide_end_x = 0.0;
    double m_grow_scale = 0.0;
    lyr::Vector<BombRocket*> m_rockets;
    lyr::Vector<unsigned int> m_part_counts;
    lyr::Vector<lyr::AColor> m_colors;
    double m_speed = 0.0;
    double m_interval = 0.0;
    double m_head_rotation_period = 0.0;
    double m_hit_proximity = 0.0;
    double m_explosion_time = 0.0;
    unsigned int m_explosion_transitions = 0;
    unsigned int m_launched = 0;
    unsigned int m_dead = 0;
    lyr::PausableTimer m_launch_timer;
    std::mt19937 m_generator;
    bool m_launching_allowed = false;
    bool m_tracing = false;
    lyr::Point2D m_start_pivot;
    lyr::Point2D m_end_pivot;
    /// The colour bag of the volley being set up, kept for its capacity.
    lyr::Vector<lyr::AColor> m_bag;
};

} // namespace game::bombs
