#pragma once

#include "widgets/hudappearance.h"
#include "widgets/hudlayoutsettings.h"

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

struct ArtifactInfo;
class HUDArtifactWidget;
class HUDBombWidget;
class HUDLifeWidget;
class HUDPortraitWidget;
class HUDScoreWidget;
class HUDTimeWidget;

/// The heads-up display of a level: a band along the top with the portrait, the time, the artifact slots, the
/// lives, the bombs, the score and the enemy life, over the current style's look. Owns its rows and draws them
/// itself; the look belongs to the game's style registry. Reference counted.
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
    /// Releases the rows; leaves the look alone.
    ~HUD() override;

    LYR_CLASS_METADATA("widgets::HUD", lyr::SceneNode)

    /// In a scene with a renderer: the look, then portrait, time, artifacts, life, bombs, score, enemy life.
    void render() override;
    void rendererChanged() override;
    void setScene(lyr::Scene* scene) override;
    void onRemovedFromScene() override;

    /// Stores the game and takes its current look.
    void setGame(Game* game);
    /// Asks the game for the named style's look; in a scene the look is given it and run. The rows stay where the
    /// last run put them.
    void setStyle(const lyr::String& name);
    /// Drops the look (before the registry deletes it).
    void resetStyle();
    /// The look's portrait tints; an empty list without a look.
    const lyr::Vector<lyr::AColor>& portraitColors() const;
    /// The look's overlay over the portrait; two nulls without a look.
    HUDAppearance::PortraitOverlay stylePortraitOverlay() const;

    // The settings scripts give; none lays anything out.
    void setPortraitProperties(lyr::Renderer* renderer, const lyr::Point2D& position,
                               const lyr::Vector<int>& lifeThresholds, const lyr::Vector<lyr::String>& options) const;
    /// Font, size, the spacing between the time's caption and seconds, and how far icons hang below their row's
    /// top; nothing changes unless the font is found.
    void setFontProperties(lyr::Renderer* renderer, const lyr::String& font, unsigned int size, double lineSpacing,
                           double drop);
    void setTimeProperties(double warningFraction, const lyr::Vector<lyr::String>& captions) const;
    void setArtifactProperties(lyr::Renderer* renderer, const lyr::String& frame, const lyr::Point2D& frameOffset,
                               const lyr::Point2D& spacing, const lyr::AColor& veilColor,
                               const lyr::AColor& barColor) const;
    void setLifeProperties(const lyr::Vector<lyr::String>& captions, const lyr::String& options,
                           lyr::animations::Animation* animation) const;
    void setEnemyLifeProperties(const lyr::Vector<lyr::String>& captions, const lyr::String& options,
                                lyr::animations::Animation* animation) const;
    /// The text put before a count, and the gap between icons.
    void setFirstColumnProperties(const lyr::String& countPrefix, double gap);
    /// The distance from the top to the first row, and two caption lists; the second's widest text of the language
    /// sets where the values begin.
    void setMetricsProperties(double topOffset, const lyr::Vector<lyr::String>& first,
                              const lyr::Vector<lyr::String>& second);
    void setTextColorProperties(const lyr::AColor& textColor, const lyr::AColor& warningColor);
    void setBombProperties(const lyr::Vector<lyr::String>& captions, const lyr::String& bomb,
                           const lyr::String& overlay, lyr::animations::Animation* animation,
                           const lyr::Vector<lyr::AColor>& colors) const;
    void setScoreProperties(const lyr::Vector<lyr::String>& captions) const;

    /// Lays everything out across the top of the renderer's window with the player's values, and runs the look.
    void run(lyr::Renderer* renderer, const PlayerInfo& info);
    /// Lays the rows out again for the game's current language.
    void onLanguageChanged();

    void onLifeUpdated(unsigned int life) const;
    void onBombsUpdated(unsigned int bombs) const;
    void onScoreUpdated(unsigned int score) const;
    void onEnemyLifeUpdated(unsigned int life) const;
    /// Both in ms.
    void onRemainingTimeUpdated(double remaining, double total) const;

    /// Shows the artifacts beside the time, between it and the look's right part.
    void updateArtifactHUD(lyr::Renderer* renderer, unsigned int selected, const ArtifactInfo& info) const;
    void notifyArtifactUpdated(unsigned int index, bool ready, double fraction) const;
    void notifyArtifactApplied(unsigned int index, double fraction) const;
    void notifyArtifactSelectionChanged(unsigned int index) const;

    const HUDLayoutSettings& layoutSettings() const { return m_settings; }
    double topOffset() const { return m_top_offset; }
    const lyr::Vector<lyr::String>& firstMetricsLabels() const { return m_first_metrics; }
    const lyr::Vector<lyr::String>& secondMetricsLabels() const { return m_second_metrics; }
    HUDAppearance* appearance() const { return m_appearance; }
    HUDPortraitWidget* portraitWidget() const { return m_portrait; }
    HUDTimeWidget* timeWidget() const { return m_time; }
    HUDArtifactWidget* artifactWidget() const { return m_artifacts; }
    HUDLifeWidget* lifeWidget() const { return m_life; }
    HUDBombWidget* bombWidget() const { return m_bombs; }
    HUDScoreWidget* scoreWidget() const { return m_score; }
    HUDLifeWidget* enemyLifeWidget() const { return m_enemy_life; }

private:
    unsigned int language() const;
    /// Measures the second metrics text of the language and sets caption x and value x; returns the row step.
    double placeColumns(double CW, double COx, unsigned int language);

    HUDLayoutSettings m_settings;
    double m_top_offset = 0.0;
    HUDPortraitWidget* m_portrait;
    HUDTimeWidget* m_time;
    HUDArtifactWidget* m_artifacts;
    HUDLifeWidget* m_life;
    HUDBombWidget* m_bombs;
    HUDScoreWidget* m_score;
    HUDLifeWidget* m_enemy_life;
    lyr::Vector<lyr::String> m_first_metrics;
    lyr::Vector<lyr::String> m_second_metrics;
    /// The registry's.
    HUDAppearance* m_appearance = nullptr;
    Game* m_game = nullptr;
};

} // namespace widgets

LYR_DB_TYPENAME("widgets::HUD", true, widgets::HUD);
