// Stand-in until subsystem 14: the bombs' settings, kept as given and given back, paused and resumed with the level; a bomb is never pending and none is set off.
#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"

class Game;

namespace lyr::p2d
{
class Body;
}

namespace game::bombs
{

/// The player's bomb: a volley of rockets at the enemies.
class Bombs
{
public:
    Bombs();
    Bombs(const Bombs&) = delete;
    Bombs& operator=(const Bombs&) = delete;
    ~Bombs();

    void setGame(Game* game) { m_game = game; }
    void reset();
    void process();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    void renderDebugShapes();
    void setIsTracingMode(bool value) { m_tracing = value; }
    /// True while a bomb's volley is under way.
    bool isPendingBomb() const;
    /// Nothing while a bomb is pending or no bomb is left; else sets one off and tells the gameplay process.
    void tryInvokeBomb();
    /// The rocket with that body dies.
    void killByBody(lyr::p2d::Body* body);
    /// Every rocket of the volley is marked dead.
    void markAllRocketsAsDead();

    /// The bomb's frames, two sizes and the durations of its appearance.
    void setSpriteParameters(const lyr::Vector<lyr::String>& frames, double value1, double value2, double value3,
                             double value4, double value5);
    void setRocketEmitProperties(double speed, double interval);
    void setRocketCount(unsigned int count) { m_rocket_count = count; }
    void setRocketPartOptions(const lyr::Vector<lyr::String>& options) { m_rocket_part_options = options; }
    void setRocketPartsCount(const lyr::Vector<unsigned int>& counts) { m_rocket_parts_count = counts; }
    void setRocketColors(const lyr::Vector<lyr::AColor>& colors) { m_rocket_colors = colors; }
    void setRocketHeadRotationPeriod(double period) { m_head_rotation_period = period; }
    void setRocketHitProximity(double distance) { m_hit_proximity = distance; }
    void setRocketExplosionProperties(double time, unsigned int transitions);
    void setBezierPivotVectors(const lyr::Point2D& first, const lyr::Point2D& second);

    const lyr::Vector<lyr::String>& frames() const { return m_frames; }
    /// The five values of setSpriteParameters.
    const lyr::Vector<double>& spriteValues() const { return m_sprite_values; }
    double rocketSpeed() const { return m_rocket_speed; }
    double rocketInterval() const { return m_rocket_interval; }
    unsigned int rocketCount() const { return m_rocket_count; }
    const lyr::Vector<lyr::String>& rocketPartOptions() const { return m_rocket_part_options; }
    const lyr::Vector<unsigned int>& rocketPartsCount() const { return m_rocket_parts_count; }
    const lyr::Vector<lyr::AColor>& rocketColors() const { return m_rocket_colors; }
    double rocketHeadRotationPeriod() const { return m_head_rotation_period; }
    double rocketHitProximity() const { return m_hit_proximity; }
    double explosionTime() const { return m_explosion_time; }
    unsigned int explosionTransitions() const { return m_explosion_transitions; }
    const lyr::Point2D& bezierFirst() const { return m_bezier_first; }
    const lyr::Point2D& bezierSecond() const { return m_bezier_second; }

private:
    Game* m_game = nullptr;
    bool m_paused = false;
    bool m_tracing = false;
    lyr::Vector<lyr::String> m_frames;
    lyr::Vector<double> m_sprite_values;
    double m_rocket_speed = 0.0;
    double m_rocket_interval = 0.0;
    unsigned int m_rocket_count = 0;
    lyr::Vector<lyr::String> m_rocket_part_options;
    lyr::Vector<unsigned int> m_rocket_parts_count;
    lyr::Vector<lyr::AColor> m_rocket_colors;
    double m_head_rotation_period = 0.0;
    double m_hit_proximity = 0.0;
    double m_explosion_time = 0.0;
    unsigned int m_explosion_transitions = 0;
    lyr::Point2D m_bezier_first;
    lyr::Point2D m_bezier_second;
};

} // namespace game::bombs
