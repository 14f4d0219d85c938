#pragma once

#include "core/lyrstring.h"
#include "scene/sprite2d.h"

class GameplayProcess;

namespace lyr
{
class Texture;
namespace animations
{
class Animation;
}
} // namespace lyr

namespace game::bullets
{

/// The graze tuning, read from the scripts. A value type: every copy holds its own reference to the graze
/// animation.
class BulletSettings
{
public:
    BulletSettings() = default;
    BulletSettings(const BulletSettings& other);
    BulletSettings(BulletSettings&& other) noexcept;
    BulletSettings& operator=(const BulletSettings& other);
    BulletSettings& operator=(BulletSettings&& other) noexcept;
    ~BulletSettings();
    void swap(BulletSettings& other) noexcept;

    /// Reads the "game.GameplayProcess.graze..." values. Without the graze sprite's options or their texture
    /// nothing else is read and every field keeps its value; a missing value otherwise keeps the one held (the
    /// animation is then none).
    void init(const GameplayProcess* process);

    lyr::animations::Animation* grazeAnimation() const { return m_graze_animation; }
    lyr::Texture* grazeTexture() const { return m_graze_texture; }
    lyr::Sprite2D::Options* grazeOptions() const { return m_graze_options; }
    /// A bullet whose centre is at most this far from the player's grazes.
    double maxRadius() const { return m_max_radius; }
    void setMaxRadius(double radius) { m_max_radius = radius; }
    /// The most graze sounds counted as playing at once.
    unsigned int maxGrazeSounds() const { return m_max_sounds; }
    /// The most grazes one bullet scores; 0 turns grazing off.
    unsigned int maxCount() const { return m_max_count; }
    void setMaxCount(unsigned int count) { m_max_count = count; }
    /// The least time between two grazes of one bullet, ms.
    double interval() const { return m_interval; }
    void setInterval(double interval) { m_interval = interval; }
    const lyr::String& grazeSound() const { return m_sound; }
    /// How long a played graze sound counts as playing, ms.
    double grazeSoundHoldTime() const { return m_sound_hold_time; }
    unsigned int scorePerGraze() const { return m_score_per_graze; }
    void setScorePerGraze(unsigned int score) { m_score_per_graze = score; }

private:
    /// One reference held while set.
    lyr::animations::Animation* m_graze_animation = nullptr;
    lyr::Texture* m_graze_texture = nullptr;
    lyr::Sprite2D::Options* m_graze_options = nullptr;
    double m_max_radius = 0.0;
    unsigned int m_max_sounds = 0;
    unsigned int m_max_count = 0;
    double m_interval = 0.0;
    lyr::String m_sound;
    double m_sound_hold_time = 0.0;
    unsigned int m_score_per_graze = 0;
};

} // namespace game::bullets
