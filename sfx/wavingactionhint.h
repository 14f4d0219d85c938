#pragma once

#include "core/color.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "scene/scenenode.h"
#include "scene/sprite2d.h"
#include "threads/timer.h"

class Game;

namespace lyr
{
class Scene;
class Texture;
} // namespace lyr

namespace sfx
{

/// The action hint picture of the current language, cut into narrow vertical strips shifted along y by a sine so
/// that it ripples like a flag. It wanders between random places, fades out over the second half of its lifetime
/// and then removes itself from its scene. While the game is paused it stands still and is not drawn. The strips
/// are not in the scene's list: the hint hands them its scene and draws them.
class WavingActionHint : public lyr::SceneNode
{
public:
    WavingActionHint();
    ~WavingActionHint() override;
    WavingActionHint(const WavingActionHint&) = delete;
    WavingActionHint& operator=(const WavingActionHint&) = delete;

    void render() override;
    void rendererChanged() override;
    void setScene(lyr::Scene* scene) override;

    /// Resolves one picture per language with the game's sprite options, then builds the strips; throws
    /// std::invalid_argument ("Unable to find options:" or "Unable to find texture:" and the name) when one is
    /// missing, before the pictures change. Times in ms; the margin is kept free at the top of the window.
    virtual void init(Game* game, const lyr::Vector<lyr::String>& names, unsigned int stripsPerHalfWave,
                      unsigned int waveCount, double moveTime, double restTime, double wavePeriod, double lifetime,
                      double margin, const lyr::AColor& color);
    /// Lays the strips out for the current language, phase, place and fade.
    void rebuildSprites();

    const lyr::Vector<lyr::Sprite2D*>& strips() const { return m_strips; }
    const lyr::Vector<lyr::Sprite2D::Options*>& pictures() const { return m_options; }
    double x() const { return m_x; }
    double y() const { return m_y; }
    double targetX() const { return m_target_x; }
    double targetY() const { return m_target_y; }
    bool moving() const { return m_moving; }
    double phaseCarry() const { return m_phase_carry; }

private:
    /// The picture of the current language, entry 0 when the list has none for it; null for an empty list.
    std::size_t pictureIndex() const;
    /// φ of the wave timer and the carry; reduced into (0, 2π] once past 2π, restarting the wave timer.
    double phase();

    lyr::Vector<lyr::Sprite2D::Options*> m_options;
    lyr::Vector<lyr::Texture*> m_textures;
    lyr::Vector<lyr::Sprite2D*> m_strips;
    Game* m_game = nullptr;
    double m_half_width = 0.0;
    double m_half_height = 0.0;
    double m_right_limit = 0.0;
    double m_upper_limit = 0.0;
    double m_x = 0.0;
    double m_y = 0.0;
    double m_start_x = 0.0;
    double m_start_y = 0.0;
    double m_target_x = 0.0;
    double m_target_y = 0.0;
    bool m_moving = false;
    unsigned int m_strips_per_half_wave = 0;
    unsigned int m_wave_count = 0;
    double m_move_time = 0.0;
    double m_rest_time = 0.0;
    double m_wave_period = 0.0;
    lyr::PausableTimer m_wave_timer;
    lyr::PausableTimer m_movement_timer;
    double m_phase_carry = 0.0;
    lyr::PausableTimer m_lifetime_timer;
    double m_lifetime = 0.0;
    double m_base_transparency = 0.0;
    double m_margin = 0.0;
};

} // namespace sfx
