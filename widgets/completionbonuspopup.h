// Stand-in until subsystem 19: a panel over a dimmed screen listing the level, the old score, the time, life, bomb and stage parts, the multiplier (three significant digits) and the total in both languages, whose end callback runs once, 1000 ms after it is added to a scene (a delayed task on the game's renderer), and the script object widgets.CompletionBonusPopup with its 21 natives, whose looks and texts it keeps; it leaves out the reveal animation and draws none of the scripts' looks and texts but a fixed width, which puts the panel, that wide and undimmed, at the left offset.
#pragma once

#include "core/color.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"
#include "widgets/childnodes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class Game;

namespace lyr
{
class Label;
class Scene;
namespace jsglue
{
class Context;
}
} // namespace lyr

namespace widgets
{

/// The popup that shows the completion bonus of a won level. Reference counted.
class CompletionBonusPopup : public lyr::SceneNode
{
public:
    CompletionBonusPopup();
    ~CompletionBonusPopup() override;

    LYR_CLASS_METADATA("widgets::CompletionBonusPopup", lyr::SceneNode)

    /// Draws the panel and its rows.
    void render() override;
    void rendererChanged() override;
    /// Lays the panel out and schedules the end callback.
    void onAddedToScene() override;
    /// A removal before the callback ran cancels it; so does the scene's destruction.
    void onRemovedFromScene() override;

    void setGame(Game* game) { m_game = game; }
    void setScene(lyr::Scene* scene) override;
    /// Each shows the number in its row (the level in the title).
    void setCurrentLevel(int value);
    void setCurrentScore(int value);
    void setTime(int value);
    void setLife(int value);
    void setBomb(int value);
    void setStage(int value);
    void setTotal(int value);
    /// Shown with three significant digits.
    void setMultiplier(double value);
    /// Runs once, 1000 ms after the popup was added to a scene (on the game's renderer's pipeline).
    void setOnEndAnimationCallback(std::function<void()> callback) { m_on_end = std::move(callback); }

    /// What the scripts set through widgets.CompletionBonusPopup; the second text of a list is in code page 1251.
    struct Looks
    {
        double left_offset = 0.0;
        lyr::AColor underlay_color;
        lyr::AColor overlay_color;
        lyr::String font;
        unsigned int font_size = 0;
        lyr::AColor label_color;
        double animation_time = 0.0;
        double line_spacing = 0.0;
        /// Top, left, right, bottom.
        double paddings[4] = {0.0, 0.0, 0.0, 0.0};
        bool hide_title_overlay_and_hint = false;
        lyr::Maybe<double> fixed_width;
        lyr::Maybe<double> fixed_height;
        lyr::Vector<lyr::String> completion_templates;
        lyr::Vector<lyr::String> completion_exit_messages;
        lyr::Vector<lyr::String> current_labels;
        lyr::Vector<lyr::String> time_labels;
        lyr::Vector<lyr::String> life_labels;
        lyr::Vector<lyr::String> bomb_labels;
        lyr::Vector<lyr::String> multiplier_labels;
        lyr::Vector<lyr::String> stage_labels;
        lyr::Vector<lyr::String> total_labels;
    };
    const Looks& looks() const { return m_looks; }

    /// Registers the popup's 21 natives, bound to this popup, and gathers them into the script object
    /// widgets.CompletionBonusPopup (made afresh; widgets made when missing); false with a text in error on failure.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

    int currentLevel() const { return m_level; }
    int currentScore() const { return m_score; }
    int time() const { return m_time; }
    int life() const { return m_life; }
    int bomb() const { return m_bomb; }
    int stage() const { return m_stage; }
    int total() const { return m_total; }
    double multiplier() const { return m_multiplier; }

    /// How long after the popup was added to a scene the end callback runs, ms.
    static constexpr double RevealTime = 1000.0;
    /// The multiplier as the panel shows it: at most three significant digits, no trailing zeros.
    static lyr::String multiplierText(double value);
    /// The rows under the title, top to bottom.
    enum Row : unsigned int
    {
        ScoreRow = 0,
        TimeRow = 1,
        LifeRow = 2,
        BombRow = 3,
        StageRow = 4,
        MultiplierRow = 5,
        TotalRow = 6,
        RowCount = 7
    };
    /// The label of a row's value; null when not laid out (not in a scene, or the font is missing).
    lyr::Label* valueLabel(unsigned int row) const { return row < RowCount ? m_values[row] : nullptr; }
    /// The title with the level.
    lyr::Label* titleLabel() const { return m_title; }

private:
    /// Builds the panel and its rows for the game's renderer.
    void build();
    /// Writes the values into their labels, each right-aligned in the panel.
    void showValues();
    unsigned int currentLanguage() const;
    /// Runs the end callback unless the showing it was scheduled for has ended.
    void finishShowing(uint64_t showing);

    widgets::ChildNodes m_pieces;
    lyr::Label* m_title = nullptr;
    lyr::Label* m_values[RowCount] = {};
    /// Where the values end on the right, and the title's centre.
    double m_values_right = 0.0;
    double m_centre_x = 0.0;
    /// Counts the times the popup was shown; a pending end callback of an earlier showing is dropped.
    uint64_t m_showing = 0;
    /// Expires with the popup, so that a pending task never reaches a deleted one.
    std::shared_ptr<const void> m_alive = std::make_shared<char>(0);
    Game* m_game = nullptr;
    int m_level = 0;
    int m_score = 0;
    int m_time = 0;
    int m_life = 0;
    int m_bomb = 0;
    int m_stage = 0;
    int m_total = 0;
    double m_multiplier = 0.0;
    std::function<void()> m_on_end;
    Looks m_looks;
};

} // namespace widgets

LYR_DB_TYPENAME("widgets::CompletionBonusPopup", true, widgets::CompletionBonusPopup);
