// Stand-in until subsystem 19: a panel listing level, old score, time, life, bomb and stage parts, the multiplier (three significant digits) and the total, whose end callback runs 1000 ms after it is added to a scene, and the script object widgets.CompletionBonusPopup; it leaves out the reveal animation and the looks.
#pragma once

#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"

#include <functional>
#include <string>

class Game;

namespace lyr
{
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

    void render() override;

    void setGame(Game* game) { m_game = game; }
    void setScene(lyr::Scene* scene) override;
    /// Each shows the number in its row.
    void setCurrentLevel(int value) { m_level = value; }
    void setCurrentScore(int value) { m_score = value; }
    void setTime(int value) { m_time = value; }
    void setLife(int value) { m_life = value; }
    void setBomb(int value) { m_bomb = value; }
    void setStage(int value) { m_stage = value; }
    void setTotal(int value) { m_total = value; }
    /// Shown with three significant digits.
    void setMultiplier(double value) { m_multiplier = value; }
    /// Runs when the reveal ends.
    void setOnEndAnimationCallback(std::function<void()> callback) { m_on_end = std::move(callback); }

    /// Creates the script object widgets.CompletionBonusPopup (and widgets when missing); false with a text in
    /// error on failure.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

    int currentLevel() const { return m_level; }
    int currentScore() const { return m_score; }
    int time() const { return m_time; }
    int life() const { return m_life; }
    int bomb() const { return m_bomb; }
    int stage() const { return m_stage; }
    int total() const { return m_total; }
    double multiplier() const { return m_multiplier; }

private:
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
};

} // namespace widgets

LYR_DB_TYPENAME("widgets::CompletionBonusPopup", true, widgets::CompletionBonusPopup);
