// Stand-in until subsystem 19: a band along the top of the window with the lives and bombs (the "hud/life" and "hud/bomb" icons, or words without them), the score, the enemy life and the remaining time, laid out by run and kept up by the update calls, with the style and property setters keeping their values; it leaves out the portrait, the artifact slots, the styles' looks, the scripts' fonts and texts and the animations.
#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"
#include "widgets/childnodes.h"

#include <cstdint>

class Game;

namespace lyr
{
class Label;
class Renderer;
class Scene;
class Sprite2D;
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

    /// Draws the band and its texts once run has laid them out.
    void render() override;
    void rendererChanged() override;
    void onRemovedFromScene() override;

    void setGame(Game* game) { m_game = game; }
    /// Puts the HUD on that scene; null takes it off.
    void setScene(lyr::Scene* scene) override;
    /// Lays the HUD out across the top of the renderer's window with the player's values; the time is both the
    /// remaining and the total time.
    void run(lyr::Renderer* renderer, const PlayerInfo& info);

    void onLifeUpdated(unsigned int lives);
    void onBombsUpdated(unsigned int bombs);
    void onScoreUpdated(unsigned int score);
    void onEnemyLifeUpdated(unsigned int life);
    /// Both in ms.
    void onRemainingTimeUpdated(double remaining, double total);
    /// The captions follow the configured language.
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
    const lyr::String& fontName() const { return m_font; }
    unsigned int fontSize() const { return m_font_size; }
    double topOffset() const { return m_top_offset; }
    const lyr::Vector<lyr::String>& lifeLabels() const { return m_life_labels; }
    const lyr::Vector<lyr::String>& timeLabels() const { return m_time_labels; }

    /// The parts run built, in the order the row shows them; null when not built (no run yet, or the font is
    /// missing).
    enum Part : unsigned int
    {
        LifePart = 0,
        BombPart = 1,
        ScorePart = 2,
        EnemyLifePart = 3,
        TimePart = 4,
        PartCount = 5
    };
    /// The label showing the part's value.
    lyr::Label* valueLabel(Part part) const { return part < PartCount ? m_values[part] : nullptr; }
    /// The icon of the lives or the bombs; null without the graphic.
    lyr::Sprite2D* icon(Part part) const { return part == LifePart || part == BombPart ? m_icons[part] : nullptr; }
    /// The time as the row shows it: minutes, ":" and two digits of seconds, rounded up to a whole second.
    static lyr::String timeText(double milliseconds);

private:
    /// Builds the row for the renderer; nothing without one.
    void build();
    /// Writes the values into their labels.
    void showValues();
    unsigned int currentLanguage() const;

    Game* m_game = nullptr;
    lyr::Renderer* m_renderer = nullptr;
    widgets::ChildNodes m_pieces;
    /// Held by m_pieces.
    lyr::Label* m_values[PartCount] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    lyr::Label* m_captions[PartCount] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    lyr::Sprite2D* m_icons[2] = {nullptr, nullptr};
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
