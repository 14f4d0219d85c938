// Stand-in until subsystem 19: a row of labels for lives, bombs, score, enemy life and remaining time at the top of the window, filled by run and the update calls, with the style and property setters keeping their values; it leaves out the portrait, the artifact slots, the styles' looks and the animations.
#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"

#include <cstdint>

class Game;

namespace lyr
{
class Renderer;
class Scene;
namespace animations
{
class Animation;
}
} // namespace lyr

namespace widgets
{

/// The heads-up display of a level. Reference counted.
class HUD : public lyr::SceneNode
{
public:
    /// The values run shows.
    struct PlayerInfo
    {
        uint32_t life = 0;
        uint32_t bombs = 0;
        uint32_t score = 0;
        uint32_t enemy_life = 0;
        /// The level's time to finish, ms.
        double time = 0.0;
    };

    HUD();
    ~HUD() override;

    LYR_CLASS_METADATA("widgets::HUD", lyr::SceneNode)

    void render() override;

    void setGame(Game* game) { m_game = game; }
    /// Puts the HUD on that scene; null takes it off.
    void setScene(lyr::Scene* scene) override;
    /// Lays the HUD out with the player's values.
    void run(lyr::Renderer* renderer, const PlayerInfo& info);

    void onLifeUpdated(unsigned int lives);
    void onBombsUpdated(unsigned int bombs);
    void onScoreUpdated(unsigned int score);
    void onEnemyLifeUpdated(unsigned int life);
    /// Both in ms.
    void onRemainingTimeUpdated(double remaining, double total);
    void onLanguageChanged();

    /// Asks the game for the style's look and, when the HUD is in a scene, lays it out again.
    void setStyle(const lyr::String& style);
    /// Drops the HUD's look.
    void resetStyle();

    // The settings of the HUD's widgets; label lists hold one text per language.
    void setPortraitProperties(lyr::Renderer* renderer, const lyr::Point2D& position,
                               const lyr::Vector<int>& lifeThresholds, const lyr::Vector<lyr::String>& options);
    void setFontProperties(lyr::Renderer* renderer, const lyr::String& font, unsigned int size, double spacing1,
                           double spacing2);
    void setTimeProperties(double value, const lyr::Vector<lyr::String>& labels);
    void setArtifactProperties(lyr::Renderer* renderer, const lyr::String& font, const lyr::Point2D& offset1,
                               const lyr::Point2D& offset2, const lyr::AColor& color1, const lyr::AColor& color2);
    void setLifeProperties(const lyr::Vector<lyr::String>& labels, const lyr::String& option,
                           lyr::animations::Animation* animation);
    void setEnemyLifeProperties(const lyr::Vector<lyr::String>& labels, const lyr::String& option,
                                lyr::animations::Animation* animation);
    void setFirstColumnProperties(const lyr::String& font, double width);
    void setMetricsProperties(double topOffset, const lyr::Vector<lyr::String>& labels1,
                              const lyr::Vector<lyr::String>& labels2);
    void setTextColorProperties(const lyr::AColor& color1, const lyr::AColor& color2);
    void setBombProperties(const lyr::Vector<lyr::String>& labels, const lyr::String& option1,
                           const lyr::String& option2, lyr::animations::Animation* animation,
                           const lyr::Vector<lyr::AColor>& colors);
    void setScoreProperties(const lyr::Vector<lyr::String>& labels);

    /// The values shown.
    const PlayerInfo& shown() const { return m_shown; }
    double totalTime() const { return m_total_time; }
    const lyr::String& style() const { return m_style; }

private:
    Game* m_game = nullptr;
    PlayerInfo m_shown;
    double m_total_time = 0.0;
    lyr::String m_style;
    lyr::String m_font;
    unsigned int m_font_size = 0;
    lyr::Vector<lyr::String> m_life_labels;
    lyr::Vector<lyr::String> m_enemy_life_labels;
    lyr::Vector<lyr::String> m_bomb_labels;
    lyr::Vector<lyr::String> m_score_labels;
    lyr::Vector<lyr::String> m_time_labels;
    double m_top_offset = 0.0;
};

} // namespace widgets

LYR_DB_TYPENAME("widgets::HUD", true, widgets::HUD);
